/*
 * Tests DataGrid, a table view over a SQL statement with typed columns, a footer of counts and
 * sums, sorting on one or several columns, paged reading, a find command and export. Helpers fill
 * 流水记录 through ProgramFixture::exec; addRecords builds thousands of rows in a single statement, so
 * tests cross the 256-row page the grid reads first and the GridQuery::StepRows steps at which
 * find reports progress. loadedRowCount counts the rows read so far, while rowCount counts every
 * row of the statement. Sorting, footer totals, find and jumping to a row are checked over all
 * rows while only a few pages are read. LayoutMemory and Prompt::Script keep state between grids,
 * so tests that use them reset or read it.
 */
#include "fixture.h"
#include "grid/datagrid.h"
#include "base/dateformat.h"
#include "grid/celldelegate.h"
#include "grid/gridfooter.h"
#include "widgets/layoutmemory.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "widgets/taskprogress.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// An empty intake binds a null QVariant of type string, so 接机日期 is stored as NULL rather than as
// an empty text. checked is stored as 1 or 0.
void addRecord(const QString &number, const QString &model, double price, bool checked = false,
               const QString &intake = QString())
{
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 型号, 维修价格, 已检测, 接机日期) "
                                        "values (?, ?, ?, ?, ?)"),
                         {number, model, price, checked ? 1 : 0,
                          intake.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : intake});
}

// Records 0001 to <count>, 维修价格 = number / 2, 型号 M<number mod 7>.
void addRecords(int count)
{
    // The recursive CTE counts i from 1 to count. For example, record 900 gets 维修价格 450 and 型号 M4,
    // and records 7 and 14 get M0.
    ProgramFixture::exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                                        "insert into 流水记录(编号, 型号, 维修价格) "
                                        "select %1, 'M' || (i % 7), i / 2.0 from n")
                             .arg(ProgramFixture::zeroPadded(QStringLiteral("i"), 4)),
                         {count});
}

// The five columns give five footer entries: 型号 counts its rows, 已检测 is a YesNo column whose
// footer shows a label, and 维修价格 is summed.
QList<GridColumn> recordColumns()
{
    return {GridColumn(QStringLiteral("编号")).titled(QStringLiteral("单据编号")),
            GridColumn(QStringLiteral("型号")).footerCount(),
            GridColumn(QStringLiteral("已检测"), GridColumn::YesNo)
                .titled(QStringLiteral("已维修领机"))
                .footerLabel(QStringLiteral("合计维修价格")),
            GridColumn(QStringLiteral("维修价格"), GridColumn::Number).footerSum(),
            GridColumn(QStringLiteral("接机日期"), GridColumn::Date)};
}

// Only loaded rows are read, in the order shown, so a check built on this helper also shows
// whether rows beyond the first page were read.
QStringList column(DataGrid &grid, const QString &field)
{
    QStringList values;
    for (int row = 0; row < grid.loadedRowCount(); ++row)
        values << Sql::text(grid.value(row, field));
    return values;
}

// Modifiers let a test Ctrl-click a title to add that column as a further sort key.
void clickTitle(DataGrid &grid, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, centre);
}

QString title(DataGrid &grid, int column)
{
    // The header text includes the sort arrow and key rank that the grid appends to a title.
    return grid.view()->model()->headerData(column, Qt::Horizontal).toString();
}

// The records in the columns above, in number order.
void listByNumber(DataGrid &grid)
{
    grid.setColumns(recordColumns());
    grid.setQuery(QStringLiteral("select * from 流水记录 order by 编号"));
}

