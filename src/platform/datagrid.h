#pragma once
// A read-only list of the rows of one SELECT in a fixed list of columns, the way the list
// windows show their records:
//
//  - whole-row selection; the first row is current after every load;
//  - a click on a column title sorts by that column, a second click reverses it, and
//    Ctrl+click adds the column to the sort. Sorting re-runs the same statement with an
//    ORDER BY, so it covers every row, not only the fetched ones;
//  - rows are fetched as they are scrolled to, 256 at a time. Until the last row is fetched
//    the statement stays open on the connection, as with QSqlQueryModel: SQLite then
//    refuses VACUUM (also VACUUM INTO) on that connection; its online backup works;
//  - one yellow footer row (when a column has a footer) with fixed texts, the row count or
//    sums, computed by one aggregate over every row of the statement, filled in right after
//    the rows are shown;
//  - a find dialog (Ctrl+F and "查找..." in the context menu);
//  - exportTable() for the file export: every row of the statement as displayed.
//
// Usage:
//     auto *grid = new DataGrid(this);
//     grid->setObjectName("DBGridEh1");
//     grid->setColumns({GridColumn("编号").titled("单据编号"), ...});
//     grid->setQuery("select * from 流水记录 where 顾客名称 like ? escape '\\'", {pattern});

#include "exporttable.h"
#include "gridcolumn.h"
#include "gridfinddialog.h"
#include "gridquery.h"

#include <QList>
#include <QWidget>
#include <optional>

class GridFooter;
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
    // As a click on the title of `column`; `addToSort` as with Ctrl held. A column whose
    // field the statement lacks does not sort. Throws SqlError.
    void sortByColumn(int column, bool addToSort = false);

    // Every row of the statement, counted by the database. Throws SqlError.
    int rowCount() const;
    // The rows fetched so far.
    int loadedRowCount() const;
    // -1 when the grid has no rows.
    int currentRow() const;
    // Fetches rows up to `row` when needed and makes it current.
    void setCurrentRow(int row);
    // The stored value of `field` in a row (fetching up to it) or in the current row;
    // invalid when there is no such row or field.
    QVariant value(int row, const QString &field) const;
    QVariant currentValue(const QString &field) const;

    // The footer as shown, one text per column; computes it when it is still pending.
    QStringList footerTexts() const;

    // Makes the next (or previous) row matching `search` current, searching every row of
    // the statement. False, with the current row unchanged, when there is none.
    // Throws SqlError.
    bool find(const GridSearch &search, bool backwards = false);
    void showFindDialog();

    // Titles of the visible columns, every row of the statement as displayed in the
    // current order (numbers as numbers, yes/no as "是"/"否", dates in the program's format)
    // and, when a column has a footer, the footer over those rows. The current row stays.
    // Throws SqlError.
    ExportTable exportTable() const;

    // The table itself, for its selection and header. It takes over the grid's accessible
    // name when the grid is shown.
    QTableView *view() const { return m_view; }
    // Puts an entry of the owning window into the grid's context menu, before "查找...".
    void addContextAction(QAction *action);

signals:
    // A double-click anywhere in the rows' area, with the current row (-1 when none).
    void rowDoubleClicked(int row);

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
    void scheduleFooter();
    void updateFooter();
    const QVariantList &totals() const;
    QStringList sumFields() const;
    QList<int> visibleColumns() const;

    GridModel *m_model;
    QTableView *m_view;
    GridFooter *m_footer;
    QScrollBar *m_scrollBar;
    QAction *m_findAction;
    GridFindDialog *m_findDialog = nullptr;
    GridQuery m_query;
    mutable std::optional<QVariantList> m_totals;
};
