/*
 * Presents the rows of a forward-only query as a table model that grows as it is read. load()
 * resets the model and reads the first batch; the view then asks canFetchMore and fetchMore as it
 * scrolls, and fetchUntil jumps ahead in whole batches. Fetched rows go into the row store first
 * and become visible only when m_shownRows is raised inside an insertion notice. m_columnField
 * maps each grid column to a field position of the current record and is rebuilt whenever the
 * columns or the record change.
 */
#include "gridmodel.h"

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Markers are keyed by column position, which no longer holds for a new column list.
    m_titleMarkers.clear();
    mapColumns();
    endResetModel();
}

void GridModel::load(QSqlQuery query)
{
    beginResetModel();
    m_query = std::move(query);
    // The store takes the new record's field layout before mapColumns looks fields up in it.
    m_rows.reset(m_query.record());
    m_shownRows = 0;
    m_atEnd = false;
    mapColumns();
    endResetModel();
    // Fetching after endResetModel makes the first batch arrive as an ordinary row insertion.
    fetch(FetchBatch);
}

void GridModel::clear()
{
    beginResetModel();
    m_query = QSqlQuery();
    m_rows.reset();
    m_shownRows = 0;
    // With no statement, canFetchMore reports nothing more to read.
    m_atEnd = true;
    mapColumns();
    endResetModel();
}

void GridModel::mapColumns()
{
    m_columnField.clear();
    for (const GridColumn &column : std::as_const(m_columns))
        m_columnField << m_rows.fieldIndex(column.field);
}

bool GridModel::hasField(const QString &field) const { return m_rows.fieldIndex(field) >= 0; }

QVariant GridModel::value(int row, const QString &field) const
{
    // Rows stored but not yet announced to the view are treated like unknown rows.
    if (row >= m_shownRows)
        return QVariant();
    return m_rows.value(row, m_rows.fieldIndex(field));
}

void GridModel::fetchUntil(int row)
{
    // Whole batches, in one insertion: the view digests one large insertion much faster
    // than thousands of small ones.
    const int missing = row + 1 - m_shownRows;
    if (missing > 0)
        fetch((missing + FetchBatch - 1) / FetchBatch * FetchBatch);
}

void GridModel::setTitleMarkers(const QHash<int, QString> &markers)
{
    m_titleMarkers = markers;
    // With no columns there is no section range to report.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridColumn &column = m_columns.at(index.column());
    const int position = m_columnField.at(index.column());
    const QVariant stored = m_rows.value(index.row(), position);
    switch (role) {
    case Qt::DisplayRole:
        return position >= 0 ? column.displayValue(stored) : QVariant();
    case Qt::CheckStateRole:
        if (column.kind != GridColumn::YesNo || position < 0)
            return QVariant();
        // Any nonzero stored value is checked; a NULL converts to 0 and shows unchecked.
        return stored.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    default:
        return QVariant();
    }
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
    return !parent.isValid() && !m_atEnd;
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetch(FetchBatch);
}

void GridModel::fetch(int count)
{
    if (m_atEnd)
        return;
    const int first = m_rows.rowCount();
    // The count is checked before next(), so no row beyond count is read.
    while (m_rows.rowCount() - first < count && m_query.next())
        m_rows.append(m_query);
    const int fetched = m_rows.rowCount() - first;
    // A short batch means next() returned false; when exactly count rows remained, the end is seen
    // only by the following fetch, which reads none.
    if (fetched < count) {
        // The statement is done: release it so it holds no read lock.
        m_atEnd = true;
        m_query.finish();
    }
    if (fetched == 0)
        return;
    // The rows are stored already; the model shows them from here on.
    beginInsertRows(QModelIndex(), first, first + fetched - 1);
    m_shownRows = m_rows.rowCount();
    endInsertRows();
}
