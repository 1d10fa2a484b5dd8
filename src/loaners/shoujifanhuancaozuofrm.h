#pragma once
// The dialog "备用手机返还": shows one open loan and takes its spare phone back with a
// return date and remark.

#include "widgets/entrydialog.h"

#include <QSqlRecord>

class QDateEdit;
class QLineEdit;
class QPushButton;

class Tshoujifanhuancaozuo : public EntryDialog {
    Q_OBJECT
public:
    explicit Tshoujifanhuancaozuo(QWidget *parent = nullptr);

    // Shows the loan row in the read-only fields; the return is written to its 序号.
    void setLoan(const QSqlRecord &loan);
    // Closes the loan and frees its phone; on success the dialog is accepted.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createLoanFields();
    QWidget *createReturnFields();

    qint64 m_id = 0;
    QList<QLineEdit *> m_loanFields;
    QDateEdit *m_date;
    QLineEdit *m_remark;
    QPushButton *m_confirm;
    QPushButton *m_quit;
};
