#include "listcolumns.h"

#include "base/dateformat.h"
#include "widgets/layoutmemory.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// The configured figures were made for a font whose digits are 6 pixels wide and whose
// Chinese characters are 12.
constexpr double FigureDigit = 6.0;
constexpr double FigureCharacter = 12.0;
// Room around a cell's text (the item's margins) and a title's (margins and sort marker).
constexpr int CellPadding = 12;
constexpr int TitlePadding = 24;

// The widest value a column is expected to hold, or nothing when there is no such bound.
QString widestValue(const GridColumn &column)
{
    if (column.field.contains(QStringLiteral("串码")))
        return QString(15, QLatin1Char('0'));
    if (column.field.contains(QStringLiteral("电话")))
        return QString(11, QLatin1Char('0'));
    if (column.kind == GridColumn::Date)
        return DateFormat::text(QDate(2000, 12, 28));
    return QString();
}

} // namespace

ListColumns::ListColumns(QWidget *list, QTableView *view, std::function<QList<GridColumn>()> columns)
    : QObject(view), m_list(list), m_view(view), m_columns(std::move(columns))
{
    QHeaderView *header = view->horizontalHeader();
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { columnResized(column, width); });
    connect(&LayoutMemory::instance(), &LayoutMemory::forgotten, this, &ListColumns::apply);
}

int ListColumns::defaultWidth(const GridColumn &column, const QFontMetrics &cells, const QFontMetrics &titles)
{
    const double scale = std::max({1.0, cells.horizontalAdvance(QLatin1Char('0')) / FigureDigit,
                                   cells.horizontalAdvance(QStringLiteral("中")) / FigureCharacter});
    int width = int(std::ceil(column.width * scale));
    width = std::max(width, titles.horizontalAdvance(column.caption()) + TitlePadding);
    if (column.footer == GridColumn::FooterText)
        width = std::max(width, cells.horizontalAdvance(column.footerText) + CellPadding);
    const QString widest = widestValue(column);
    if (!widest.isEmpty())
        width = std::max(width, cells.horizontalAdvance(widest) + CellPadding);
    return std::max(width, column.width);
}

void ListColumns::apply()
{
    const QList<GridColumn> columns = m_columns();
    const QString key = listKey();
    const QHash<QString, int> kept = key.isEmpty() ? QHash<QString, int>() : LayoutMemory::instance().columnWidths(key);
    const QFontMetrics cells = m_view->fontMetrics();
    const QFontMetrics titles = m_view->horizontalHeader()->fontMetrics();
    for (int column = 0; column < columns.size(); ++column) {
        const GridColumn &shown = columns.at(column);
        m_view->horizontalHeader()->resizeSection(column, kept.value(shown.field, defaultWidth(shown, cells, titles)));
    }
}

// The window's name and the list's: "xiangxijilu/DBGridEh1". The window is the outermost
// named widget within its frame; an unnamed list keeps nothing.
QString ListColumns::listKey() const
{
    if (m_list->objectName().isEmpty())
        return QString();
    const QWidget *window = m_list;
    for (const QWidget *above = m_list->parentWidget(); above && !qobject_cast<const QMdiSubWindow *>(above);
         above = above->parentWidget()) {
        if (!above->objectName().isEmpty())
            window = above;
        if (above->isWindow())
            break;
    }
    return window->objectName() + QLatin1Char('/') + m_list->objectName();
}

// Only a drag of the clerk's is kept: the header's own resizes (the last section stretching,
// the widths set here) come without a mouse button held on it.
bool ListColumns::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_dragging = true;
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return false;
}

void ListColumns::columnResized(int column, int width)
{
    const QList<GridColumn> columns = m_columns();
    const QString key = listKey();
    if (!m_dragging || key.isEmpty() || column < 0 || column >= columns.size())
        return;
    LayoutMemory::instance().storeColumnWidth(key, columns.at(column).field, width);
}
