#pragma once
// The lending window "备用手机领用": a spare phone is looked up by its serial (scanned or
// typed, then Enter) or found among the free phones by brand, model, colour or
// accessories, and lent to a customer.

#include "loaners/store/loanerstore.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class Tlingyong : public QWidget {
    Q_OBJECT
public:
    explicit Tlingyong(QWidget *parent = nullptr);

    // Looks up the serial in the scan box.
    void lookUp();
    // Lists the free phones whose `field` contains the text of its box.
    void searchFree(LoanerStore::PhoneField field);
    // Takes the current row of the search result.
    void pickResult();
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing asks first while typed details of a loan are not saved.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createPhoneFields();
    QWidget *createCustomerFields();
    QWidget *createResultPanel();
    void reset();
    void emptyFieldsBut(QLineEdit *kept);
    void showPhone(const LoanerStore::SparePhone &phone);
    void refuseScan(const QString &message, const QString &caption);

    QLineEdit *m_scan;
    QLineEdit *m_serial;
    QLineEdit *m_brand;
    QLineEdit *m_model;
    QLineEdit *m_colour;
    QLineEdit *m_accessories;
    QLineEdit *m_customer;
    QLineEdit *m_faultySerial;
    QComboBox *m_faultyModel;
    QLineEdit *m_remark;
    QDateEdit *m_date;
    QWidget *m_resultPanel;
    DataGrid *m_result;
    QPushButton *m_hide;
    QPushButton *m_confirm;
    QPushButton *m_quit;
    bool m_prepared = false;
};
