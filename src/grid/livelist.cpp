#include "livelist.h"

#include "sql/changenotices.h"

#include <QApplication>
#include <QShortcut>

LiveList::LiveList(const QStringList &tables, QWidget *window) : QLabel(window), m_tables(tables)
{
    setObjectName(QStringLiteral("ChangesBar"));
    setStyleSheet(QStringLiteral("QLabel#ChangesBar { background: #fff4c2; color: #5a4500; padding: 3px 6px; }"));
    hide();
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
    m_unseen = 0;
    hide();
}

void LiveList::heard(int rows)
{
    if (!m_refresh)
        return;
    // Not under a question the window asks: it may be about the row a refresh would move.
    if (m_mayRefresh() && !QApplication::activeModalWidget()) {
        refreshNow();
        return;
    }
    m_unseen = rows < 0 || m_unseen < 0 ? -1 : m_unseen + rows;
    setText(m_unseen < 0 ? QStringLiteral("与服务器的连接中断后已恢复，其他服务台可能已更新记录，按 F5 刷新")
                         : QStringLiteral("其他服务台已更新 %1 条记录，按 F5 刷新").arg(m_unseen));
    setAccessibleName(text());
    show();
}

void LiveList::refreshNow()
{
    if (!m_refresh)
        return;
    m_refresh();
    clear();
}
