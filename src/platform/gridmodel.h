#pragma once
// The rows of a data grid: reads a statement's rows forwards in batches as the view asks
// for them, keeps every field of the fetched rows (compactly) and shows the fields of the grid's
// columns (empty cells where the statement lacks a column's field).

#include "gridcolumn.h"
#include "rowstore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlQuery>

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FetchBatch = 256;

    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    // Shows the rows of `query` (active, before its first row), fetching the first batch.
    void load(QSqlQuery query);
    void clear();

    bool hasField(const QString &field) const;
    // The stored value of `field` in a fetched row; invalid for an unknown row or field.
    QVariant value(int row, const QString &field) const;
    // Fetches until `row` is there or the rows end.
    void fetchUntil(int row);
    // Texts put after column titles to mark the sort, by column.
    void setTitleMarkers(const QHash<int, QString> &markers);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void mapColumns();
    // Reads up to `count` further rows.
    void fetch(int count);

    QList<GridColumn> m_columns;
    QList<int> m_columnField;  // per column: the field's position in the record, or -1
    QSqlQuery m_query;
    bool m_atEnd = true;
    RowStore m_rows;
    int m_shownRows = 0;  // the stored rows the view has been told of
    QHash<int, QString> m_titleMarkers;
};
