#pragma once
// A read-only list of the rows of one SELECT in a fixed list of columns, the way the list
// windows show their records:
//
//  - whole-row selection; the first row is current after every load;
//  - columns as wide as their contents need in this font, the widths the clerk drags kept
//    for the operator (ListColumns); a cell too narrow for its text shows it as a tooltip;
//  - a click on a column title sorts by that column, a second click reverses it, and
//    Ctrl+click adds the column to the sort. Sorting re-runs the same statement with an
//    ORDER BY, so it covers every row, not only the fetched ones;
//  - rows are read a page at a time around what is shown (GridModel), so any row of a
//    million is there at once and memory stays small; no statement stays open between
//    reads, so backups (VACUUM INTO) and writes are never kept waiting by a list;
//  - the number of rows and the yellow footer row (when a column has a footer) with fixed
//    texts, the row count or sums come from one aggregate over every row of the
//    statement, computed right after the first rows are shown;
//  - a find dialog (Ctrl+F and "查找..." in the context menu) that searches in the
//    database and moves to the row found, with a progress dialog when it takes long; the
//    context menu opens from the keyboard too (Shift+F10, the Menu key);
//  - exportSource() for the file export: every row of the statement as displayed, read
//    as it is written.
//
// Usage:
//     auto *grid = new DataGrid(this);
//     grid->setObjectName("DBGridEh1");
//     grid->setColumns({GridColumn("编号").titled("单据编号"), ...});
//     grid->setQuery("select * from 流水记录 where 顾客名称 like ? escape '\\'", {pattern});

#include "formats/exporttable.h"
#include "sql/gridcolumn.h"
#include "gridfinddialog.h"
#include "sql/gridquery.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GridFooter;
class ListColumns;
class GridModel;
class QAction;
class QScrollBar;
class QTableView;

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;

    // Shows the rows of `statement` (one SELECT, values bound to its "?" in order), unsorted.
    // Throws SqlError when the database refuses the statement; the grid is then empty.
    void setQuery(const QString &statement, const QVariantList &values = {});
    // Runs the statement again, keeping the sort; the first row becomes current.
    // Throws SqlError.
    void refresh();
    // As refresh, but the row at the current row's place stays current, or the last row
    // when the list got shorter. Throws SqlError.
    void refreshInPlace();
    // As a click on the title of `column`; `addToSort` as with Ctrl held. A column whose
    // field the statement lacks does not sort. Throws SqlError.
    void sortByColumn(int column, bool addToSort = false);

    // Every row of the statement, counted by the database. Throws SqlError.
    int rowCount() const;
    // The rows held in memory: the pages read last.
    int loadedRowCount() const;
    // -1 when the grid has no rows.
    int currentRow() const;
    // Makes `row` current and shows it, reading its page when needed.
    void setCurrentRow(int row);
    // The stored value of `field` in a row (reading its page when needed) or in the
    // current row; invalid when there is no such row or field.
    QVariant value(int row, const QString &field) const;
    QVariant currentValue(const QString &field) const;

    // The footer as shown, one text per column; computes it when it is still pending.
    QStringList footerTexts() const;

    // Makes the next (or previous) row matching `search` current, searching every row of
    // the statement in the database. False, with the current row unchanged, when there is
    // none or `progress` (told the rows looked at) cancels. Throws SqlError.
    bool find(const GridSearch &search, bool backwards = false);
    bool find(const GridSearch &search, bool backwards,
              const std::function<bool(qint64)> &progress);
    void showFindDialog();

    // Titles of the visible columns, every row of the statement as displayed in the
    // current order (numbers as numbers, yes/no as "是"/"否", dates in the program's format)
    // and, when a column has a footer, the footer over those rows. The current row stays.
    // The source reads the rows from the statement as they are asked for; exportTable()
    // holds them all, for small lists. Throws SqlError.
    std::unique_ptr<ExportSource> exportSource() const;
    ExportTable exportTable() const;

    // The table itself, for its selection and header. It takes over the grid's accessible
    // name when the grid is shown.
    QTableView *view() const { return m_view; }
    // Puts an entry of the owning window into the grid's context menu, before "查找...".
    void addContextAction(QAction *action);

signals:
    // A double-click anywhere in the rows' area, or Enter in the grid, with the current row
    // (-1 when none). While nothing is connected, Enter keeps its usual meaning.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpView();
    void setUpScrollBar();
    void setUpContextMenu();
    void load();
    void titleClicked(int column);
    void findFromDialog(const GridSearch &search, bool backwards);
    QStringList columnTitles() const;
    void showSortMarkers();
    void scheduleTotals();
    void updateFooter();
    const QVariantList &totals() const;
    QStringList sumFields() const;
    QList<int> visibleColumns() const;

    GridModel *m_model;
    QTableView *m_view;
    GridFooter *m_footer;
    QScrollBar *m_scrollBar;
    QAction *m_findAction;
    ListColumns *m_widths;
    GridFindDialog *m_findDialog = nullptr;
    GridQuery m_query;
    mutable std::optional<QVariantList> m_totals;
    bool m_shown = false;
};
