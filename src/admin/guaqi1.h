#pragma once
// The lock "暂时离开": the operator locks the desk with the password typed at login, and
// only that password, letter case included, wakes it. While locked the dialog cannot be
// closed by any means but "唤醒", and as it is application-modal nothing else of the
// program can be used. Locked, it covers the whole screen above every window, and a
// request to minimise it brings it straight back.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

class Tguaqi : public QDialog {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget *parent = nullptr);

    bool isLocked() const { return m_locked; }
    void lock();
    void wake();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool passwordTyped();
    void coverTheScreen();

    QGroupBox *m_group;
    QLineEdit *m_password;
    QPushButton *m_leave;
    QPushButton *m_cancel;
    QPushButton *m_wake;
    bool m_locked = false;
};
