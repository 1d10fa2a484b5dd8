// Times the data grid and the check list on a database of 1,000,000 service records.
// Run by hand: bench_lists [records | database]   (default 1,000,000 records in a fresh
// database; or a database file made by bench_makedb)
// Goals: grid first rows < 300 ms, footer < 1 s, title-click sort < 2 s, any row shown
// (jump, scroll, find) < 200 ms, memory < 150 MB, check list of 100,000 rows < 1 s.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "grid/checklist.h"
#include "grid/datagrid.h"
#include "sql/sql.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Shared by every figure below; showCost flushes it before each timing line, so its text and the
// timings come out in the order they were written.
QTextStream out(stdout);

// Thirteen columns for the check list: 编号 shown as 单据编号, 客户发货日期 shown as 来货日期 and typed as a date,
// 价格 and 维修价格 typed as numbers, and the rest as plain text.
QList<GridColumn> pickUpColumns()
{
    QList<GridColumn> columns{GridColumn(QStringLiteral("编号")).titled(QStringLiteral("单据编号"))};
    for (const char *field : {"串码", "型号", "配件", "颜色"})
        columns << GridColumn(QString::fromUtf8(field));
    columns << GridColumn(QStringLiteral("价格"), GridColumn::Number);
    for (const char *field : {"顾客名称", "电话", "故障现象", "处理意见"})
        columns << GridColumn(QString::fromUtf8(field));
    columns << GridColumn(QStringLiteral("维修价格"), GridColumn::Number)
            << GridColumn(QStringLiteral("客户要求"))
            << GridColumn(QStringLiteral("客户发货日期"), GridColumn::Date).titled(QStringLiteral("来货日期"));
    return columns;
}

// Reads the Linux process status file and returns its VmRSS (resident now) and VmHWM (peak
// resident) lines joined by ", "; where that file cannot be opened the result is empty and the
// memory lines print nothing after the colon.
QString memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    QStringList figures;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // simplified() collapses the tabs and spaces of each line into single spaces.
        if (line.startsWith("VmRSS") || line.startsWith("VmHWM"))
            figures << QString::fromLatin1(line.simplified());
    }
    return figures.join(QStringLiteral(", "));
}

using BenchReport::Cost;
using BenchReport::timed;

void showCost(const QString &what, const Cost &cost)
{
    out.flush(); // the lines written before it come first
    BenchReport::report(what, cost);
}

// Runs a step and paints the rows it leaves, without running the footer's pending timer.
template <typename Step>
Cost timedWithPaint(DataGrid &grid, Step step)
{
    // The repaint is inside the timing, so each figure includes painting the rows the step left in
    // view; nothing here hands control to the event loop, so timers queued by the step do not run.
    return timed([&] {
        step();
        grid.view()->viewport()->repaint();
    });
}

