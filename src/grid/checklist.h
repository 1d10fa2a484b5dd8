#pragma once
// The list with a tick per row that the pick-up, repair and return windows work on: the
// rows of one statement, read fully into memory, in report style with grid lines. Column 0
// is the caption (with the tick), then the further cells in the order given; every cell
// holds the display text of its field. Ticks and in-memory cell changes (setCell) last
// until the next load, which drops them and the selection.
//
// A click on a column title sorts the list by that column's values (numbers as numbers,
// dates by date), a second click reverses it; the statement's order stands until the first
// click, and the chosen order stays through later loads. A row number in this interface
// names a record of the statement, in the statement's order, wherever the sort shows it:
// its tick and its changed cells go with it.
//
// Usage:
//     auto *list = new CheckList(this);
//     list->setObjectName("DBAdvListView1");
//     list->setColumns({GridColumn("编号").titled("单据编号"), GridColumn("串码"), ...});
//     list->load("select * from 流水记录 where 退货=0 and 已检测=0 order by 接机日期");
//     for (int row : list->tickedRows())
//         save(list->value(row, "编号"), list->cell(row, "故障现象"));

#include "sql/gridcolumn.h"

#include <QTableView>

class CheckListModel;
class ListColumns;
class QSortFilterProxyModel;

class CheckList : public QTableView {
    Q_OBJECT
public:
    explicit CheckList(QWidget *parent = nullptr);

    // columns.at(0) is the caption column.
    void setColumns(const QList<GridColumn> &columns);
    // Reads every row of `statement` (values bound to its "?" in order). Throws SqlError;
    // the list is then empty.
    void load(const QString &statement, const QVariantList &values = {});

    int rowCount() const;

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void tickAll();
    void tickNone();
    // The ticked rows, top to bottom as shown.
    QList<int> tickedRows() const;
    int tickedCount() const;

    // The list column that shows `field`, or -1 when none does.
    int columnOf(const QString &field) const;
    // The text shown in a cell, including a change made with setCell. A cell is named by
    // its column or by the field the column shows.
    QString cell(int row, int column) const;
    QString cell(int row, const QString &field) const;
    void setCell(int row, int column, const QString &text);
    void setCell(int row, const QString &field, const QString &text);
    // Whether a cell set with setCell shows another text than the one read.
    bool hasChangedCells() const;
    // Any field of the statement in a row, as read from the database (setCell does not
    // change it); invalid for an unknown row or field.
    QVariant value(int row, const QString &field) const;

    // The selected row, or -1 when none is.
    int selectedRow() const;
    // Selects `row` and shows it.
    void selectRecord(int row);
    // As a click on the title of `column`: ascending, or reversed when the list is already
    // sorted by that column.
    void sortByTitle(int column);

signals:
    // A double-click anywhere in the list, or Enter in it, with the selected row (-1 when
    // none is).
    void rowActivated(int row);
    // The number of ticked rows, after every change of a tick and every load.
    void tickedCountChanged(int count);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    CheckListModel *m_model;
    QSortFilterProxyModel *m_sorted;
    ListColumns *m_widths;
    bool m_shown = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
