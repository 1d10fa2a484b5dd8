#pragma once
// The login dialog: the operator chooses a number and types the password.

#include "widgets/entrydialog.h"
#include <QList>

#include "core/loginstore.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class Tloginform : public EntryDialog {
    Q_OBJECT
public:
    explicit Tloginform(QWidget *parent = nullptr);

    // Wrong passwords allowed before the program is closed.
    static constexpr int MaxWrongPasswords = 4;

    // Loads the operators and prepares the dialog; exec() calls it.
    void load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void operatorChanged(const QString &text);
    void focusChanged(QWidget *old, QWidget *now);
    void logIn();
    int selectedOperator() const;
    void refuseUnknownOperator();

    QComboBox *m_operator;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QPushButton *m_login;
    QPushButton *m_quit;
    QList<LoginStore::Operator> m_operators;
    int m_wrongPasswords = 0;
};
