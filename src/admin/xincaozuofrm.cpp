/*
 * Builds the dialog for adding operators one after another: after each save the boxes clear,
 * operatorAdded is emitted and the dialog stays open. The number is checked through OperatorStore
 * twice: by an event filter on the number box when the focus moves to another box of this dialog,
 * and again in save, which also refuses an empty number. Return in a box moves to the next one,
 * and in the password box it saves.
 */
#include "xincaozuofrm.h"

#include "admin/store/operatorstore.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Caption = QStringLiteral("提示");

} // namespace

Txincaozuo::Txincaozuo(QWidget *parent)
    : EntryDialog(parent),
      m_number(new QLineEdit(this)),
      m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_save(new QPushButton(QStringLiteral("保存"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("xincaozuo"));
    setWindowTitle(QStringLiteral("新增操作人员"));
    setModal(true);

    m_number->setObjectName(QStringLiteral("Edit1"));
    m_name->setObjectName(QStringLiteral("Edit3"));
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_save->setObjectName(QStringLiteral("BitBtn4"));
    m_quit->setObjectName(QStringLiteral("BitBtn5"));

    auto *details = new QGroupBox(QStringLiteral("操作人员详细信息"), this);
    auto *form = new QFormLayout(details);
    Form::addRows(form, details,
                  {{m_number, QStringLiteral("操作员编号")},
                   {m_name, QStringLiteral("操作员姓名")},
                   {m_password, QStringLiteral("操作员密码")}});
    Form::stack(this, {details, Form::buttonRow({m_save, m_quit})});
    setMinimumWidth(360);

    // This filter drives the check in eventFilter; without it, leaving the number box would check
    // nothing.
    m_number->installEventFilter(this);
    connect(m_number, &QLineEdit::returnPressed, m_name, qOverload<>(&QWidget::setFocus));
    connect(m_name, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &Txincaozuo::save);
    connect(m_save, &QPushButton::clicked, this, &Txincaozuo::save);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// Each showing starts with empty boxes and the focus on the number, including a reopen after
// earlier entries.
void Txincaozuo::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    clearBoxes();
}

void Txincaozuo::clearBoxes()
{
    m_number->clear();
    m_name->clear();
    m_password->clear();
    m_number->setFocus();
}

// The reserved test comes first, so the administrator's number always gets its own message.
QString Txincaozuo::refusalFor(const QString &number)
{
    if (OperatorStore::isReserved(number))
        return QStringLiteral("0001编号为系统管理员专用，请选用其他编号！");
    if (OperatorStore::exists(number))
        return QStringLiteral("该操作员编号已经存在！请重新设定一个新的操作员编号！");
    return {};
}

// Clearing the box means the next focus change checks an empty number, which refusalFor lets pass;
// save refuses it instead.
void Txincaozuo::refuseNumber(const QString &message)
{
    Prompt::message(this, message, Caption, Prompt::Icon::Error);
    m_number->clear();
    m_number->setFocus();
}

// The number is checked when the focus moves on to the other boxes. "保存" checks it itself
// and "退出" leaves, so moving to them asks nothing; neither does a message box taking the
// focus, or the dialog going to the background.
bool Txincaozuo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // `next` is taken as the widget gaining the focus; isAncestorOf limits the check to
        // widgets inside this dialog.
        QWidget *next = QApplication::focusWidget();
        const bool movesWithin = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                                 && next && next != m_save && next != m_quit && isAncestorOf(next);
        if (movesWithin) {
            const QString refusal = refusalFor(m_number->text());
            if (!refusal.isEmpty())
                refuseNumber(refusal);
        }
    }
    // The event is always passed on, so the box loses its focus as usual even after a refusal.
    return EntryDialog::eventFilter(watched, event);
}

void Txincaozuo::save()
{
    const QString number = m_number->text();
    if (number.isEmpty()) {
        Prompt::message(this, QStringLiteral("操作员编号不能为空！"), Caption, Prompt::Icon::Error);
        m_number->setFocus();
        return;
    }
    const QString refusal = refusalFor(number);
    if (!refusal.isEmpty()) {
        refuseNumber(refusal);
        return;
    }
    try {
        // When add throws, its message is shown and the boxes keep their text, so the clerk can
        // correct and save again.
        OperatorStore::add(number, m_name->text(), m_password->text());
    } catch (const Failure &error) {
        Prompt::message(this, error.message(), QApplication::applicationDisplayName(), Prompt::Icon::None);
        return;
    }
    Prompt::message(this,
                    QStringLiteral("新增操作员成功！目前该操作人员没有任何权限！请打开“操作人员管理”的“权限管理”，"
                                   "为该操作人员开放适当的权限！请该操作人员登陆软件后，点“系统设置”→“修改密码”"
                                   "来修改自己的登陆密码！"),
                    Caption, Prompt::Icon::Information);
    // The boxes are cleared before the signal, ready for the next operator.
    clearBoxes();
    emit operatorAdded();
}
