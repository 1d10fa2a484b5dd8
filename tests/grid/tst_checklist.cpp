/*
 * Tests CheckList, a list loaded from a SQL statement with bound values, which shows typed columns
 * and a tick box in the first column. Each test builds a fresh ProgramFixture, inserts rows into
 * 流水记录 and gives the list its columns. Most tests then load listStatement bound to 0, so only rows
 * with 已检测 = 0 appear. Row numbers given to cell, value, setTicked, isTicked, selectRecord and
 * selectedRow name the statement's rows, while model indexes and selectionModel rows follow the
 * order shown after a title click. A later load drops ticks, changed cells and the selection, but
 * keeps the sort order chosen.
 */
#include "fixture.h"
#include "grid/celldelegate.h"
#include "grid/checklist.h"
#include "base/dateformat.h"
#include "sql/sql.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Every record gets 已检测 = 0, so each one matches listStatement when it is loaded with {0}. The
// four values fill the placeholders in order.
void addRecord(const QString &number, const QString &serial, double price, const QString &shipped)
{
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码, 价格, 客户发货日期, 已检测) "
                                        "values (?, ?, ?, ?, 0)"),
                         {number, serial, price, shipped});
}

// 价格 is a Number column and 客户发货日期 is a Date column, so their cells are shown and sorted by kind.
// 编号 and 客户发货日期 get captions that differ from their field names, so the header tests can tell a
// caption from a field.
QList<GridColumn> pickUpColumns()
{
    return {GridColumn(QStringLiteral("编号")).titled(QStringLiteral("单据编号")),
            GridColumn(QStringLiteral("串码")),
            GridColumn(QStringLiteral("价格"), GridColumn::Number),
            GridColumn(QStringLiteral("客户发货日期"), GridColumn::Date).titled(QStringLiteral("来货日期"))};
}

// The statement orders by 编号. The numbers are zero-padded to the same length, so text order
// matches numeric order, and 0000000000 sorts before 0000000001.
const QString listStatement = QStringLiteral("select * from 流水记录 where 已检测 = ? order by 编号");

// program is declared before list, so the database exists before the constructor body inserts and
// loads. Members are destroyed in reverse order, so list goes before the database.
struct Fixture {
    ProgramFixture program;
    CheckList list;
    Fixture()
    {
        // The prices 12.5, 0 and 30 check how a fraction and a zero are shown, and give the number
        // column an order that differs from text order.
        addRecord(QStringLiteral("0000000001"), QStringLiteral("A1"), 12.5, QStringLiteral("2024-03-05"));
        addRecord(QStringLiteral("0000000002"), QStringLiteral("B2"), 0, QStringLiteral("2024-04-01"));
        addRecord(QStringLiteral("0000000003"), QStringLiteral("C3"), 30, QStringLiteral("2024-05-09"));
        list.setColumns(pickUpColumns());
        list.load(listStatement, {0});
    }
};

// The list's 串码 column as shown, top to bottom.
QStringList shownSerials(const CheckList &list)
{
    QStringList serials;
    // Reads through the model's indexes, so the list comes out in the order shown after sorting.
    // list.cell would follow the statement's order instead.
    for (int row = 0; row < list.model()->rowCount(); ++row)
        serials << list.model()->index(row, 1).data().toString();
    return serials;
}

