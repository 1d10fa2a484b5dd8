#include "gridmodel.h"

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_titleMarkers.clear();
    mapColumns();
    endResetModel();
}

void GridModel::load(QSqlQuery query)
{
    beginResetModel();
    m_query = std::move(query);
    m_record = m_query.record();
    m_rows.clear();
    m_atEnd = false;
    mapColumns();
    endResetModel();
    fetchMore(QModelIndex());
}

void GridModel::clear()
{
    beginResetModel();
    m_query = QSqlQuery();
    m_record = QSqlRecord();
    m_rows.clear();
    m_atEnd = true;
    mapColumns();
    endResetModel();
}

void GridModel::mapColumns()
{
    m_columnField.clear();
    for (const GridColumn &column : std::as_const(m_columns))
        m_columnField << m_record.indexOf(column.field);
}

bool GridModel::hasField(const QString &field) const { return m_record.indexOf(field) >= 0; }

QVariant GridModel::value(int row, const QString &field) const
{
    const int position = m_record.indexOf(field);
    if (row < 0 || row >= m_rows.size() || position < 0)
        return QVariant();
    return m_rows.at(row).at(position);
}

void GridModel::fetchUntil(int row)
{
    while (row >= m_rows.size() && canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

void GridModel::setTitleMarkers(const QHash<int, QString> &markers)
{
    m_titleMarkers = markers;
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    const QVariant stored = position >= 0 ? m_rows.at(index.row()).at(position) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return position >= 0 ? column.displayValue(stored) : QVariant();
    case Qt::CheckStateRole:
        if (column.kind != GridColumn::YesNo || position < 0)
            return QVariant();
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
    if (!canFetchMore(parent))
        return;
    const int fields = m_record.count();
    QList<QVariantList> batch;
    while (batch.size() < FetchBatch && m_query.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << m_query.value(i);
        batch << row;
    }
    if (batch.size() < FetchBatch) {
        // The statement is done: release it so it holds no read lock.
        m_atEnd = true;
        m_query.finish();
    }
    if (batch.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + batch.size()) - 1);
    m_rows += batch;
    endInsertRows();
}
