/*
 * Runs the login: the operator's number is picked or typed, the name follows it, and the password
 * is checked against the list loaded by load(). m_operators and the combo's items are filled
 * together in the same order, so an item's index from selectedOperator() indexes m_operators too.
 * A number that matches no operator is refused when focus moves from the box to the password or
 * when logging in. After MaxWrongPasswords wrong passwords, the next wrong one rejects the dialog.
 */
#include "login.h"

#include "core/session.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void showLoginError(QWidget *parent, const QString &text)
{
    Prompt::message(parent, text, QStringLiteral("提示"), Prompt::Icon::Error);
}

} // namespace

Tloginform::Tloginform(QWidget *parent)
    : EntryDialog(parent),
      m_operator(new QComboBox(this)),
      m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_login(new QPushButton(QStringLiteral("登陆"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("loginform"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_operator->setObjectName(QStringLiteral("cbusername"));
    m_operator->setEditable(true);
    // NoInsert keeps typed numbers out of the item list, so the findText in selectedOperator()
    // matches only numbers that load() added.
    m_operator->setInsertPolicy(QComboBox::NoInsert);
    // Matching numbers are offered below the box, not typed into it: a completed number
    // would move on to the password before the clerk has typed it.
    m_operator->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_name->setReadOnly(true);
    // The name box cannot take focus, so Tab goes from the number straight to the password.
    m_name->setFocusPolicy(Qt::NoFocus);
    m_password->setObjectName(QStringLiteral("edtpassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_login->setObjectName(QStringLiteral("button1"));
    m_quit->setObjectName(QStringLiteral("button2"));

    auto *hint = new QLabel(QStringLiteral("系统管理员初始密码为 空"), this);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setStyleSheet(QStringLiteral("color: blue;"));

    auto *form = new QFormLayout;
    Form::addRows(form, nullptr,
                  {{m_operator, QStringLiteral("操作员编号")},
                   {m_name, QStringLiteral("操作员姓名")},
                   {m_password, QStringLiteral("操作员密码")}});
    Form::stack(this, {form, hint, Form::buttonRow({m_login, m_quit})});
    setMinimumWidth(340);

    connect(m_operator, &QComboBox::editTextChanged, this, &Tloginform::operatorChanged);
    connect(m_password, &QLineEdit::returnPressed, this, &Tloginform::logIn);
    connect(m_login, &QPushButton::clicked, this, &Tloginform::logIn);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    // Focus is watched application-wide, because the combo's line edit and popup are separate
    // widgets from the box itself.
    connect(qApp, &QApplication::focusChanged, this, &Tloginform::focusChanged);
}

void Tloginform::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    m_operator->setFocus();
}

void Tloginform::load()
{
    m_operators = LoginStore::operators();
    // Filling the box emits editTextChanged. Blocked here, so operatorChanged does not move focus
    // to the password; the name is set by hand below.
    const QSignalBlocker blocker(m_operator);
    m_operator->clear();
    for (const LoginStore::Operator &op : m_operators)
        m_operator->addItem(op.number);
    // With no operators the box is left empty with no current item.
    m_operator->setCurrentIndex(m_operators.isEmpty() ? -1 : 0);
    m_password->clear();
    m_operator->setFocus();
    m_name->setText(LoginStore::operatorName(m_operator->currentText()));
}

// A number typed key by key moves on only once it is an operator's: every key moving on would
// leave a part of a number behind. A choice from the list is one at once.
void Tloginform::operatorChanged(const QString &text)
{
    m_name->setText(LoginStore::operatorName(text));
    if (selectedOperator() >= 0)
        m_password->setFocus();
}

// Leaving the drop-down towards the password box with a number that is no operator's.
void Tloginform::focusChanged(QWidget *old, QWidget *now)
{
    // A move between the box and its own child widgets, such as its line edit, is not a departure
    // and is ignored.
    const bool leftOperator = old && (old == m_operator || old->parentWidget() == m_operator);
    if (!leftOperator || now == m_operator || (now && now->parentWidget() == m_operator))
        return;
    const int index = selectedOperator();
    if (index >= 0) {
        // Makes the box's current index follow a typed number that matches an item. Signals are
        // blocked so operatorChanged does not run again.
        const QSignalBlocker blocker(m_operator);
        m_operator->setCurrentIndex(index);
    } else if (now == m_password) {
        refuseUnknownOperator();
    }
}

int Tloginform::selectedOperator() const
{
    // Exact and case-sensitive: "a01" does not select an item "A01". Returns -1 when nothing
    // matches.
    return m_operator->findText(m_operator->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void Tloginform::refuseUnknownOperator()
{
    showLoginError(this, QStringLiteral("不存在的用户！"));
    m_operator->setFocus();
    m_operator->lineEdit()->selectAll();
}

void Tloginform::logIn()
{
    const int index = selectedOperator();
    if (index < 0) {
        refuseUnknownOperator();
        return;
    }
    // The index is also valid in m_operators, because load() added the items in m_operators order.
    if (!LoginStore::passwordsMatch(m_password->text(), m_operators.at(index).password)) {
        // The counter counts up before the test. With MaxWrongPasswords 4, the fourth wrong
        // password makes it 4 and the clerk may retry; the fifth makes it 5 > 4 and the dialog is
        // rejected.
        if (++m_wrongPasswords > MaxWrongPasswords) {
            showLoginError(this, QStringLiteral("密码错误超过五次，软件将被关闭！"));
            reject();
            return;
        }
        showLoginError(this, QStringLiteral("密码错误，请重新输入！"));
        m_password->clear();
        return;
    }
    // The session keeps the number as the combo shows it and the password as it was typed.
    Session::set(m_operator->currentText(), m_password->text());
    accept();
}