void clickTitle(CheckList &list, int column)
{
    QHeaderView *header = list.horizontalHeader();
    // sectionViewportPosition accounts for horizontal scrolling, so the point is the centre of the
    // section in the header viewport's coordinates, which is where mouseClick expects it.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

class TestCheckList : public QObject {
    Q_OBJECT
private slots:
    void loadShowsCaptionAndCellsAsDisplayed()
    {
        Fixture f;
        QCOMPARE(f.list.rowCount(), 3);
        QCOMPARE(f.list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单据编号"));
        QCOMPARE(f.list.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("来货日期"));
        QCOMPARE(f.list.cell(0, 0), QStringLiteral("0000000001"));
        QCOMPARE(f.list.cell(0, 2), QStringLiteral("12.5"));
        QCOMPARE(f.list.cell(1, 2), QStringLiteral("0"));
        // The expected date text comes from DateFormat::text, so the check holds whatever date
        // format that function uses.
        QCOMPARE(f.list.cell(2, 3), DateFormat::text(QDate(2024, 5, 9)));
        QCOMPARE(f.list.model()->index(2, 1).data().toString(), QStringLiteral("C3"));
        // Only the first column carries a check state, and each row starts unticked after a load.
        QCOMPARE(f.list.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(f.list.showGrid());
        QCOMPARE(f.list.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // A cut text widens its column when the list has room; the last column takes the rest.
    void columnsGrowToShowTheirTexts()
    {
        ProgramFixture program;
        // This fault text is far wider than the 40 pixels asked for below, so it only fits if the
        // list widens the column on load.
        const QString fault = QStringLiteral("开机无显示，进水后主板腐蚀");
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 故障现象, 处理意见) values (?, ?, ?)"),
                             {QStringLiteral("0000000001"), fault, QStringLiteral("换主板")});
        CheckList list;
        // 故障现象 and 处理意见 are sized smaller than their texts. 电话 is the last column and is never
        // filled, so any width it gets is room left over.
        list.setColumns({GridColumn(QStringLiteral("编号")).sized(100), GridColumn(QStringLiteral("故障现象")).sized(40),
                         GridColumn(QStringLiteral("处理意见")).sized(30), GridColumn(QStringLiteral("电话")).sized(60)});
        list.resize(900, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.load(QStringLiteral("select * from 流水记录"));
        const auto shown = [&list](int column, const QString &text) {
            // A text counts as shown when the column is strictly wider than its advance in the
            // list's own font.
            return list.columnWidth(column) > list.fontMetrics().horizontalAdvance(text);
        };
        QVERIFY(shown(1, fault));
        // At load, 处理意见 held only 换主板, so the column is still too narrow for the longer text.
        // setCell must widen it.
        QVERIFY(!shown(2, QStringLiteral("换主板并更换屏幕总成")));
        list.setCell(0, 2, QStringLiteral("换主板并更换屏幕总成"));
        QVERIFY(shown(2, QStringLiteral("换主板并更换屏幕总成")));
        const QHeaderView *header = list.horizontalHeader();
        // The last column's right edge equals the viewport width, so that column has taken all the
        // remaining room.
        QCOMPARE(header->sectionPosition(3) + header->sectionSize(3), list.viewport()->width());
    }

    void valuesOfFieldsNotShown()
    {
        // value reads fields of the loaded record even when no column shows them. 电话 was never
        // inserted, so it is null. An unknown field and row 3, one past the last row, both give an
        // invalid QVariant.
        Fixture f;
        QCOMPARE(f.list.value(1, QStringLiteral("编号")).toString(), QStringLiteral("0000000002"));
        QCOMPARE(f.list.value(0, QStringLiteral("已检测")).toInt(), 0);
        // value gives the stored text, not the date as the Date column shows it.
        QCOMPARE(f.list.value(0, QStringLiteral("客户发货日期")).toString(), QStringLiteral("2024-03-05"));
        QVERIFY(f.list.value(0, QStringLiteral("电话")).isNull());
        QVERIFY(!f.list.value(0, QStringLiteral("没有的列")).isValid());
        QVERIFY(!f.list.value(3, QStringLiteral("编号")).isValid());
    }

    void tickAllNoneAndSingleRows()
    {
        Fixture f;
        QVERIFY(f.list.tickedRows().isEmpty());
        f.list.tickAll();
        QCOMPARE(f.list.tickedRows(), QList<int>({0, 1, 2}));
        f.list.tickNone();
        QVERIFY(f.list.tickedRows().isEmpty());
        // Ticking through the list itself, as a click on the check box does.
        QVERIFY(f.list.model()->setData(f.list.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        f.list.setTicked(0, true);
        QCOMPARE(f.list.tickedRows(), QList<int>({0, 2}));
        QVERIFY(f.list.model()->flags(f.list.model()->index(0, 0)) & Qt::ItemIsUserCheckable);
        // Only column 0 is user-checkable; the other cells only show data.
        QVERIFY(!(f.list.model()->flags(f.list.model()->index(0, 1)) & Qt::ItemIsUserCheckable));
    }

    void setCellLastsUntilReloadWhichDropsTicksAndChanges()
    {
        Fixture f;
        // setCell changes only the text shown. value still reads the stored price, 0.0, and
        // tickAll and tickNone leave both the changed cell and the selection alone.
        f.list.setCell(1, 2, QStringLiteral("88"));
        f.list.setTicked(1, true);
        f.list.selectRow(1);
        QCOMPARE(f.list.cell(1, 2), QStringLiteral("88"));
        QCOMPARE(f.list.model()->index(1, 2).data().toString(), QStringLiteral("88"));
        QCOMPARE(f.list.value(1, QStringLiteral("价格")).toDouble(), 0.0);
        f.list.tickAll();
        f.list.tickNone();
        QCOMPARE(f.list.cell(1, 2), QStringLiteral("88"));
        QCOMPARE(f.list.selectedRow(), 1);

        // Reloading restores the stored text, clears every tick and leaves no row selected.
        f.list.load(listStatement, {0});
        QCOMPARE(f.list.cell(1, 2), QStringLiteral("0"));
        QVERIFY(f.list.tickedRows().isEmpty());
        QCOMPARE(f.list.selectedRow(), -1);
    }

    void reloadShowsTheNewStatementsRows()
    {
        Fixture f;
        f.list.tickAll();
        // Marking record 0000000002 as checked removes it from the statement's result. After the
        // reload C3 moves up to row 1, and the ticks given before are gone.
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 已检测 = 1 where 编号 = ?"),
                             {QStringLiteral("0000000002")});
        f.list.load(listStatement, {0});
        QCOMPARE(f.list.rowCount(), 2);
        QCOMPARE(f.list.cell(1, 1), QStringLiteral("C3"));
        QVERIFY(f.list.tickedRows().isEmpty());
        // A failing statement throws SqlError and still leaves the list empty, not showing the old
        // rows.
        QVERIFY_THROWS_EXCEPTION(SqlError, f.list.load(QStringLiteral("select * from 没有的表")));
        QCOMPARE(f.list.rowCount(), 0);
    }

    void selectedRowAndDoubleClick()
    {
        Fixture f;
        f.list.resize(600, 300);
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QSignalSpy doubleClicks(&f.list, &CheckList::rowActivated);
        QCOMPARE(f.list.selectedRow(), -1);
        // The double click lands in empty space below the three rows, so rowActivated carries -1.
        // The single click on row 2 only selects, and the second double click activates row 1.
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(5, 250));
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {},
                          f.list.visualRect(f.list.model()->index(2, 1)).center());
        QCOMPARE(f.list.selectedRow(), 2);
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {},
                           f.list.visualRect(f.list.model()->index(1, 2)).center());
        QCOMPARE(doubleClicks.size(), 2);
        QCOMPARE(doubleClicks.at(0).at(0).toInt(), -1);
        QCOMPARE(doubleClicks.at(1).at(0).toInt(), 1);
        // Clicks and double clicks select rows but never tick them.
        QVERIFY(f.list.tickedRows().isEmpty());
    }

    void enterActivatesTheSelectedRow()
    {
        Fixture f;
        QSignalSpy activated(&f.list, &CheckList::rowActivated);
        // Return with nothing selected activates -1. Keypad Enter activates the selected row 2.
        // Down moves the selection without activating, so the spy records two signals.
        QTest::keyClick(&f.list, Qt::Key_Return);
        f.list.selectRow(2);
        QTest::keyClick(&f.list, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(&f.list, Qt::Key_Down);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.at(0).at(0).toInt(), -1);
        QCOMPARE(activated.at(1).at(0).toInt(), 2);
        QVERIFY(f.list.tickedRows().isEmpty());
    }

    void menuKeysAskForThePopUpAtTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeysAskForThePopUpAtTheCurrentRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.list.resize(600, 300);
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // With CustomContextMenu the widget emits customContextMenuRequested instead of showing a
        // menu, so the spy can read the point it gives.
        f.list.setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy requests(&f.list, &QWidget::customContextMenuRequested);
        f.list.selectRow(1);
        QTest::keyClick(&f.list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(requests.size(), 1);
        const QPoint at = requests.at(0).at(0).toPoint();
        // indexAt reads the point in viewport coordinates, and the point lands on the selected row
        // 1.
        QCOMPARE(f.list.indexAt(at).row(), 1);
        // F10 without Shift asks for no menu, so the count stays at one.
        QTest::keyClick(&f.list, Qt::Key_F10);
        QCOMPARE(requests.size(), 1);
    }

    void titleClickSortsByTheStoredValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");  // 串码 as shown
        QTest::newRow("text") << 1 << QStringList({"A1", "B2", "C3", "D4"});
        // The stored prices are B2 0, D4 4, A1 12.5 and C3 30. Sorted as text, "0", "12.5", "30"
        // and "4" would give B2, A1, C3, D4 instead.
        QTest::newRow("number, not its text") << 2 << QStringList({"B2", "D4", "A1", "C3"});
        // The stored dates run A1 March, B2 April, C3 May, D4 November, so sorting by date gives
        // this order.
        QTest::newRow("date, not its text") << 3 << QStringList({"A1", "B2", "C3", "D4"});
    }
    void titleClickSortsByTheStoredValue()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        Fixture f;
        // Number 0000000000 puts D4 first in the statement's order, so any title click has to move
        // it.
        addRecord(QStringLiteral("0000000000"), QStringLiteral("D4"), 4, QStringLiteral("2024-11-01"));
        f.list.load(listStatement, {0});
        f.list.resize(600, 300);
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QCOMPARE(shownSerials(f.list), QStringList({"D4", "A1", "B2", "C3"}));  // the statement's order

        clickTitle(f.list, column);
        QCOMPARE(shownSerials(f.list), ascending);
        QCOMPARE(f.list.horizontalHeader()->sortIndicatorSection(), column);
        clickTitle(f.list, column);
        // A second click on the same title reverses the order.
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(shownSerials(f.list), ascending);
        // A row number still names the statement's row.
        QCOMPARE(f.list.cell(0, 1), QStringLiteral("D4"));
        QCOMPARE(f.list.value(1, QStringLiteral("串码")).toString(), QStringLiteral("A1"));
    }

    void ticksAndChangedCellsStayWithTheirRecordsWhenSorted()
    {
        Fixture f;
        f.list.resize(600, 300);
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        // setTicked emits tickedCountChanged with the new count. setCell emits nothing, which is
        // why only one signal is recorded.
        QSignalSpy counts(&f.list, &CheckList::tickedCountChanged);
        f.list.setTicked(0, true);  // A1
        f.list.setCell(1, 1, QStringLiteral("Z9"));  // B2's serial changed in memory
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.constLast().at(0).toInt(), 1);

        clickTitle(f.list, 1);
        // The first click sorts ascending and the second descending. B2's changed text Z9 takes
        // its place in the order.
        clickTitle(f.list, 1);  // 串码 descending: Z9 (B2), C3, A1
        QCOMPARE(shownSerials(f.list), QStringList({"Z9", "C3", "A1"}));
        QCOMPARE(f.list.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(f.list.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(f.list.tickedRows(), QList<int>({0}));

        // A tick given on the sorted list goes to the record shown there.
        const QRect box = f.list.visualRect(f.list.model()->index(1, 0));
        // Eight pixels in from the left edge of the first cell is where the check box sits. The
        // click on shown row 1 ticks C3, statement row 2.
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
        QVERIFY(f.list.isTicked(2));  // C3
        // tickedRows gives statement rows in the order shown: C3, row 2, is drawn above A1, row 0.
        QCOMPARE(f.list.tickedRows(), QList<int>({2, 0}));  // top to bottom as shown
        QCOMPARE(f.list.tickedCount(), 2);
        QCOMPARE(counts.constLast().at(0).toInt(), 2);
        QCOMPARE(f.list.cell(1, 1), QStringLiteral("Z9"));
        // A click on shown row 1 selects C3, so selectedRow reports statement row 2.
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.list.visualRect(f.list.model()->index(1, 2)).center());
        QCOMPARE(f.list.selectedRow(), 2);

        // selectRecord takes a statement row. A1 is drawn at shown row 2, which the selection
        // model reports.
        f.list.selectRecord(0);
        QCOMPARE(f.list.selectedRow(), 0);
        QCOMPARE(f.list.selectionModel()->selectedRows().constFirst().row(), 2);

        // A load keeps the order chosen and drops the ticks.
        f.list.load(listStatement, {0});
        // The descending 串码 order survives the load, and B2 shows its stored serial again. The
        // count signal reports 0 because the ticks are dropped.
        QCOMPARE(shownSerials(f.list), QStringList({"C3", "B2", "A1"}));
        QCOMPARE(f.list.tickedCount(), 0);
        QCOMPARE(counts.constLast().at(0).toInt(), 0);
    }
    void aFifteenDigitSerialShowsInFullAndACutCellHasATooltip()
    {
        ProgramFixture fixture;
        addRecord(QStringLiteral("0000000001"), QStringLiteral("861234567890123"), 1, QStringLiteral("2024-03-05"));
        CheckList list;
        list.setColumns(pickUpColumns());
        list.load(listStatement, {0});
        list.resize(700, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The list draws its cells through a CellDelegate. cutText gives an empty string when the
        // text fits, or the whole text when the cell cuts it.
        auto *cells = qobject_cast<CellDelegate *>(list.itemDelegate());
        QVERIFY(cells);
        // Builds the style option the view would pass for the cell at row 0, with its current
        // rectangle, so cutText measures against the real width.
        const auto cut = [&](int column) {
            QStyleOptionViewItem option;
            option.initFrom(list.viewport());
            option.widget = &list;
            const QModelIndex index = list.model()->index(0, column);
            option.rect = list.visualRect(index);
            return cells->cutText(option, index);
        };
        // The 15-digit serial fits in full at load. Once the section is narrowed to 30 pixels,
        // cutText returns the whole serial.
        QVERIFY(list.columnWidth(1) >= 80);
        QCOMPARE(cut(1), QString());
        list.horizontalHeader()->resizeSection(1, 30);
        QCOMPARE(cut(1), QStringLiteral("861234567890123"));
    }
};

// QTEST_MAIN supplies a main that creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCheckList)
#include "tst_checklist.moc"
