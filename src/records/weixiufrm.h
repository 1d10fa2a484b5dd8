#pragma once
// The repair window "手机维修报价": the phones picked up and not yet repaired, returned or
// sent back. A double-click sets a phone's repair price, "进入维修操作" records its outcome
// in the dialog "手机维修处理", and "确定维修" marks the ticked phones repaired as a batch.

#include "stagewindow.h"

#include <memory>

class QAction;
class QMenu;
class RefreshingComboBox;
class Tweixiucaozuo;

class Tweixiu : public StageWindow {
    Q_OBJECT
public:
    explicit Tweixiu(QWidget *parent = nullptr);
    ~Tweixiu() override;

    // Asks for the selected phone's price and stores it at once.
    void quoteSelectedRow();
    // Opens the handling dialog on the selected phone.
    void handleSelectedRow();
    void save();

protected:
    void prepare() override;
    QString unsavedWork() const override;

private:
    // Shows the price stored for the phone `number` in `row`, after another desk changed it.
    void showStoredPrice(int row, const QString &number);
    void arrange();

    RefreshingComboBox *m_remark;
    QAction *m_handle;
    QMenu *m_popup;  // the list's context menu
    // A window of its own, not a child: its controls carry the same names as the window's.
    std::unique_ptr<Tweixiucaozuo> m_dialog;
};