// Shows the grid at a fixed size; false when it never appeared.
bool shownOnScreen(DataGrid &grid)
{
    grid.resize(700, 300);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

// The whole text of a cell the grid draws cut, or nothing when it shows in full.
QString cutText(const DataGrid &grid, int row, int column)
{
    // If the view had no CellDelegate, a marker text comes back, so a comparison with an empty
    // string fails visibly instead of passing.
    QTableView *view = grid.view();
    auto *delegate = qobject_cast<CellDelegate *>(view->itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    const QModelIndex index = view->model()->index(row, column);
    option.rect = view->visualRect(index);
    return delegate ? delegate->cutText(option, index) : QStringLiteral("no cell delegate");
}

// A window named "liebiao" holding a grid named "DBGridEh1" over the records.
struct ListWindow {
    QWidget window;
    // The grid is a child of window and is deleted with it.
    DataGrid *grid = new DataGrid(&window);
    explicit ListWindow(const QList<GridColumn> &columns)
    {
        // Each ListWindow uses the same object names, so a later one stands for the same list
        // opened again.
        window.setObjectName(QStringLiteral("liebiao"));
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        (new QVBoxLayout(&window))->addWidget(grid);
        grid->setColumns(columns);
        grid->setQuery(QStringLiteral("select * from 流水记录 order by 编号"));
        window.resize(900, 300);
        window.show();
    }
    int width(int column) const { return grid->view()->columnWidth(column); }
    // Drags the right edge of a column's title by `by` pixels, as the clerk does.
    void drag(int column, int by)
    {
        QHeaderView *header = grid->view()->horizontalHeader();
        // One pixel inside the section's right edge, the press lands on the header's resize handle
        // rather than on the title.
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        // The drag moves halfway first, then the full distance, before releasing at the end point.
        QTest::mouseMove(header->viewport(), edge + QPoint(by / 2, 0));
        QTest::mouseMove(header->viewport(), edge + QPoint(by, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(by, 0));
    }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void cellsShowValuesInTheirKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fraction") << int(GridColumn::Number) << QVariant(12.5) << "12.5";
        QTest::newRow("whole number, no .0") << int(GridColumn::Number) << QVariant(12.0) << "12";
        QTest::newRow("zero") << int(GridColumn::Number) << QVariant(0.0) << "0";
        // 0.1 + 0.2 as a double is a little above 0.3. The cell must hide that remainder.
        QTest::newRow("sum noise hidden") << int(GridColumn::Number) << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("date") << int(GridColumn::Date) << QVariant("2024-03-05")
                              << DateFormat::text(QDate(2024, 3, 5));
        // A null value in a Date column shows as an empty text.
        QTest::newRow("no date") << int(GridColumn::Date) << QVariant(QMetaType(QMetaType::QString))
                                 << "";
        QTest::newRow("text") << int(GridColumn::Text) << QVariant("诺基亚") << "诺基亚";
    }
    void cellsShowValuesInTheirKind()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ProgramFixture fixture;
        DataGrid grid;
        // The kind is stored as an int in the test data and cast back to GridColumn::Kind here.
        grid.setColumns({GridColumn(QStringLiteral("值"), GridColumn::Kind(kind))});
        // The value comes back as a bound parameter, so its QVariant type is what the column
        // formats.
        grid.setQuery(QStringLiteral("select ? as 值"), {stored});
        QCOMPARE(grid.view()->model()->index(0, 0).data().toString(), shown);
    }

    void yesNoShowsAsReadOnlyCheckMark()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("A"), 0, true);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 0, false);
        DataGrid grid;
        listByNumber(grid);
        const QAbstractItemModel *model = grid.view()->model();
        QCOMPARE(model->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A YesNo cell has a check state but no display text, and it is neither checkable nor
        // editable.
        QVERIFY(model->index(0, 2).data().toString().isEmpty());
        QVERIFY(!(model->flags(model->index(0, 2)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
    }

    void titlesWidthsAndMissingFields()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("A"), 3);
        DataGrid grid;
        // 新串码 is not in the statement. Its column still shows its title, but its cells hold an
        // invalid QVariant.
        grid.setColumns({GridColumn(QStringLiteral("编号")).titled(QStringLiteral("单据编号")).sized(120),
                         GridColumn(QStringLiteral("新串码")).sized(45)});
        grid.setQuery(QStringLiteral("select 编号 from 流水记录"));
        QCOMPARE(title(grid, 0), QStringLiteral("单据编号"));
        QCOMPARE(title(grid, 1), QStringLiteral("新串码"));
        QCOMPARE(grid.view()->model()->index(0, 0).data().toString(), QStringLiteral("1"));
        QVERIFY(!grid.view()->model()->index(0, 1).data().isValid());
        // Never narrower than the figures; a new statement keeps the widths.
        const int number = grid.view()->horizontalHeader()->sectionSize(0);
        // Sections are never narrower than the sized widths, and running another statement keeps
        // the width column 0 had.
        QVERIFY(number >= 120);
        QVERIFY(grid.view()->horizontalHeader()->sectionSize(1) >= 45);
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        QCOMPARE(grid.view()->horizontalHeader()->sectionSize(0), number);
    }

    void boundValuesSelectRowsAndSortKeepsThem()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("A1"), 3);
        addRecord(QStringLiteral("2"), QStringLiteral("B"), 1);
        addRecord(QStringLiteral("3"), QStringLiteral("A2"), 2);
        DataGrid grid;
        grid.setColumns(recordColumns());
        // like 'A%' selects A1 (price 3) and A2 (price 2). Sorting by 维修价格 ascending puts 3, then
        // 1.
        grid.setQuery(QStringLiteral("select * from 流水记录 where 型号 like ?"), {QStringLiteral("A%")});
        grid.sortByColumn(3);
        QCOMPARE(column(grid, QStringLiteral("编号")), QStringList({"3", "1"}));
        QCOMPARE(grid.rowCount(), 2);
    }

    void titleClicksSortBySeveralColumns()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 1);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 2);
        addRecord(QStringLiteral("3"), QStringLiteral("B"), 3);
        addRecord(QStringLiteral("4"), QStringLiteral("A"), 1);
        addRecord(QStringLiteral("5"), QStringLiteral("C"), 0);
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        QVERIFY(shownOnScreen(grid));

        clickTitle(grid, 1);
        // The first plain click sorts 型号 ascending and adds ▲ to its title.
        QCOMPARE(column(grid, QStringLiteral("型号")), QStringList({"A", "A", "B", "B", "C"}));
        QCOMPARE(title(grid, 1), QStringLiteral("型号 ▲"));

        // The Ctrl-click makes 维修价格 the second key. Within A, record 4 (1) comes before 2 (2);
        // within B, 1 (1) before 3 (3); then C.
        clickTitle(grid, 3, Qt::ControlModifier);
        QCOMPARE(column(grid, QStringLiteral("编号")), QStringList({"4", "2", "1", "3", "5"}));
        QCOMPARE(title(grid, 1), QStringLiteral("型号 ▲1"));
        QCOMPARE(title(grid, 3), QStringLiteral("维修价格 ▲2"));

        // Ctrl-clicking the same title again reverses only that key: A gives 2 then 4, B gives 3
        // then 1.
        clickTitle(grid, 3, Qt::ControlModifier);
        QCOMPARE(column(grid, QStringLiteral("编号")), QStringList({"2", "4", "3", "1", "5"}));
        QCOMPARE(title(grid, 3), QStringLiteral("维修价格 ▼2"));

        // A plain click sorts by that column alone; on a sorted column it reverses it.
        clickTitle(grid, 1);
        QCOMPARE(column(grid, QStringLiteral("型号")), QStringList({"C", "B", "B", "A", "A"}));
        QCOMPARE(title(grid, 1), QStringLiteral("型号 ▼"));
        QCOMPARE(title(grid, 3), QStringLiteral("维修价格"));
        QCOMPARE(grid.currentRow(), 0);
    }

    void sortCoversRowsNotYetFetched()
    {
        ProgramFixture fixture;
        addRecords(1000);
        DataGrid grid;
        listByNumber(grid);
        // Only one page of 256 rows is read at first, yet the two sorts order all 1000 rows
        // descending by price, so record 1000 is first and 0001 is at row 999.
        QCOMPARE(grid.loadedRowCount(), 256);
        grid.sortByColumn(3);
        grid.sortByColumn(3);
        QCOMPARE(grid.value(0, QStringLiteral("编号")).toString(), QStringLiteral("1000"));
        QCOMPARE(grid.value(999, QStringLiteral("编号")).toString(), QStringLiteral("0001"));
    }

    void footerCountsAndSumsEveryRow()
    {
        ProgramFixture fixture;
        addRecords(1000);
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        QCOMPARE(grid.loadedRowCount(), 256);
        auto *footer = grid.findChild<GridFooter *>();
        // QTRY_COMPARE waits for the footer, which may settle later. The sum of i / 2 for i from 1
        // to 1000 is 1000 × 1001 / 4 = 250250, and computing it reads no further rows.
        QTRY_COMPARE(footer->texts(),
                     QStringList({"", "1000", "合计维修价格", "250250", ""}));
        QCOMPARE(grid.loadedRowCount(), 256);
        QCOMPARE(grid.rowCount(), 1000);

        // 编号 <= '0003' compares text and keeps records 0001 to 0003, whose prices add up to 0.5 +
        // 1 + 1.5 = 3.
        grid.setQuery(QStringLiteral("select * from 流水记录 where 编号 <= ?"), {QStringLiteral("0003")});
        QCOMPARE(grid.footerTexts(), QStringList({"", "3", "合计维修价格", "3", ""}));
        grid.setQuery(QStringLiteral("select * from 流水记录 where 1 = 0"));
        // An empty result shows 0 for both the count and the sum, not blanks.
        QCOMPARE(grid.footerTexts(), QStringList({"", "0", "合计维修价格", "0", ""}));
    }

    void refreshKeepsSortAndShowsNewRows()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 1);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 2);
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        // Sorted by 型号, A comes before B, and current row 1 is record 1. After refresh, new record
        // 3 with 型号 "0" sorts first under the kept sort, the footer counts 3, and row 0 becomes
        // current.
        grid.sortByColumn(1);
        grid.setCurrentRow(1);
        addRecord(QStringLiteral("3"), QStringLiteral("0"), 5);
        grid.refresh();
        QCOMPARE(column(grid, QStringLiteral("编号")), QStringList({"3", "2", "1"}));
        QCOMPARE(grid.footerTexts().at(1), QStringLiteral("3"));
        QCOMPARE(grid.currentRow(), 0);
    }

    void refusedStatementLeavesGridEmpty()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 1);
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        // A refused statement throws SqlError and leaves no rows, no current row and a row count
        // of 0, rather than the earlier result.
        QVERIFY_THROWS_EXCEPTION(SqlError, grid.setQuery(QStringLiteral("select * from 没有的表")));
        QCOMPARE(grid.loadedRowCount(), 0);
        QCOMPARE(grid.currentRow(), -1);
        QCOMPARE(grid.rowCount(), 0);
    }

    void currentRowValuesAndDoubleClick()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 1);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 2);
        DataGrid grid;
        listByNumber(grid);
        // Loading a statement that returns rows makes row 0 current.
        QCOMPARE(grid.currentRow(), 0);
        grid.setCurrentRow(1);
        QCOMPARE(grid.currentValue(QStringLiteral("型号")).toString(), QStringLiteral("A"));
        // 电话 is a field of the record that was never set, so it is null. A field the statement
        // lacks gives an invalid QVariant.
        QVERIFY(grid.currentValue(QStringLiteral("电话")).isNull());
        QVERIFY(!grid.currentValue(QStringLiteral("没有的列")).isValid());
        QCOMPARE(grid.view()->selectionModel()->selectedRows().size(), 1);

        QList<int> clicked;
        connect(&grid, &DataGrid::rowActivated, this, [&](int row) { clicked << row; });
        QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {},
                           grid.view()->visualRect(grid.view()->model()->index(1, 0)).center());
        // After an empty statement, a double click in the view reports -1, so the recorded rows
        // are 1 then -1.
        grid.setQuery(QStringLiteral("select * from 流水记录 where 1 = 0"));
        QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked, QList<int>({1, -1}));
    }

    void enterActivatesTheCurrentRowWhereDoubleClicksDoSomething()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 1);
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 2);
        DataGrid grid;
        listByNumber(grid);
        grid.setCurrentRow(1);
        // Without a listener Enter is left to the window, as in any list.
        QKeyEvent unheard(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // With no rowActivated connection the grid leaves Return unaccepted, so it passes on to
        // the parent widgets.
        QApplication::sendEvent(grid.view(), &unheard);
        QVERIFY(!unheard.isAccepted());

        QList<int> activated;
        connect(&grid, &DataGrid::rowActivated, this, [&](int row) { activated << row; });
        QKeyEvent heard(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(grid.view(), &heard);
        QVERIFY(heard.isAccepted());
        // Keypad Enter activates the current row the same way Return does.
        QTest::keyClick(grid.view(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(activated, QList<int>({1, 1}));
    }

    void menuKeysOpenTheContextMenuAtTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeysOpenTheContextMenuAtTheCurrentRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ProgramFixture fixture;
        addRecords(5);
        DataGrid grid;
        listByNumber(grid);
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentRow(3);
        QStringList shown;
        QPoint shownAt;
        // The zero-delay timer fires inside the menu's own event loop. It records the actions and
        // the menu's position, then closes the menu so keyClick returns.
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (const QAction *action : menu->actions())
                    shown << action->text();
                shownAt = menu->pos();
                menu->close();
            }
        });
        QTest::keyClick(grid.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The menu holds two actions, the last being 查找...; the first has empty text.
        QCOMPARE(shown, QStringList({"", "查找..."}));
        // The menu's corner stands on the current row.
        QCOMPARE(grid.view()->indexAt(grid.view()->viewport()->mapFromGlobal(shownAt)).row(), 3);
    }

    void columnsOpenWideEnoughForWhatTheyHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("value");
        // figure is the width each column is sized to. Each value must show in full, and so must
        // the title. In the "wide figure kept" row, a short value must not shrink a 400-pixel
        // column.
        QTest::newRow("serial of 15 digits") << "串码" << int(GridColumn::Text) << 60 << "861234567890123";
        QTest::newRow("new serial") << "新串码" << int(GridColumn::Text) << 60 << "861234567890123";
        QTest::newRow("phone of 11 digits") << "电话" << int(GridColumn::Text) << 40 << "13800138000";
        QTest::newRow("date") << "接机日期" << int(GridColumn::Date) << 30 << "2024-12-28";
        QTest::newRow("customer in Chinese") << "顾客名称" << int(GridColumn::Text) << 72 << "深圳华强北电子";
        QTest::newRow("wide figure kept") << "维修备注" << int(GridColumn::Text) << 400 << "换屏";
    }
    void columnsOpenWideEnoughForWhatTheyHold()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(int, figure);
        QFETCH(QString, value);
        ProgramFixture fixture;
        // A field name cannot be bound, so it is spliced into the text while the value stays a
        // bound parameter.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, %1) values ('1', ?)").arg(field), {value});
        const GridColumn column = GridColumn(field, GridColumn::Kind(kind)).sized(figure);
        ListWindow list({GridColumn(QStringLiteral("编号")), column});
        QVERIFY(list.width(1) >= figure);
        QCOMPARE(cutText(*list.grid, 0, 1), QString());
        // The title shows in full too.
        const QFontMetrics titles = list.grid->view()->horizontalHeader()->fontMetrics();
        // The column must be strictly wider than its caption measured in the header's font.
        QVERIFY(list.width(1) > titles.horizontalAdvance(column.caption()));
    }

    void footerLabelsShowInFull()
    {
        ProgramFixture fixture;
        const GridColumn label = GridColumn(QStringLiteral("已检测"), GridColumn::YesNo)
                                     .sized(55)
                                     .footerLabel(QStringLiteral("合计维修价格"));
        ListWindow list({GridColumn(QStringLiteral("编号")), label});
        // A column sized 55 has to grow past the width of its footer label in the view's font.
        QVERIFY(list.width(1) > list.grid->view()->fontMetrics().horizontalAdvance(QStringLiteral("合计维修价格")));
    }

    void aCutCellShowsItsWholeTextAsTooltip()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("Galaxy S24 Ultra 512GB 钛灰色"), 1);
        ListWindow list({GridColumn(QStringLiteral("编号")), GridColumn(QStringLiteral("型号"))});
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        QTableView *view = list.grid->view();
        // The header carries a fixed tooltip about sorting by clicking a title.
        QCOMPARE(view->horizontalHeader()->toolTip(), QStringLiteral("单击列头可实现排序"));
        const auto hover = [view](int column) {
            const QRect cell = view->visualRect(view->model()->index(0, column));
            // The help event is sent to the viewport as a hover would send it, with both local and
            // global positions of the cell's centre.
            QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(view->viewport(), &help);
        };
        hover(0);
        // A cell that shows its text in full gets no tooltip at all.
        QVERIFY(!QToolTip::isVisible());
        QCOMPARE(cutText(*list.grid, 0, 0), QString());
        QCOMPARE(cutText(*list.grid, 0, 1), QStringLiteral("Galaxy S24 Ultra 512GB 钛灰色"));
        hover(1);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Galaxy S24 Ultra 512GB 钛灰色"));
        // Widened until the text fits, the cell has no tooltip.
        view->horizontalHeader()->resizeSection(1, 600);
        QCOMPARE(cutText(*list.grid, 0, 1), QString());
        hover(1);
        QTRY_VERIFY(!QToolTip::isVisible());
        // The tooltip is hidden so no later test starts with one shown.
        QToolTip::hideText();
    }

    void aDraggedColumnKeepsItsWidthForItsOperator()
    {
        ProgramFixture fixture;
        const QList<GridColumn> columns{GridColumn(QStringLiteral("编号")), GridColumn(QStringLiteral("串码")),
                                        GridColumn(QStringLiteral("型号"))};
        // Widths are remembered per operator, here operator 0001.
        LayoutMemory::instance().setOperator(QStringLiteral("0001"));
        int defaultSerial = 0;
        int dragged = 0;
        {
            ListWindow list(columns);
            QVERIFY(QTest::qWaitForWindowExposed(&list.window));
            defaultSerial = list.width(1);
            list.drag(1, 60);
            dragged = list.width(1);
            // A drag of 60 pixels must widen the column by more than 30, which leaves room for a
            // drag that moves less than asked.
            QVERIFY(dragged > defaultSerial + 30);
            // A width the grid sets itself is not the clerk's.
            list.grid->view()->horizontalHeader()->resizeSection(2, 333);
        }
        {
            // A new window in the same process stands for the program being started again.
            ListWindow list(columns);  // as at the next start
            QCOMPARE(list.width(1), dragged);
            QVERIFY(list.width(2) != 333);
        }
        // Operator 0002 never dragged anything, so the serial column opens at its default width.
        LayoutMemory::instance().setOperator(QStringLiteral("0002"));
        {
            ListWindow list(columns);
            QCOMPARE(list.width(1), defaultSerial);
        }
        LayoutMemory::instance().setOperator(QStringLiteral("0001"));
        ListWindow list(columns);
        QCOMPARE(list.width(1), dragged);
        // forget clears the remembered widths and puts the shown grid back to its default at once;
        // a window opened later gets the default too.
        LayoutMemory::instance().forget();
        QCOMPARE(list.width(1), defaultSerial);
        ListWindow again(columns);
        QCOMPARE(again.width(1), defaultSerial);
        // The operator is cleared so no later test inherits remembered widths.
        LayoutMemory::instance().setOperator(QString());
    }

    void findSearchesBeyondFetchedRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("found");
        // Record 900 sits at row 899. "090" matched against whole values finds nothing, because no
        // 编号 is exactly "090".
        QTest::newRow("part, all columns") << "0900" << -1 << false << false << 0 << 899;
        QTest::newRow("whole value misses a part") << "090" << 0 << true << false << 0 << -1;
        QTest::newRow("whole value") << "0900" << 0 << true << false << 0 << 899;
        // Row 6 holds record 7 (M0). Searching next skips that current row and finds record 14 at
        // row 13, and searching back from 13 returns to 6.
        QTest::newRow("next skips the current row") << "M0" << 1 << true << false << 6 << 13;
        QTest::newRow("previous") << "M0" << 1 << true << true << 13 << 6;
        QTest::newRow("previous from the top finds nothing") << "M0" << 1 << true << true << 0 << -1;
        QTest::newRow("other column does not match") << "0900" << 1 << false << false << 0 << -1;
        // Record 899 is priced 449.5 and sits at row 898. "m6" finds record 6 (M6) at row 5
        // regardless of case.
        QTest::newRow("number as shown") << "449.5" << 3 << true << false << 0 << 898;
        QTest::newRow("letters ignore case") << "m6" << 1 << true << false << 0 << 5;
    }
    void findSearchesBeyondFetchedRows()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(bool, whole);
        QFETCH(bool, backwards);
        QFETCH(int, start);
        QFETCH(int, found);
        ProgramFixture fixture;
        addRecords(1000);
        DataGrid grid;
        listByNumber(grid);
        grid.setCurrentRow(start);
        // find returns whether it found a row, and it leaves the current row where it was when it
        // did not.
        QCOMPARE(grid.find(GridSearch{text, column, whole}, backwards), found >= 0);
        QCOMPARE(grid.currentRow(), found >= 0 ? found : start);
    }

    void jumpToTheLastRowShowsItsValues()
    {
        ProgramFixture fixture;
        addRecords(3000);
        DataGrid grid;
        listByNumber(grid);
        QVERIFY(shownOnScreen(grid));
        // The view's model reports all 3000 rows even though only some are read.
        QCOMPARE(grid.view()->model()->rowCount(), 3000);
        grid.setCurrentRow(2999);
        QCOMPARE(grid.currentRow(), 2999);
        QCOMPARE(grid.currentValue(QStringLiteral("编号")).toString(), QStringLiteral("3000"));
        QCOMPARE(grid.view()->model()->index(2999, 0).data().toString(), QStringLiteral("3000"));
        // Record 2999 is priced 2999 / 2 = 1499.5.
        QCOMPARE(grid.view()->model()->index(2998, 3).data().toString(), QStringLiteral("1499.5"));
        QVERIFY(grid.view()->viewport()->rect().contains(
            grid.view()->visualRect(grid.view()->model()->index(2999, 0)).center()));
        // Only the pages around what was shown are read.
        QVERIFY2(grid.loadedRowCount() <= 3 * 256, qPrintable(QString::number(grid.loadedRowCount())));

        // The same in the other order, and in the middle.
        grid.sortByColumn(0);
        grid.sortByColumn(0);
        grid.setCurrentRow(2999);
        QCOMPARE(grid.currentValue(QStringLiteral("编号")).toString(), QStringLiteral("0001"));
        grid.setCurrentRow(1500);
        QCOMPARE(grid.view()->model()->index(1500, 0).data().toString(), QStringLiteral("1500"));
    }

    void gridKeepsNoStatementOpen()
    {
        // A statement left open between page reads would make SQLite refuse a backup.
        if (ProgramFixture::engine() == Engine::PostgreSQL)
            QSKIP("the server's backup reads a snapshot of its own");
        ProgramFixture fixture;
        addRecords(1000);
        DataGrid grid;
        listByNumber(grid);
        // Row 600 is past the first 256-row page, so reaching it reads another page before the
        // copy is made.
        grid.setCurrentRow(600);
        QCOMPARE(grid.currentValue(QStringLiteral("编号")).toString(), QStringLiteral("0601"));
        const QString copy = QDir(fixture.folder()).filePath(QStringLiteral("copy.db"));
        // vacuum into writes a copy of the whole database to the file given.
        Sql::exec(QStringLiteral("vacuum into ?"), {copy});
        QVERIFY(QFile::exists(copy));
    }

    void findMovesToARowNeverRead()
    {
        ProgramFixture fixture;
        addRecords(3000);
        DataGrid grid;
        listByNumber(grid);
        QVERIFY(shownOnScreen(grid));
        // Row 2899 is reached without reading more than three pages. A backward search for "0002"
        // then lands on row 1.
        QVERIFY(grid.find(GridSearch{QStringLiteral("2900"), 0, true}));
        QCOMPARE(grid.currentRow(), 2899);
        QCOMPARE(grid.view()->model()->index(2899, 0).data().toString(), QStringLiteral("2900"));
        QVERIFY2(grid.loadedRowCount() <= 3 * 256, qPrintable(QString::number(grid.loadedRowCount())));
        QVERIFY(grid.find(GridSearch{QStringLiteral("0002"), 0, true}, true));
        QCOMPARE(grid.currentRow(), 1);
    }

    // Across the boundaries of the pages the grid reads and of the steps a search reports
    // its progress at, in either direction, unsorted and sorted (a sorted list is looked
    // at in the database's order first), by pattern and by plain text.
    void findCrossesPagesAndSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("reports");
        // With no sort, a record's row is its number minus one. For example, from row 250 the next
        // "0261" is row 260, past the first page, and needs no progress report.
        QTest::newRow("next page") << "0261" << 0 << false << false << 250 << 260 << 0;
        QTest::newRow("previous page") << "0250" << 0 << true << false << 261 << 249 << 0;
        // From row 10, "4500" is found at row 4499 after one report. From row 4600 back to "0050"
        // at row 49 also takes one report.
        QTest::newRow("beyond a step") << "4500" << 0 << false << false << 10 << 4499 << 1;
        QTest::newRow("back over a step") << "0050" << 0 << true << false << 4600 << 49 << 1;
        QTest::newRow("a part in any column") << "499" << -1 << false << false << 0 << 498 << 0;
        // Row 4093 holds record 4094 (M6). The next record with i mod 7 = 3 is 4098, at row 4097.
        QTest::newRow("letters of another case") << "m3" << 1 << false << false << 4093 << 4097 << 0;
        // Sorted descending, row r holds record 5000 - r, so 4739 is at row 261, 0100 at row 4900
        // and 5000 at row 0. The reports come from looking in the database's order first.
        QTest::newRow("sorted: next page") << "4739" << 0 << false << true << 250 << 261 << 1;
        QTest::newRow("sorted: beyond a step") << "0100" << 0 << false << true << 0 << 4900 << 1;
        QTest::newRow("sorted: back to the top") << "5000" << 0 << true << true << 4999 << 0 << 2;
        QTest::newRow("sorted: in no row") << "无此内容" << -1 << false << true << 10 << -1 << 1;
    }
    void findCrossesPagesAndSteps()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(bool, backwards);
        QFETCH(bool, descending);
        QFETCH(int, start);
        QFETCH(int, found);
        QFETCH(int, reports);
        ProgramFixture fixture;
        addRecords(5000);
        DataGrid grid;
        listByNumber(grid);
        if (descending) {
            grid.sortByColumn(0);
            grid.sortByColumn(0);
        }
        grid.setCurrentRow(start);
        QList<qint64> looked;
        // A whole-value match is used only with a single column. -1 searches every column by part.
        const bool whole = column >= 0;
        // The callback receives how many rows have been looked at so far; returning true lets the
        // search go on.
        QCOMPARE(grid.find(GridSearch{text, column, whole}, backwards, [&](qint64 rows) {
                     looked << rows;
                     return true;
                 }),
                 found >= 0);
        QCOMPARE(grid.currentRow(), found >= 0 ? found : start);
        if (whole)
            QCOMPARE(grid.currentValue(grid.columns().at(column).field).toString().toLower(), text);
        QCOMPARE(looked.size(), reports);
        for (int i = 0; i < looked.size(); ++i)
            QCOMPARE(looked.at(i), qint64(i + 1) * GridQuery::StepRows);
    }

    // Cancelled at its first report of progress, a search stops there, short of the row it
    // would have found, and leaves the current row.
    void cancelledFindStopsAndKeepsTheCurrentRow()
    {
        ProgramFixture fixture;
        addRecords(3 * GridQuery::StepRows);
        DataGrid grid;
        listByNumber(grid);
        grid.setCurrentRow(5);
        int reports = 0;
        // The callback returns false at its first report, so find gives up and returns false.
        QVERIFY(!grid.find(GridSearch{QString::number(2 * GridQuery::StepRows), 0, true}, false, [&](qint64) {
            ++reports;
            return false;
        }));
        QCOMPARE(reports, 1);
        QCOMPARE(grid.currentRow(), 5);
    }

    // From the find dialog: the progress dialog's cancel button stops the search without a
    // "not found" message, and the grid stays where it was.
    void cancelInTheProgressDialog()
    {
        ProgramFixture fixture;
        addRecords(3 * GridQuery::StepRows);
        DataGrid grid;
        listByNumber(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentRow(7);
        grid.showFindDialog();
        auto *dialog = grid.findChild<GridFindDialog *>();
        // 编号 sorts as text: "9999" is the last row.
        dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("9999"));
        // The progress dialog exists from the start; its cancel button is pressed at the
        // first look the search lets the events have.
        bool pressed = false;
        // The timer is queued before the click and fires the first time the search lets events
        // run, when the progress dialog named TaskProgress::objectName already exists.
        QTimer::singleShot(0, &grid, [&] {
            if (auto *progress = dialog->findChild<QProgressDialog *>(QLatin1String(TaskProgress::objectName))) {
                progress->cancel();
                pressed = true;
            }
        });
        dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
        QVERIFY(pressed);
        QCOMPARE(grid.currentRow(), 7);
        // A cancelled search shows no message.
        QVERIFY(Prompt::Script::shown().isEmpty());
        // Not cancelled, the same search finds the last row.
        dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
        // Without cancelling, the last row, 3 × StepRows - 1, is found.
        QCOMPARE(grid.currentRow(), 3 * GridQuery::StepRows - 1);
    }

    void findTakesItsTextAsPlainCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "A%B" << false << QStringList{"2"};
        QTest::newRow("underscore") << "A_B" << false << QStringList{"3"};
        QTest::newRow("backslash") << "A\\B" << false << QStringList{"5"};
        QTest::newRow("percent alone") << "%" << false << QStringList{"2"};
        // "ab" as a whole value matches only AB, ignoring case. The part "b" is in all five A…B
        // records.
        QTest::newRow("whole value") << "ab" << true << QStringList{"4"};
        QTest::newRow("part") << "b" << false << QStringList{"1", "2", "3", "4", "5"};
    }
    void findTakesItsTextAsPlainCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QStringList, found);
        ProgramFixture fixture;
        addRecord(QStringLiteral("0"), QStringLiteral("Z"), 0);
        addRecord(QStringLiteral("1"), QStringLiteral("AxB"), 0);
        addRecord(QStringLiteral("2"), QStringLiteral("A%B"), 0);
        addRecord(QStringLiteral("3"), QStringLiteral("A_B"), 0);
        addRecord(QStringLiteral("4"), QStringLiteral("AB"), 0);
        addRecord(QStringLiteral("5"), QStringLiteral("A\\B"), 0);
        DataGrid grid;
        listByNumber(grid);
        QStringList numbers;
        // Each find starts after the current row. Row 0 is record 0 (Z), which never matches, and
        // the loop ends when no row is left ahead.
        while (grid.find(GridSearch{text, 1, whole}))
            numbers << grid.currentValue(QStringLiteral("编号")).toString();
        QCOMPARE(numbers, found);
    }

    void findComparesTheShownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("found");
        // The date is searched as DateFormat::text shows it, on record 3 at row 2. Its stored form
        // is not found.
        QTest::newRow("date as shown") << DateFormat::text(QDate(2024, 3, 5)) << 4 << 2;
        QTest::newRow("date as stored is not shown") << "2024-03-05" << 4 << -1;
        // 是 finds the checked record at row 1. 否 skips the current row 0 and finds row 2.
        QTest::newRow("yes") << "是" << 2 << 1;
        QTest::newRow("no") << "否" << 2 << 2;
        // Price 12 shows as "12", so that text finds row 1.
        QTest::newRow("whole number without .0") << "12" << 3 << 1;
    }
    void findComparesTheShownText()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, found);
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("A"), 0, false, QStringLiteral("2023-01-01"));
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 12, true, QStringLiteral("2023-01-01"));
        addRecord(QStringLiteral("3"), QStringLiteral("A"), 3, false, QStringLiteral("2024-03-05"));
        DataGrid grid;
        listByNumber(grid);
        QCOMPARE(grid.find(GridSearch{text, column, true}), found >= 0);
        // When nothing is found, the current row stays at 0, where the load put it.
        QCOMPARE(grid.currentRow(), found >= 0 ? found : 0);
    }

    void findDialogMovesCurrentRowOrSaysNotFound()
    {
        ProgramFixture fixture;
        addRecords(20);
        DataGrid grid;
        listByNumber(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.view()->setFocus();
        // Ctrl+F opens the find dialog as a child of the grid.
        QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
        auto *dialog = grid.findChild<GridFindDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("M3"));
        dialog->findChild<QComboBox *>(QStringLiteral("findColumn"))->setCurrentIndex(2);
        dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
        // The M3 records are 0003 and 0010, at rows 2 and 9.
        QCOMPARE(grid.currentRow(), 2);
        dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
        QCOMPARE(grid.currentRow(), 9);
        QVERIFY(Prompt::Script::shown().isEmpty());
        dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("XYZ"));
        dialog->findChild<QPushButton *>(QStringLiteral("findPrevious"))->click();
        QCOMPARE(grid.currentRow(), 9);
        // Searching for text found in no row leaves the row as it was and shows a single message.
        QCOMPARE(Prompt::Script::messages(), QStringList({"找不到“XYZ”。"}));

        // 查找... is the last action of the view.
        const QList<QAction *> menu = grid.view()->actions();
        QCOMPARE(menu.constLast()->text(), QStringLiteral("查找..."));
    }

    void exportHasEveryRowAsDisplayedAndKeepsCurrentRow()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("1"), QStringLiteral("B"), 12.5, true, QStringLiteral("2024-03-05"));
        addRecord(QStringLiteral("2"), QStringLiteral("A"), 0);
        addRecord(QStringLiteral("3"), QStringLiteral("C"), 2);
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        // Sorted by 型号: A (record 2), B (1), C (3), with row 1 current. The hidden date column is
        // left out of the export.
        grid.sortByColumn(1);
        grid.setCurrentRow(1);
        grid.view()->setColumnHidden(4, true);

        const ExportTable table = grid.exportTable();
        QCOMPARE(table.titles, QStringList({"单据编号", "型号", "已维修领机", "维修价格"}));
        QCOMPARE(table.rows.size(), 3);
        // The YesNo column is exported as 是 or 否, 编号 and 型号 as text, and the price as a double.
        QCOMPARE(table.rows.at(0), QVariantList({"2", "A", "否", 0.0}));
        QCOMPARE(table.rows.at(1), QVariantList({"1", "B", "是", 12.5}));
        QCOMPARE(table.rows.at(1).at(3).typeId(), QMetaType::Double);
        // The footer exports the count and the sum as numbers, 3 and 12.5 + 0 + 2 = 14.5, and the
        // label as text. There is no entry for the hidden column.
        QCOMPARE(table.footer, QVariantList({"", 3.0, "合计维修价格", 14.5}));
        QCOMPARE(grid.currentRow(), 1);

        grid.view()->setColumnHidden(4, false);
        // Once shown again, the date column is exported as a QDate rather than as text.
        QCOMPARE(grid.exportTable().rows.at(1).at(4), QVariant(QDate(2024, 3, 5)));
    }

    void emptyGridExportsTitlesAndFooter()
    {
        ProgramFixture fixture;
        DataGrid grid;
        grid.setColumns(recordColumns());
        grid.setQuery(QStringLiteral("select * from 流水记录"));
        const ExportTable table = grid.exportTable();
        QCOMPARE(table.titles.size(), 5);
        QVERIFY(table.rows.isEmpty());
        // With no rows, the numeric footer entries are 0.0, not blanks.
        QCOMPARE(table.footer, QVariantList({"", 0.0, "合计维修价格", 0.0, ""}));

        // A grid without any footer settings exports an empty footer, even with no statement
        // loaded.
        DataGrid plain;
        plain.setColumns({GridColumn(QStringLiteral("编号"))});
        QCOMPARE(plain.exportTable().titles, QStringList({"编号"}));
        QVERIFY(plain.exportTable().footer.isEmpty());
    }
};

// QTEST_MAIN supplies main for this test class, and the moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
