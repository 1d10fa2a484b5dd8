/*
 * These tests drive the service intake window Tjieji and its IntakeGrid the way a clerk would:
 * fill the customer and phone boxes and grid cells, click save, then check Prompt::Script messages
 * and the rows in 流水记录. They also exercise RecordNumber::after, RecordValues::distinct, grid key
 * handling, and closing the window from inside the main MDI window. Each window test builds its
 * ProgramFixture before IntakeWindow, because the window reads the next record number when it is
 * created. saveContinuesBothSequences stores a record first and the new window already shows
 * 0000000010.
 */
#include "core/session.h"
#include "fixture.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/intakegrid.h"
#include "records/store/intakestore.h"
#include "records/store/recordvalues.h"
#include "records/jiejifrm.h"
#include "records/store/recordnumber.h"
#include "shell/mainfrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>

namespace {

// Sets the session user to "0007" before the window is shown, and saves are expected to store that
// code in 接机经手人. Children are found by object name, so renaming a widget makes these accessors
// return null.
struct IntakeWindow {
    Tjieji window;
    IntakeWindow()
    {
        Session::set(QStringLiteral("0007"), QString());
        window.show();
    }
    IntakeGrid *grid() { return window.findChild<IntakeGrid *>(QStringLiteral("AdvStringGrid1")); }
    QComboBox *customer() { return window.findChild<QComboBox *>(QStringLiteral("ComboBox1")); }
    QComboBox *phone() { return window.findChild<QComboBox *>(QStringLiteral("ComboBox2")); }
    QString nextNumber() { return window.findChild<QLabel *>(QStringLiteral("Label21"))->text(); }
    // The default customer name contains a single quote, so every save that uses the default also
    // passes a quote through to the database.
    void fillHeader(const QString &name = QStringLiteral("华强'店"), const QString &tel = QStringLiteral("13800000000"))
    {
        customer()->setEditText(name);
        phone()->setEditText(tel);
    }
    // model, serial, colour, accessories, price, fault, opinion, request, remark
    void fillRow(int row, const QStringList &cells)
    {
        // Grid cells are addressed with 1-based rows that match the row labels in column 0; the
        // label of row 4 is "4". currentRow() and setCurrentCell(), used elsewhere, count rows
        // from 0. The cells fill columns 1 onward.
        for (int column = 1; column <= cells.size(); ++column)
            grid()->setCell(row, column, cells.at(column - 1));
    }
    void save() { window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); }
};

// Fills all nine entry columns. The serial is derived from the model, so rows with different
// models never share a serial. The price stays empty unless given, and an empty price is stored as
// 0.
QStringList phoneRow(const QString &model, const QString &price = QString())
{
    return {model, QStringLiteral("IMEI-") + model, QStringLiteral("黑"), QStringLiteral("电池"), price,
            QStringLiteral("不开机"), QStringLiteral("维修"), QStringLiteral("尽快"), QStringLiteral("备注")};
}

int storedRows() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

void storeRecord(const QString &record, const QString &batch)
{
    // The values are passed as bound parameters, so the number texts reach 编号 and 编号1 unchanged.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 编号1) values (?, ?)"), {record, batch});
}

} // namespace

