#pragma once
// The dialog "检测报价": corrects the fault, the handling opinion and the repair price of one
// phone in the pick-up list. It says through confirmed() whether it was left with "确定".
// Enter moves from the fault to the opinion to the price; Enter in the price confirms, as "确定" does.

#include "widgets/entrydialog.h"

class QLineEdit;
class QPushButton;

class Tjiancebaojia : public EntryDialog {
    Q_OBJECT
public:
    struct Quote {
        QString fault;    // 故障现象
        QString opinion;  // 处理意见
        QString price;    // 维修价格
    };

    explicit Tjiancebaojia(QWidget *parent = nullptr);

    void setQuote(const Quote &quote);
    Quote quote() const;
    // Yes only when the dialog was left with "确定".
    bool confirmed() const { return m_confirmed; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();

    QLineEdit *m_fault;
    QLineEdit *m_opinion;
    QLineEdit *m_price;
    QPushButton *m_confirm;
    QPushButton *m_quit;
    bool m_confirmed = false;
};
