/*
 * Serves a GridQuery's rows to the view one page at a time. Page 0 is held in m_first, whose field
 * positions also map every column. Other pages sit in a cache of at most KeptPages pages, with
 * m_recent ordering them from least to most recently used. The row count starts at the size of the
 * first page, and when that page is full the total is left unknown until the view's fetchMore asks
 * m_counter for it. A database error while reading a page for display shows empty cells instead of
 * throwing.
 */
#include "gridmodel.h"

#include "sql/sql.h"
#include "widgets/programstyle.h"

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_titleMarkers.clear();
    mapColumns();
    endResetModel();
}

void GridModel::load(const GridQuery &query)
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    try {
        // The first page is read before anything is committed; if it throws, the model becomes
        // empty and the error goes on to the caller.
        m_first = query.page(0, PageSize);
    } catch (const SqlError &) {
        m_query = GridQuery();
        m_first.reset();
        m_rows = 0;
        m_totalKnown = true;
        mapColumns();
        endResetModel();
        throw;
    }
    m_query = query;
    m_rows = m_first.rowCount();
    // A first page shorter than PageSize is the whole result; a full page may have more rows
    // behind it, which are counted later by fetchMore.
    m_totalKnown = m_rows < PageSize;
    mapColumns();
    endResetModel();
}

void GridModel::clear()
{
    beginResetModel();
    m_query = GridQuery();
    m_first.reset();
    m_pages.clear();
    m_recent.clear();
    m_rows = 0;
    m_totalKnown = true;
    mapColumns();
    endResetModel();
}

void GridModel::setRowTotal(int rows)
{
    m_totalKnown = true;
    // Only the difference is inserted or removed, so the view keeps its rows and selection; an
    // equal total just marks the count as known.
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

void GridModel::mapColumns()
{
    m_columnField.clear();
    // Positions come from the first page, so every later page is read by them; a field missing
    // from the statement maps to -1.
    for (const GridColumn &column : std::as_const(m_columns))
        m_columnField << m_first.fieldIndex(column.field);
}

bool GridModel::hasField(const QString &field) const { return m_first.fieldIndex(field) >= 0; }

const RowStore &GridModel::pageOf(int row) const
{
    // For example, row 2·PageSize+5 is row 5 of page 2; page 0 never enters the cache.
    const int page = row / PageSize;
    if (page == 0)
        return m_first;
    auto kept = m_pages.find(page);
    if (kept == m_pages.end()) {
        // The front of m_recent is the least recently used page and is dropped first, so m_pages
        // never holds more than KeptPages pages.
        if (m_recent.size() >= KeptPages)
            m_pages.remove(m_recent.takeFirst());
        kept = m_pages.insert(page, m_query.page(page * PageSize, PageSize));
        m_recent.append(page);
    } else if (m_recent.constLast() != page) {
        m_recent.removeOne(page);
        m_recent.append(page);
    }
    return *kept;
}

QVariant GridModel::value(int row, const QString &field) const
{
    if (row < 0 || m_query.isNull() || !hasField(field))
        return QVariant();
    return pageOf(row).value(row % PageSize, m_first.fieldIndex(field));
}

int GridModel::keptRowCount() const
{
    int rows = m_first.rowCount();
    for (const RowStore &page : std::as_const(m_pages))
        rows += page.rowCount();
    return rows;
}

void GridModel::setTitleMarkers(const QHash<int, QString> &markers)
{
    m_titleMarkers = markers;
    // The markers are appended to the captions in headerData, so every column title is announced
    // as changed.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::rowBackground(int row) const
{
    // The first column flagged marksRow that has non-empty text in this row gives the whole row
    // the attention background.
    for (int column = 0; column < m_columns.size(); ++column) {
        const int position = m_columnField.at(column);
        if (!m_columns.at(column).marksRow || position < 0)
            continue;
        try {
            if (!pageOf(row).value(row % PageSize, position).toString().isEmpty())
                return ProgramStyle::attentionBackground();
        } catch (const SqlError &) {
            return QVariant();
        }
    }
    return QVariant();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridColumn &column = m_columns.at(index.column());
    const int position = m_columnField.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return int(column.alignment);
    if (role == Qt::BackgroundRole)
        return rowBackground(index.row());
    // Only the display and check-state roles read a page; other roles and columns whose field is
    // absent stay empty.
    if (position < 0 || (role != Qt::DisplayRole && role != Qt::CheckStateRole))
        return QVariant();
    QVariant stored;
    try {
        stored = pageOf(index.row()).value(index.row() % PageSize, position);
    } catch (const SqlError &) {
        // A page the database refuses now shows empty; the next look reads it again.
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return column.displayValue(stored);
    // Only YesNo columns with a stored value get a check box: 2 gives Checked, 0 gives Unchecked,
    // and NULL gives no box.
    if (column.kind != GridColumn::YesNo || !stored.isValid())
        return QVariant();
    return stored.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption() + m_titleMarkers.value(section);
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    // The view asks for more only while the total is unknown and a counter is set.
    return !parent.isValid() && !m_totalKnown && m_counter;
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_totalKnown || !m_counter)
        return;
    try {
        setRowTotal(m_counter());
    } catch (const SqlError &) {
        // The row count stays at the rows already loaded, and no further fetch is attempted.
        m_totalKnown = true;  // the rows read so far are all there is to show
    }
}
