#pragma once
// The dialog "新增操作人员": enters one operator after another. A number is refused when it
// is the administrator's or already taken, on leaving the box and again at saving.

#include "widgets/entrydialog.h"

class QLineEdit;
class QPushButton;

class Txincaozuo : public EntryDialog {
    Q_OBJECT
public:
    explicit Txincaozuo(QWidget *parent = nullptr);

    void save();

signals:
    // An operator was stored; the operator list shows it at once.
    void operatorAdded();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The message for a reserved or taken number, empty when the number may be used.
    static QString refusalFor(const QString &number);
    void refuseNumber(const QString &message);
    void clearBoxes();

    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QPushButton *m_save;
    QPushButton *m_quit;
};
