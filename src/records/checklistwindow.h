#pragma once
// What the pick-up, repair and return windows share: the list of waiting phones with a tick
// per row and the number ticked ("已选 N 台") under it, "全选", "全不选" and "退出", the opening of the window, and the batch save that
// shows the saved batch before its store commits it, then closes the window.

#include "records/store/stagestore.h"
#include "sql/gridcolumn.h"

#include <QWidget>
#include <functional>

class CheckList;
class LiveList;
class QGroupBox;
class QLabel;
class QPushButton;

class CheckListWindow : public QWidget {
    Q_OBJECT
protected:
    CheckListWindow(const QString &listTitle, const QList<GridColumn> &listColumns, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // Closing asks first while the window holds typed work not yet saved.
    void closeEvent(QCloseEvent *event) override;
    // What typed work is not saved yet ("表格中修改的检测报价还没有保存"), or empty.
    virtual QString unsavedWork() const { return QString(); }
    // Puts the controls into their opening state; runs when the window is first shown.
    virtual void prepare() = 0;

    // Fills the list from `query`, dropping ticks and in-memory changes; a failure is shown.
    void load(const StageStore::ListQuery &query);
    // Reads the list's last query again, the selected phone staying selected while listed;
    // as other desks' writes call for it (grid/livelist.h).
    void reload();

    // The batch save: `save`, a store's batch that commits on its own, then `showSaved` (the
    // committed rows read back and shown: a message, an export, a packing list) and the
    // closing of the window. A failure of the save writes nothing, shows its text and keeps
    // the window open with its rows and ticks. No transaction waits for what `showSaved` asks.
    void saveBatch(const std::function<void()> &save, const std::function<void()> &showSaved);
    void closeWindow();

    // A frame with a title around `content`, named by its title for screen readers.
    QGroupBox *frame(const QString &title, QWidget *content);
    QGroupBox *frame(const QString &title, const QList<QWidget *> &contents);
    // The order Tab walks the controls in, as they stand in the window.
    void setTabChain(const QList<QWidget *> &controls);

    CheckList *m_list;
    QLabel *m_tickedCount;
    QGroupBox *m_listFrame;
    QPushButton *m_tickAll;
    QPushButton *m_tickNone;
    QPushButton *m_quit;

private:
    void showTickedCount(int count);

    LiveList *m_live;
    StageStore::ListQuery m_shown;  // the query the list shows
    bool m_prepared = false;
    bool m_saved = false;  // the batch is saved: the window closes without asking
};
