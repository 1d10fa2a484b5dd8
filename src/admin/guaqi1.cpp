/*
 * Puts the desk in a locked state behind a password. When the dialog opens it offers "离开" and
 * "取消". lock checks the typed text against Session::loginPassword, sets m_locked and swaps the
 * buttons for "唤醒", then covers the screen. While m_locked is set, reject and closeEvent refuse to
 * end the dialog, and changeEvent undoes minimising. wake checks the password again, clears
 * m_locked and accepts.
 */
#include "guaqi1.h"

#include "core/session.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");

} // namespace

Tguaqi::Tguaqi(QWidget *parent)
    : QDialog(parent),
      m_group(new QGroupBox(QStringLiteral("暂时离开"), this)),
      m_password(new QLineEdit(m_group)),
      m_leave(new QPushButton(QStringLiteral("离开"), m_group)),
      m_cancel(new QPushButton(QStringLiteral("取消"), m_group)),
      m_wake(new QPushButton(QStringLiteral("唤醒"), m_group))
{
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // With CustomizeWindowHint and only a title hint, the title bar has no close, minimise or
    // maximise buttons. The dialog stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);

    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setStyleSheet(QStringLiteral("QGroupBox { color: red; font-weight: bold; }"));
    m_password->setObjectName(QStringLiteral("Edit1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_leave->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_wake->setObjectName(QStringLiteral("BitBtn3"));
    // With auto-default off, Enter in the password box does not press a button by itself. The
    // returnPressed handler below picks lock or wake.
    for (QPushButton *button : {m_leave, m_cancel, m_wake})
        button->setAutoDefault(false);

    auto *label = Form::captionFor(m_password, QStringLiteral("密码"), m_group);
    label->setObjectName(QStringLiteral("Label1"));
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(label);
    passwordRow->addWidget(m_password);
    Form::stack(m_group, {passwordRow, Form::buttonRow({m_leave, m_cancel, m_wake})});
    // The group keeps its size in the middle of the screen the locked dialog covers.
    (new QVBoxLayout(this))->addWidget(m_group, 0, Qt::AlignCenter);
    setMinimumWidth(320);

    connect(m_leave, &QPushButton::clicked, this, &Tguaqi::lock);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_wake, &QPushButton::clicked, this, &Tguaqi::wake);
    // Enter in the password box presses the button the state offers.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { m_locked ? wake() : lock(); });
}

void Tguaqi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show while locked, as showFullScreen can cause, must not clear the field or bring back the
    // wrong buttons.
    if (m_locked)
        return;
    m_password->clear();
    m_wake->hide();
    m_password->setFocus();
}

bool Tguaqi::passwordTyped()
{
    // An exact comparison, so letter case counts. A wrong password shows an error and leaves the
    // state unchanged.
    if (m_password->text() == Session::loginPassword())
        return true;
    Prompt::message(this, QStringLiteral("对不起，密码错误！"), Caption, Prompt::Icon::Error);
    return false;
}

void Tguaqi::lock()
{
    // The guard makes a repeated lock a no-op, and the password must match before anything
    // changes.
    if (m_locked || !passwordTyped())
        return;
    m_locked = true;
    m_wake->show();
    m_leave->hide();
    m_cancel->hide();
    m_group->setTitle(QStringLiteral("唤醒系统"));
    setWindowTitle(QStringLiteral("唤醒系统"));
    m_password->clear();
    // Called after m_locked is set, so any change event that going full screen causes already sees
    // the locked state.
    coverTheScreen();
    m_password->setFocus();
}

void Tguaqi::coverTheScreen()
{
    showFullScreen();
    raise();
    activateWindow();
}

void Tguaqi::wake()
{
    if (!m_locked || !passwordTyped())
        return;
    Prompt::message(this, QStringLiteral("系统已被成功唤醒！"), Caption, Prompt::Icon::Information);
    // Unlocked before accept, so the dialog's own closing is not refused by reject or closeEvent.
    m_locked = false;
    accept();
}

// Escape and every close request end the dialog only while it is not locked.
void Tguaqi::reject()
{
    if (!m_locked)
        QDialog::reject();
}

void Tguaqi::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Once the window system has finished minimising, the dialog covers the screen again.
    if (event->type() == QEvent::WindowStateChange && m_locked && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (m_locked)
                coverTheScreen();
        });
}

void Tguaqi::closeEvent(QCloseEvent *event)
{
    if (m_locked)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
