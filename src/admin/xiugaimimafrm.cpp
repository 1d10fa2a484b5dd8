/*
 * Builds the password change window of the signed-in operator: the number box holds
 * Session::currentOperator() and is disabled, and change compares the old password with the stored
 * one, requires the new one twice and stores it through OperatorStore. m_savedTexts watches the
 * three password boxes; keep is called after building and after each successful change, so closing
 * passes a reason to UnsavedWork only when the boxes differ from their last kept texts.
 */
#include "xiugaimimafrm.h"

#include "admin/store/operatorstore.h"
#include "core/session.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Txiugaimima::Txiugaimima(QWidget *parent)
    : QWidget(parent),
      m_number(new QLineEdit(Session::currentOperator(), this)),
      m_old(new QLineEdit(this)),
      m_new(new QLineEdit(this)),
      m_confirm(new QLineEdit(this)),
      m_savedTexts({m_old, m_new, m_confirm})
{
    setObjectName(QStringLiteral("xiugaimima"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    m_number->setObjectName(QStringLiteral("Edit1"));
    m_number->setEnabled(false);
    m_old->setObjectName(QStringLiteral("Edit2"));
    m_new->setObjectName(QStringLiteral("Edit3"));
    m_confirm->setObjectName(QStringLiteral("Edit4"));
    for (QLineEdit *edit : {m_old, m_new, m_confirm})
        edit->setEchoMode(QLineEdit::Password);
    auto *confirm = new QPushButton(QStringLiteral("确认"), this);
    confirm->setObjectName(QStringLiteral("BitBtn1"));
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn2"));

    auto *group = new QGroupBox(QStringLiteral("密码修改"), this);
    auto *form = new QFormLayout(group);
    Form::addRows(form, group,
                  {{m_number, QStringLiteral("操作员编号")},
                   {m_old, QStringLiteral("旧密码")},
                   {m_new, QStringLiteral("新密码")},
                   {m_confirm, QStringLiteral("确认新密码")}});
    auto *buttons = Form::buttonRow({confirm, quit});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addStretch();
    resize(340, 200);

    connect(confirm, &QPushButton::clicked, this, &Txiugaimima::change);
    connect(quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    m_savedTexts.keep();
}

void Txiugaimima::closeEvent(QCloseEvent *event)
{
    // A reason is given only when the boxes changed since the last keep; otherwise the text is
    // empty.
    if (UnsavedWork::mayClose(this, event, m_savedTexts.changed() ? QStringLiteral("密码还没有修改") : QString()))
        QWidget::closeEvent(event);
}

void Txiugaimima::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus goes to the old password only on the first showing, so showing the window again
    // leaves it where the operator left it.
    if (!m_shown) {
        m_shown = true;
        m_old->setFocus();
    }
}

void Txiugaimima::change()
{
    const QString number = m_number->text();
    // Compared as text with the stored password, where null reads as empty, so an operator without
    // a password leaves the old box empty.
    if (m_old->text() != OperatorStore::password(number)) {
        Prompt::message(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误！"), Prompt::Icon::Error);
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        Prompt::message(this, QStringLiteral("两次密码不一致！"), QStringLiteral("错误！"), Prompt::Icon::Error);
        return;
    }
    // Stored from the confirm box, which equals the new one by now; an empty new password is
    // stored as the empty text.
    OperatorStore::setPassword(number, m_confirm->text());
    // Keeping after storing means closing now asks nothing, even though the boxes still hold the
    // passwords.
    m_savedTexts.keep();
    Prompt::message(this, QStringLiteral("修改成功！"), QStringLiteral("提示！"), Prompt::Icon::Information);
}
