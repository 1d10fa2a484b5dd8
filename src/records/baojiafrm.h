#pragma once
// The pick-up window "维修领机": the phones booked in and not yet taken by a technician. The
// desk ticks the phones one technician takes, corrects single phones in the dialog
// "检测报价", and saves the batch as picked up.

#include "stagewindow.h"

#include <memory>

class QLineEdit;
class RefreshingComboBox;
class Tjiancebaojia;

class Tbaojia : public StageWindow {
    Q_OBJECT
public:
    explicit Tbaojia(QWidget *parent = nullptr);
    ~Tbaojia() override;

    // Corrects the selected row through the dialog, in the list only.
    void correctSelectedRow();
    void save();

protected:
    void prepare() override;
    QString unsavedWork() const override;

private:
    void arrange();

    RefreshingComboBox *m_technician;
    QLineEdit *m_remark;
    // A window of its own, not a child: its controls carry the same names as the window's.
    std::unique_ptr<Tjiancebaojia> m_dialog;
};
