#pragma once
// The return window "手机返回交付给顾客": the phones whose repair outcome is recorded and that
// have not yet gone back to the customer. The desk ticks the phones of one parcel, may type
// a replacement serial for single phones, and confirms with "确定交付": the dialog
// "返回详细信息" asks for the date, waybill and remark, the phones are marked returned, and
// the packing list is shown for printing. A phone whose customer holds a spare phone on an
// open loan against it stands out in amber with the spare's serial, and after the return
// the clerk is told which spare phones to take back.

#include "checklistwindow.h"

#include <memory>

class QDateEdit;
class RefreshingComboBox;
class Tfanhuixinxi;

class Tfanhui : public CheckListWindow {
    Q_OBJECT
public:
    explicit Tfanhui(QWidget *parent = nullptr);
    ~Tfanhui() override;

    // The list commands; each drops the ticks and typed serials.
    void reloadAll();
    void searchDates();
    void searchCustomer();
    // Asks for the selected phone's replacement serial, kept in the list until the return.
    void typeNewSerial();
    // Returns the ticked phones ("确定交付").
    void deliver();
    // Asks for a saved packing-list file and shows it for printing.
    void openSavedPackingList();

    // The shop name followed by 装箱单, as read when the window was shown.
    QString packingListTitle() const { return m_packingListTitle; }

protected:
    void prepare() override;
    QString unsavedWork() const override;

private:
    void arrange();

    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_searchDates;
    RefreshingComboBox *m_customer;
    QPushButton *m_searchCustomer;
    QPushButton *m_showAll;
    QPushButton *m_openSaved;
    QPushButton *m_deliver;
    QString m_packingListTitle;
    // A window of its own, not a child: its controls carry the same names as the window's.
    std::unique_ptr<Tfanhuixinxi> m_dialog;
};