class TestIntake : public QObject {
    Q_OBJECT
private slots:
    // The expected results show the rules: an empty or blank maximum gives the first number; the
    // value is increased by one and padded to ten digits; only the first ten characters are read.
    // So "0000000041xyz" gives 0000000042, and 0999999999 gives 1000000000.
    void numberAfter_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << "" << "0000000001";
        QTest::newRow("single blank") << " " << "0000000001";
        QTest::newRow("nine") << "0000000009" << "0000000010";
        QTest::newRow("ten digits without a zero in front") << "0999999999" << "1000000000";
        QTest::newRow("first ten characters") << "0000000041xyz" << "0000000042";
    }
    void numberAfter()
    {
        QFETCH(QString, maximum);
        QFETCH(QString, next);
        QCOMPARE(RecordNumber::after(maximum), next);
    }

    // Letters are refused. So is 2147483647, the largest 32-bit signed value, whose successor
    // would not fit, and so is 9999999999.
    void numberAfterRefusesWhatIsNoNumber_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::newRow("letters") << "ABCDEFGHIJ";
        QTest::newRow("above 32 bits") << "2147483647";
        QTest::newRow("far above") << "9999999999";
    }
    void numberAfterRefusesWhatIsNoNumber()
    {
        QFETCH(QString, maximum);
        QVERIFY_THROWS_EXCEPTION(Refusal, RecordNumber::after(maximum));
    }

    // Rows 1, 5 and 40 are filled, with gaps between them. They must be numbered 0000000001 to
    // 0000000003 in grid order, share batch 0000000001, and keep 已检测 and 退货 at 0.
    void firstSaveNumbersRowsInGridOrder()
    {
        ProgramFixture fixture;
        IntakeWindow intake;
        QCOMPARE(intake.nextNumber(), QStringLiteral("0000000001"));
        intake.fillHeader();
        intake.fillRow(1, phoneRow("A1"));
        intake.fillRow(2, {"", "only a serial"});  // refused below: not complete
        // Emptying the serial again leaves row 2 with no entries at all, so the save skips it
        // instead of refusing it.
        intake.grid()->setCell(2, 2, QString());
        intake.fillRow(5, phoneRow("A5", "12.5"));
        intake.fillRow(40, phoneRow("A40"));
        intake.save();
        QCOMPARE(Prompt::Script::messages(), QStringList({"售后接机信息录入成功！"}));
        QSqlQuery rows = Sql::exec(QStringLiteral("select 编号, 编号1, 型号, 价格, 接机经手人, 顾客名称, 已检测, 退货 from 流水记录 order by 编号"));
        const QStringList models = {"A1", "A5", "A40"};
        const QList<double> prices = {0, 12.5, 0};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toString(), QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')));
            QCOMPARE(rows.value(1).toString(), QStringLiteral("0000000001"));
            QCOMPARE(rows.value(2).toString(), models[i]);
            QCOMPARE(rows.value(3).toDouble(), prices[i]);
            QCOMPARE(rows.value(4).toString(), QStringLiteral("0007"));
            QCOMPARE(rows.value(5).toString(), QStringLiteral("华强'店"));
            QCOMPARE(rows.value(6).toInt() + rows.value(7).toInt(), 0);
        }
        QVERIFY(!rows.next());
        // The window is empty again, with the next number shown and the dates kept.
        QCOMPARE(intake.nextNumber(), QStringLiteral("0000000004"));
        QVERIFY(intake.customer()->currentText().isEmpty());
        QVERIFY(intake.grid()->cell(1, 1).isEmpty());
        // Clearing the grid after a save keeps the row labels; row 1000 still shows "1000".
        QCOMPARE(intake.grid()->cell(1000, 0), QStringLiteral("1000"));
    }

    void saveContinuesBothSequences()
    {
        ProgramFixture fixture;
        storeRecord(QStringLiteral("0000000009"), QStringLiteral("0000000003"));
        IntakeWindow intake;
        QCOMPARE(intake.nextNumber(), QStringLiteral("0000000010"));
        intake.fillHeader();
        intake.fillRow(1, phoneRow("X"));
        intake.fillRow(2, phoneRow("Y"));
        intake.save();
        // `型号 is not null` leaves out the pre-inserted record, whose model was never set. The two
        // new rows continue from 9 and 3 as numbers 10 and 11 in batch 4.
        QSqlQuery rows = Sql::exec(QStringLiteral("select 编号, 编号1 from 流水记录 where 型号 is not null order by 编号"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("0000000010"));
        QCOMPARE(rows.value(1).toString(), QStringLiteral("0000000004"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("0000000011"));
        QCOMPARE(rows.value(1).toString(), QStringLiteral("0000000004"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("row");             // the row that gets `cells`
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");       // object name, or "row:<n>"
        const QStringList full = phoneRow("M");
        QTest::newRow("no customer") << "" << "1" << 1 << full << "顾客名称不能为空!" << "ComboBox1";
        QTest::newRow("no phone") << "店" << "" << 1 << full << "联系电话不能为空!" << "ComboBox2";
        // A row with 型号 and 配件 but no 客户要求 is refused, while emptyBoxesAreEmptyTexts saves a row
        // with just those three. A row holding only a serial, or only a fault, is refused too.
        QTest::newRow("model and accessories without request")
            << "店" << "1" << 3 << QStringList({"M", "", "", "电池"}) << "请将表格填写完整！" << "row:3";
        QTest::newRow("only a serial") << "店" << "1" << 7 << QStringList({"", "123"}) << "请将表格填写完整！" << "row:7";
        // Row 900 shows the completeness check covers rows far below the visible ones, and that
        // the refused row becomes current.
        QTest::newRow("only a fault, far down")
            << "店" << "1" << 900 << QStringList({"", "", "", "", "", "碎屏"}) << "请将表格填写完整！" << "row:900";
        // With row 0 nothing is typed into the grid, and no focus check is made.
        QTest::newRow("empty grid") << "店" << "1" << 0 << QStringList() << "对不起！空表不能保存！" << "";
    }
    void refusals()
    {
        QFETCH(QString, customer);
        QFETCH(QString, phone);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ProgramFixture fixture;
        IntakeWindow intake;
        QVERIFY(QTest::qWaitForWindowActive(&intake.window));
        intake.fillHeader(customer, phone);
        if (row > 0)
            intake.fillRow(row, cells);
        intake.save();
        // Exactly one message is expected. The header checks come before the grid checks, so a
        // missing customer is reported even though the row is complete.
        QCOMPARE(Prompt::Script::messages(), QStringList({message}));
        QCOMPARE(storedRows(), 0);
        if (focus.startsWith(QLatin1String("row:")))
            QCOMPARE(intake.grid()->currentRow() + 1, focus.mid(4).toInt());
        else if (!focus.isEmpty())
            QVERIFY(intake.window.findChild<QWidget *>(focus)->hasFocus());
        // A refusal must leave the typed cells in place so the clerk can correct them.
        if (row > 0)
            QCOMPARE(intake.grid()->cell(row, 1), cells.value(0));  // entries stay as typed
    }

    // Boxes left empty are stored as empty texts, never null: a search of the column that
    // is cleared again lists the phone.
    void emptyBoxesAreEmptyTexts()
    {
        ProgramFixture fixture;
        IntakeWindow intake;
        intake.fillHeader();
        // Only 型号, 配件 and 客户要求 (columns 1, 4 and 8) are filled, and that is enough for the save to
        // go through.
        intake.grid()->setCell(1, 1, QStringLiteral("X1"));
        intake.grid()->setCell(1, 4, QStringLiteral("裸机"));
        intake.grid()->setCell(1, 8, QStringLiteral("尽快"));
        intake.save();
        QCOMPARE(storedRows(), 1);
        for (const char *column : {"串码", "颜色", "故障现象", "处理意见", "接机备注"})
            QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where %1 = ''")
                                                .arg(QString::fromUtf8(column)))
                         .toInt(),
                     1);
    }

    void dataOnlyBelowRowTwelveIsSaved()
    {
        ProgramFixture fixture;
        IntakeWindow intake;
        // The header boxes hold only blanks and still pass. The single row at 13 must be stored.
        intake.fillHeader(QStringLiteral("   "), QStringLiteral(" "));  // blanks count as filled
        intake.fillRow(13, phoneRow("Z13"));
        // Row index 12 is grid row 13 and column 9 is its last entry column, standing for the last
        // cell edited before saving.
        intake.grid()->setCurrentCell(12, 9);
        intake.save();
        QCOMPARE(Prompt::Script::messages(), QStringList({"售后接机信息录入成功！"}));
        QCOMPARE(storedRows(), 1);
        // The next bill starts at the first row's 型号, not in the last cell edited.
        QCOMPARE(intake.grid()->currentRow(), 0);
        QCOMPARE(intake.grid()->currentColumn(), 1);
    }

    // Row 3's price "abc" makes the whole save fail, so rows 1 and 2 are not stored either. The
    // message must name 第3行, and the next number stays 0000000001.
    void badPriceRollsBackTheWholeSave()
    {
        ProgramFixture fixture;
        IntakeWindow intake;
        intake.fillHeader();
        intake.fillRow(1, phoneRow("P1"));
        intake.fillRow(2, phoneRow("P2", "5"));
        intake.fillRow(3, phoneRow("P3", "abc"));
        intake.save();
        QCOMPARE(storedRows(), 0);
        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("第3行")), qPrintable(messages.first()));
        QCOMPARE(intake.grid()->cell(3, 5), QStringLiteral("abc"));
        // The blank price in row 1 now shows "0", so the save wrote 0 into empty price cells
        // before it failed. The other entries and the customer stay as typed.
        QCOMPARE(intake.grid()->cell(1, 5), QStringLiteral("0"));
        QCOMPARE(intake.grid()->cell(2, 1), QStringLiteral("P2"));
        QCOMPARE(intake.customer()->currentText(), QStringLiteral("华强'店"));
        QCOMPARE(intake.nextNumber(), QStringLiteral("0000000001"));
        // Corrected, the same entries save.
        intake.grid()->setCell(3, 5, QStringLiteral("30"));
        intake.save();
        QCOMPARE(storedRows(), 3);
    }

    void quotesRoundTripInEveryField()
    {
        ProgramFixture fixture;
        IntakeWindow intake;
        intake.fillHeader(QStringLiteral("O'Neil"), QStringLiteral("1'2"));
        QStringList cells;
        // Column 5 is the price, so it gets "1", which must read as a number; every other column
        // gets a text containing a quote.
        for (int column = 1; column <= 9; ++column)
            cells << (column == 5 ? QStringLiteral("1") : QStringLiteral("it's %1").arg(column));
        intake.fillRow(1, cells);
        intake.save();
        QSqlQuery row = Sql::exec(QStringLiteral("select 型号, 串码, 颜色, 配件, 故障现象, 处理意见, 客户要求, 接机备注, 顾客名称, 电话 from 流水记录"));
        QVERIFY(row.next());
        // The selected columns skip the price, so the query's values 0 to 7 match grid columns 1
        // to 4 and 6 to 9. Values 8 and 9 are the header's name and phone.
        const QList<int> columns = {1, 2, 3, 4, 6, 7, 8, 9};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(row.value(i).toString(), QStringLiteral("it's %1").arg(columns[i]));
        QCOMPARE(row.value(8).toString(), QStringLiteral("O'Neil"));
        QCOMPARE(row.value(9).toString(), QStringLiteral("1'2"));
    }

    void choosingACustomerFillsTheLatestPhone()
    {
        ProgramFixture fixture;
        // 甲店 appears twice with different phones, and its 2024-03-01 row is the latest.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 顾客名称, 电话, 接机日期) values "
                                            "('1', '甲店', '111', '2024-01-01'), ('2', '甲店', '222', '2024-03-01'), "
                                            "('3', '乙店', '333', '2024-05-01')"));
        IntakeWindow intake;
        intake.customer()->showPopup();
        // Opening the popup must list each customer name once: two names from three rows.
        QCOMPARE(intake.customer()->count(), 2);
        intake.customer()->hidePopup();
        emit intake.customer()->textActivated(QStringLiteral("甲店"));
        // Activating 甲店 must fill in the phone from its row with the latest 接机日期, which is 222.
        QCOMPARE(intake.phone()->currentText(), QStringLiteral("222"));
    }

    void enterMovesAlongTheRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The expected cell is given as (column, row) with a 1-based row. Column 9 wraps to column
        // 1 of the next row. On the last row, 1000, it goes to column 1 of the same row.
        QTest::addColumn<QPoint>("next");  // (column, row)
        QTest::newRow("column 1") << 1 << 1 << QPoint(2, 1);
        QTest::newRow("column 8") << 5 << 8 << QPoint(9, 5);
        QTest::newRow("column 9") << 5 << 9 << QPoint(1, 6);
        QTest::newRow("last row, column 9") << 1000 << 9 << QPoint(1, 1000);
    }
    void enterMovesAlongTheRow()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QPoint, next);
        ProgramFixture fixture;
        IntakeWindow intake;
        // setCurrentCell takes a 0-based row, hence row - 1.
        intake.grid()->setCurrentCell(row - 1, column);
        QTest::keyClick(intake.grid(), Qt::Key_Return);
        QCOMPARE(QPoint(intake.grid()->currentColumn(), intake.grid()->currentRow() + 1), next);
    }

    // The row numbers are fixed: neither a click nor the arrow keys make them current, so
    // Enter afterwards still moves from an entry column to the next.
    void rowNumbersNeverBecomeCurrent_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click on a row number") << true;
        QTest::newRow("Home key") << false;
    }
    void rowNumbersNeverBecomeCurrent()
    {
        QFETCH(bool, click);
        ProgramFixture fixture;
        IntakeWindow intake;
        QVERIFY(QTest::qWaitForWindowActive(&intake.window));
        IntakeGrid *grid = intake.grid();
        grid->setFocus();
        grid->setCurrentCell(2, 1);
        if (click)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(5, 0)).center());
        else
            QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->currentColumn(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentColumn(), 2);
    }

    // The last row number, 1000, is shown whole, also in a larger font.
    void rowNumbersShowFourDigits_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("the program's size") << 10;
        QTest::newRow("a larger font") << 16;
    }
    void rowNumbersShowFourDigits()
    {
        QFETCH(int, pointSize);
        IntakeGrid grid;
        QFont font = grid.font();
        font.setPointSize(pointSize);
        grid.setFont(font);
        // The margin is the style's focus frame margin plus one, allowed on each side of the text.
        // Column 0 must fit the label "1000" plus both margins at either font size.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        // The last row's label must read "1000" in full.
        QCOMPARE(grid.item(IntakeGrid::Rows - 1, 0)->text(), QStringLiteral("1000"));
        QVERIFY(grid.columnWidth(0) >= QFontMetrics(font).horizontalAdvance(QStringLiteral("1000")) + 2 * margin);
    }

    // Without an open editor, Delete and Backspace empty the current cell, so that a row
    // typed by mistake can be cleared before saving.
    void deleteEmptiesTheCurrentCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void deleteEmptiesTheCurrentCell()
    {
        QFETCH(int, key);
        ProgramFixture fixture;
        IntakeWindow intake;
        QVERIFY(QTest::qWaitForWindowActive(&intake.window));
        IntakeGrid *grid = intake.grid();
        // grid setCurrentCell(3, 1) below selects row 4, column 1. Only that cell may be emptied:
        // the serial next to it and the row label stay.
        intake.fillRow(4, phoneRow("D4"));
        grid->setFocus();
        grid->setCurrentCell(3, 1);
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(grid->cell(4, 1), QString());
        QCOMPARE(grid->cell(4, 2), QStringLiteral("IMEI-D4"));
        QCOMPARE(grid->cell(4, 0), QStringLiteral("4"));
        // Focus still on the grid itself shows the key acted on the cell directly, without opening
        // an editor.
        QCOMPARE(QApplication::focusWidget(), grid);  // no editor was opened
    }

    void enterInAnOpenEditorMovesOneColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("drop-down column") << 1;
        QTest::newRow("plain text column") << 2;
        QTest::newRow("last column") << 9;
    }
    void enterInAnOpenEditorMovesOneColumn()
    {
        QFETCH(int, column);
        ProgramFixture fixture;
        IntakeWindow intake;
        QVERIFY(QTest::qWaitForWindowActive(&intake.window));
        IntakeGrid *grid = intake.grid();
        grid->setFocus();
        grid->setCurrentCell(4, column);
        // The typed 'x' becomes the start of the editor's text, so after the '9' the cell must
        // read "x9".
        QTest::keyClick(grid, 'x');  // typing opens the cell's editor
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_9);
        QTest::keyClick(editor, Qt::Key_Return);
        // Focus may come back to the grid or to its viewport, and not necessarily at once, so the
        // check is retried.
        QTRY_VERIFY(QApplication::focusWidget() == grid || QApplication::focusWidget() == grid->viewport());
        // The expected cell comes from IntakeGrid::nextCell, as a (column, row) point with a
        // 1-based row. So Enter in an open editor must move just like Enter without one.
        const QPoint next = IntakeGrid::nextCell(5, column);
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow() + 1), next);
        QCOMPARE(grid->cell(5, column), QStringLiteral("x9"));
    }

    void dropDownsOfferStoredValues()
    {
        ProgramFixture fixture;
        // The rows hold a repeated value, an empty text, a null, a quoted text and a single blank.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 颜色) values ('1', '红'), ('2', '白'), ('3', '红'),"
                                            " ('4', ''), ('5', null), ('6', 'it''s'), ('7', ' ')"));
        // The list must hold each value once, without the empty text and the null, but keeping the
        // single blank and the quote. A column with no values gives an empty list, and so does a
        // column name that is statement text rather than a column.
        QCOMPARE(RecordValues::distinct(QStringLiteral("颜色")), QStringList({" ", "it's", "白", "红"}));
        QCOMPARE(RecordValues::distinct(QStringLiteral("接机备注")), QStringList());
        QCOMPARE(RecordValues::distinct(QStringLiteral("编号; drop table 流水记录")), QStringList());
    }

    void closingWithUnsavedRowsAsksFirst_data()
    {
        QTest::addColumn<bool>("typedRow");
        // "button" clicks BitBtn4. The other two strings are turned into a QKeySequence and sent
        // to the focused widget.
        QTest::addColumn<QString>("how");   // "button", "Esc", "Ctrl+W"
        QTest::addColumn<int>("answer");    // Prompt::Answer
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing typed, 退出") << false << "button" << int(Prompt::Answer::Yes) << true;
        QTest::newRow("row typed, 退出, no") << true << "button" << int(Prompt::Answer::No) << false;
        QTest::newRow("row typed, 退出, yes") << true << "button" << int(Prompt::Answer::Yes) << true;
        QTest::newRow("nothing typed, Esc") << false << "Esc" << int(Prompt::Answer::Yes) << true;
        QTest::newRow("row typed, Esc, no") << true << "Esc" << int(Prompt::Answer::No) << false;
        QTest::newRow("row typed, Ctrl+W, yes") << true << "Ctrl+W" << int(Prompt::Answer::Yes) << true;
    }
    // A customer name is always typed, but only a grid row counts as unsaved: without one, the
    // window must close with no prompt at all.
    void closingWithUnsavedRowsAsksFirst()
    {
        QFETCH(bool, typedRow);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        ProgramFixture fixture;
        Session::set(QStringLiteral("0007"), QString());
        TMAIN main;
        // The intake window is opened through the main window's menu item N10, so closing it also
        // removes its MDI subwindow.
        main.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new Tjieji; });
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.clickItem(QStringLiteral("N10"));
        // QPointer becomes null once the window is deleted, which is how the test sees that it
        // closed.
        QPointer<Tjieji> intake = qobject_cast<Tjieji *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(intake);
        intake->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("华强店"));
        if (typedRow)
            intake->findChild<IntakeGrid *>(QStringLiteral("AdvStringGrid1"))->setCell(2, 1, QStringLiteral("X1"));
        Prompt::Script::clearShown();
        if (typedRow)
            Prompt::Script::answer(Prompt::Answer(answer));
        if (how == QLatin1String("button"))
            intake->findChild<QPushButton *>(QStringLiteral("BitBtn4"))->click();
        else
            QTest::keySequence(intake->focusWidget(), QKeySequence(how));
        if (typedRow) {
            QCOMPARE(Prompt::Script::messages(),
                     QStringList({"表格中的接机记录还没有保存，关闭窗口将丢失这些内容。确实要关闭吗？"}));
            QCOMPARE(Prompt::Script::shown().constLast().buttons, Prompt::Buttons::YesNo);
        } else {
            QVERIFY(Prompt::Script::shown().isEmpty());
        }
        // Closing may finish only after control returns to the event loop, so the check is retried
        // until it holds.
        QTRY_COMPARE(intake.isNull(), closes);
        QCOMPARE(main.mdiArea()->subWindowList().isEmpty(), closes);
    }
};

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
