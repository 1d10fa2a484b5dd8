#pragma once
// A list that follows the other desks' writes (sql/changenotices.h). When they wrote rows of
// the tables the list shows, the window reads its list again by itself; while a new reading
// would drop the clerk's ticks or typed cells, this one-line bar shows instead:
// "其他服务台已更新 N 条记录，按 F5 刷新", and F5 reads the list again. A list that is slow
// to read is read again by itself at most every four times as long as its last reading took,
// so that a busy server's writes do not keep the desk reading.
//
// Usage:
//     auto *live = new LiveList({"流水记录"}, window);
//     live->hookUp([this] { return m_list->tickedCount() == 0; }, [this] { reload(); });
//     layout->addWidget(live);  // hidden until needed

#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include <functional>

class LiveList : public QLabel {
    Q_OBJECT
public:
    // `window` is the one whose F5 reads the list again.
    LiveList(const QStringList &tables, QWidget *window);

    // `mayRefresh`: whether reading the list again now loses nothing of the clerk's;
    // `refresh`: reads it again, keeping the current row where it can.
    void hookUp(const std::function<bool()> &mayRefresh, const std::function<void()> &refresh);
    // The list was read again another way: the bar goes.
    void clear();
    // The rows other desks wrote since the list was last read, as the bar shows them; -1
    // when unknown (the server was out of reach meanwhile).
    int unseenRows() const { return m_unseen; }

private:
    void heard(int rows);
    void showBar();
    void refreshNow();

    const QStringList m_tables;
    std::function<bool()> m_mayRefresh;
    std::function<void()> m_refresh;
    int m_unseen = 0;
    QElapsedTimer m_sinceRefresh;
    qint64 m_lastCost = 0;  // milliseconds the last reading took
    QTimer m_later;         // a reading held back after a slow one
};
