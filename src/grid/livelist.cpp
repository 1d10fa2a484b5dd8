/*
 * Turns change notices for the watched tables into either a refresh or the bar. Each notice adds
 * its rows to a count of unseen rows, or sets the count to -1 once the connection has resumed.
 * heard() then refreshes at once, waits out a delay set by the last reading's cost, or shows the
 * bar when the window says a refresh would lose the clerk's work. Until hookUp() is called, every
 * notice is dropped.
 */
#include "livelist.h"

#include "sql/changenotices.h"

#include <QApplication>
#include <QShortcut>

LiveList::LiveList(const QStringList &tables, QWidget *window) : QLabel(window), m_tables(tables)
{
    setObjectName(QStringLiteral("ChangesBar"));
    setStyleSheet(QStringLiteral("QLabel#ChangesBar { background: #fff4c2; color: #5a4500; padding: 3px 6px; }"));
    hide();
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, [this] { heard(0); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), window);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &LiveList::refreshNow);

    ChangeNotices &notices = ChangeNotices::instance();
    connect(&notices, &ChangeNotices::changed, this, [this](const QHash<QString, int> &rowsByTable) {
        int rows = 0;
        for (const QString &table : m_tables)
            rows += rowsByTable.value(table);
        if (rows > 0)
            heard(rows);
    });
    connect(&notices, &ChangeNotices::resumed, this, [this] { heard(-1); });
    notices.listen();
}

void LiveList::hookUp(const std::function<bool()> &mayRefresh, const std::function<void()> &refresh)
{
    m_mayRefresh = mayRefresh;
    m_refresh = refresh;
}

void LiveList::clear()
{
    m_later.stop();
    m_unseen = 0;
    hide();
}

void LiveList::heard(int rows)
{
    if (!m_refresh)
        return;
    // Once the count is -1 it stays there until clear(): 3 rows then 2 give 5, but 3 rows, then a
    // resume, then 2 more give -1.
    m_unseen = rows < 0 || m_unseen < 0 ? -1 : m_unseen + rows;
    // Not under a question the window asks: it may be about the row a refresh would move.
    if (!m_mayRefresh() || QApplication::activeModalWidget()) {
        showBar();
        return;
    }
    constexpr qint64 CostShare = 4;
    // E.g. a 500 ms reading that ended 1200 ms ago gives 4 × 500 − 1200 = 800 ms still to wait; a
    // timer already running is not restarted by later notices.
    const qint64 wait = CostShare * m_lastCost - (m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : 0);
    if (wait > 0) {
        if (!m_later.isActive())
            m_later.start(int(wait));
        return;
    }
    refreshNow();
}

void LiveList::showBar()
{
    setText(m_unseen < 0 ? QStringLiteral("与服务器的连接中断后已恢复，其他服务台可能已更新记录，按 F5 刷新")
                         : QStringLiteral("其他服务台已更新 %1 条记录，按 F5 刷新").arg(m_unseen));
    setAccessibleName(text());
    show();
}

void LiveList::refreshNow()
{
    if (!m_refresh)
        return;
    QElapsedTimer reading;
    reading.start();
    m_refresh();
    m_lastCost = reading.elapsed();
    m_sinceRefresh.start();
    clear();
}
