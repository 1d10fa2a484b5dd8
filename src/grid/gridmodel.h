#pragma once
// The rows of a data grid, read a page at a time around what is shown: a page is read
// from the grid's statement when a row of it is first needed, and the statement is done
// with right after, so the grid holds no statement open between reads (nothing keeps
// a backup or a write of the database waiting). The model keeps the pages read last, a
// few thousand rows whatever the size of the list, and shows the fields of the grid's
// columns (empty cells where the statement lacks a column's field).
//
// Until the number of rows is known (the first page was full), the model shows the first
// page and asks for the count when the view wants more.

#include "sql/gridcolumn.h"
#include "sql/gridquery.h"
#include "sql/rowstore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <functional>

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 256;
    static constexpr int KeptPages = 32;

    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    // Shows the rows of `query`, reading its first page. Throws SqlError; the model is
    // then empty.
    void load(const GridQuery &query);
    void clear();
    // Gives the number of rows when the view asks for more before it is known.
    void setCounter(std::function<int()> counter) { m_counter = std::move(counter); }
    bool rowTotalKnown() const { return m_totalKnown; }
    void setRowTotal(int rows);

    bool hasField(const QString &field) const;
    // The stored value of `field` in any row, reading its page when needed; invalid for
    // an unknown row or field. Throws SqlError.
    QVariant value(int row, const QString &field) const;
    // The rows held in memory.
    int keptRowCount() const;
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
    // The page holding `row`, read when it is not kept. Throws SqlError.
    const RowStore &pageOf(int row) const;
    // The background of a row with a value in a column that marks rows.
    QVariant rowBackground(int row) const;

    QList<GridColumn> m_columns;
    QList<int> m_columnField;  // per column: the field's position in a row, or -1
    GridQuery m_query;
    RowStore m_first;          // page 0: always kept, and the statement's fields
    mutable QHash<int, RowStore> m_pages;
    mutable QList<int> m_recent;  // kept pages, the one used last at the end
    int m_rows = 0;
    bool m_totalKnown = true;
    std::function<int()> m_counter;
    QHash<int, QString> m_titleMarkers;
};