void gridFigures(DataGrid &grid)
{
    const QString history = QStringLiteral("select * from 流水记录 ");
    showCost(QStringLiteral("grid, history (all records): first rows shown"),
             timedWithPaint(grid, [&] { grid.setQuery(history); }));
    // The footer is timed alone here, then computed again only to print its text.
    showCost(QStringLiteral("grid, history: footer over every row"), timed([&] { grid.footerTexts(); }));
    out << "  footer: " << grid.footerTexts().join(QLatin1Char(' ')).simplified() << "\n";
    // Each pass sorts the whole history by one column index of BenchDb::historyColumns(); the
    // label takes its field name from grid.columns().
    for (int column : {2, 4, 12, 16, 0}) {
        showCost(QStringLiteral("grid, history: title click on ") + grid.columns().at(column).field,
                 timedWithPaint(grid, [&] { grid.sortByColumn(column); }));
    }
    // The second argument adds column 4 as a further sort key after the column of the last click
    // (column 0).
    showCost(QStringLiteral("grid, history: Ctrl+click adding 颜色 to the sort"),
             timedWithPaint(grid, [&] { grid.sortByColumn(4, true); }));
    out << "memory with the grid: " << memory() << "\n";
    // Setting the query again drops the sorts above, so the jumps below run on the unsorted
    // history.
    grid.setQuery(history);
    grid.footerTexts();
    // With 1,000,000 rows, the jumps below go to rows 999,999 and 500,000.
    const int rows = grid.rowCount();
    showCost(QStringLiteral("grid, history: jump to the last row"),
             timedWithPaint(grid, [&] { grid.setCurrentRow(rows - 1); }));
    out << "  last row: " << grid.currentValue(QStringLiteral("编号")).toString() << "\n";
    showCost(QStringLiteral("grid, history: jump to the middle"),
             timedWithPaint(grid, [&] { grid.setCurrentRow(rows / 2); }));
    QScrollBar *scroll = grid.view()->verticalScrollBar();
    // One page step down from where the middle jump left the scroll bar.
    showCost(QStringLiteral("grid, history: scroll a page down in the middle"),
             timedWithPaint(grid, [&] { scroll->setValue(scroll->value() + scroll->pageStep()); }));
    // Dividing before multiplying keeps the product within the scroll bar's range, e.g. a maximum
    // of 999,000 gives 749,250.
    showCost(QStringLiteral("grid, history: drag the scroll bar to 3/4"),
             timedWithPaint(grid, [&] { scroll->setValue(scroll->maximum() / 4 * 3); }));
    // The last-row jump is timed again with the rows ordered by column 12.
    grid.sortByColumn(12);
    showCost(QStringLiteral("grid, history sorted by 接机日期: jump to the last row"),
             timedWithPaint(grid, [&] { grid.setCurrentRow(rows - 1); }));
    grid.setQuery(history);
    // The row count as ten zero-padded digits, e.g. 1,000,000 gives "0001000000", the 编号 looked
    // for in column 0.
    const QString last = QStringLiteral("%1").arg(rows, 10, 10, QLatin1Char('0'));
    showCost(QStringLiteral("grid, history: find a text in no row, every column"),
             timed([&] { grid.find(GridSearch{QStringLiteral("无此内容"), -1, false}); }));
    showCost(QStringLiteral("grid, history: find the last record by 编号"),
             timedWithPaint(grid, [&] { grid.find(GridSearch{last, 0, true}); }));
    // The loaded count shows how many rows the find and jumps brought into memory, next to the
    // full row count.
    out << "  current row after find: " << grid.currentRow() << ", rows in memory "
        << grid.loadedRowCount() << "; memory: " << memory() << "\n";
    showCost(QStringLiteral("grid, pick-up statement (not picked up, order by 接机日期): first rows shown"),
             timedWithPaint(grid, [&] {
                 grid.setQuery(QStringLiteral("select * from 流水记录 where 退货=0 and 已检测=0 order by 接机日期"));
             }));
    showCost(QStringLiteral("grid, history with a customer filter: first rows shown"),
             timedWithPaint(grid, [&] {
                 // The customer text goes in as a bound value built by Sql::containsPattern, and
                 // the statement declares a backslash as its escape character.
                 grid.setQuery(QStringLiteral("select * from 流水记录 where 顾客名称 like ? escape '\\'"),
                               {Sql::containsPattern(QStringLiteral("客户12"))});
             }));
    showCost(QStringLiteral("grid, filtered: footer"), timed([&] { grid.footerTexts(); }));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // An argument naming an existing file opens that database; anything else is read by
    // recordsWanted as a record count for a fresh database filled in the temporary folder.
    if (argc > 1 && QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        BenchDb::openExisting(QString::fromLocal8Bit(argv[1]));
    } else {
        const int records = BenchDb::recordsWanted(argc, argv);
        out << "filled " << records << " records: " << BenchDb::openFilled(dir.path(), records) << " ms\n";
    }
    out << "memory before the lists: " << memory() << "\n";

    {
        CheckList list;
        list.setColumns(pickUpColumns());
        list.resize(1200, 700);
        list.show();
        const QString pickUp =
            QStringLiteral("select * from 流水记录 where 退货=0 and 已检测=0 order by 接机日期 limit ?");
        // processEvents runs inside the timing, so work the load queued counts toward its figure.
        showCost(QStringLiteral("check list, 100,000 rows: load"), timed([&] {
                     list.load(pickUp, {100000});
                     QApplication::processEvents();
                 }));
        out << "  rows: " << list.rowCount() << "; memory: " << memory() << "\n";
        showCost(QStringLiteral("check list, every record not yet picked up: load"), timed([&] {
                     // With no limit this loads every record neither returned (退货) nor checked
                     // (已检测).
                     list.load(QStringLiteral("select * from 流水记录 where 退货=0 and 已检测=0 order by 接机日期"));
                     QApplication::processEvents();
                 }));
        out << "  rows: " << list.rowCount() << "\n";
        out << "  rows: " << list.rowCount() << "; memory: " << memory() << "\n";
        showCost(QStringLiteral("check list: tick all"), timed([&] { list.tickAll(); QApplication::processEvents(); }));
    }

    {
        // The grid is shown and its pending events processed before any timing, so the figures
        // start from a painted, empty grid.
        DataGrid grid;
        grid.setColumns(BenchDb::historyColumns());
        grid.resize(1200, 700);
        grid.show();
        QApplication::processEvents();
        gridFigures(grid);
    }
    // VmHWM in this line is the peak resident memory over the whole run.
    out << "peak memory of the run: " << memory() << "\n";
    return 0;
}
