#pragma once
// The dialog "返回详细信息": the shipping date, the courier's waybill number and a remark of
// one return. It says through confirmed() whether it was left with "确定"; its values stay
// readable after it has closed.

#include "widgets/entrydialog.h"

#include <QDate>

class QDateEdit;
class QLineEdit;
class QPushButton;

class Tfanhuixinxi : public EntryDialog {
    Q_OBJECT
public:
    explicit Tfanhuixinxi(QWidget *parent = nullptr);

    bool confirmed() const { return m_confirmed; }
    QDate date() const;
    QString waybill() const;
    QString remark() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateEdit *m_date;
    QLineEdit *m_waybill;
    QLineEdit *m_remark;
    QPushButton *m_confirm;
    QPushButton *m_quit;
    bool m_confirmed = false;
};
