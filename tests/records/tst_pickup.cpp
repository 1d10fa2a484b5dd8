// The pick-up window Tbaojia and its dialog Tjiancebaojia, through their named controls.

#include "fixture.h"
#include "core/session.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "shell/mainfrm.h"
#include "childwindows.h"
#include "widgets/prompt.h"
#include "records/baojiafrm.h"
#include "records/jiancebaojiafrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Each test fills the fixture database with Phone records, opens the pick-up window Tbaojia, works
// it only through named child widgets (ticks, search, the Tjiancebaojia quote dialog, the save
// button), and then checks the list, stored fields, the desk's rows in 临时 and the prompts
// Prompt::Script recorded. Corrections typed in the dialog change only the list row. Saving writes
// the ticked rows in one go, replaces this desk's 临时 rows, reports success and only then asks for
// an export file. A failure in any row leaves the database, the 临时 rows and the window as they
// were. These three prompt texts are compared verbatim in several tests.
const QString pointToRow = QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！");
const QString leftWithoutConfirming = QStringLiteral("操作人员退出，报价信息未做更新！");
const QString success = QStringLiteral("维修领机成功！现在开始导出数据到EXCEL！");

} // namespace

class TestPickUp : public WindowTest<Tbaojia> {
    Q_OBJECT

public:
    // The operator code given here is what saveOfThreeTickedPhones later finds stored as 检测经手人 on
    // every saved phone.
    TestPickUp() : WindowTest("0003") {}

private slots:
    void init();
    void cleanup();

    void openingShowsWaitingPhonesOldestFirst();
    void searchByPhoneAndDroppingTicksAndCorrections();
    void unlistedSearchFieldGivesMessageAndEmptyList();
    void tickAllAndNone();
    void tabFollowsTheLayout();
    void technicianListIsFilledAfresh();
    void doubleClickWithoutSelectedRow();
    void confirmedDialogChangesTheRowOnly();
    void dialogLeftWithoutConfirming_data();
    void dialogLeftWithoutConfirming();
    void dialogRefusesEmptyPrice();
    void dialogPriceTakesDigitsPointAndMinusOnly();
    void dialogEnterMovesToNextFieldAndSavesFromThePrice();
    void saveOfThreeTickedPhones();
    void savedBatchIsExported();
    void failureInSecondRowRollsBackAll();
    void exportThatCannotBeWrittenKeepsTheSavedBatch();
    void saveWithNothingTicked();
    void saveWithEmptyListDoesNothing();
    void openedFromTheMenuAndClosedBySave();

private:
    // Edit2 and ComboBox2 are the search text and the field it searches; typing in Edit2 filters
    // the list at once, with no button press.
    QLineEdit *searchText() const { return namedChild<QLineEdit>(m_window.get(), "Edit2"); }
    QComboBox *searchField() const { return namedChild<QComboBox>(m_window.get(), "ComboBox2"); }
    // BitBtn1 saves the ticked phones; on success the window closes, which is why the save tests
    // check isVisible afterwards.
    void clickSave() const { click("BitBtn1"); }
    // Opens the quote dialog on `row` by double-click, fills fault, opinion and price, and
    // confirms, so the row shows the correction.
    void correctRow(int row, const QString &fault, const QString &opinion, const QString &price);
    static void insertFour();

};

void TestPickUp::init()
{
    start();
}

void TestPickUp::cleanup()
{
    finish();
}

// Four waiting phones, listed 0000000004, 0000000002, 0000000003, 0000000001; a fifth
// picked up and a sixth sent back, neither listed.
void TestPickUp::insertFour()
{
    // Dates 03-01, 03-05, 03-10 and 03-20 give the listed order 0004, 0002, 0003, 0001, oldest
    // first. The phone numbers are picked so that exactly three of them (all but 0003's 0755-8888)
    // contain "13".
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-20")).set(QStringLiteral("电话"), QStringLiteral("13911112222")).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")).set(QStringLiteral("电话"), QStringLiteral("0755-1300")).insert();
    Phone(QStringLiteral("0000000003"), QStringLiteral("2024-03-10")).set(QStringLiteral("电话"), QStringLiteral("0755-8888")).insert();
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-03-01")).set(QStringLiteral("电话"), QStringLiteral("13700000000")).insert();
    Phone(QStringLiteral("0000000005"), QStringLiteral("2024-02-01")).set(QStringLiteral("电话"), QStringLiteral("13800000000")).pickedUp().insert();
    Phone(QStringLiteral("0000000006"), QStringLiteral("2024-02-01")).set(QStringLiteral("电话"), QStringLiteral("13800000001")).set(QStringLiteral("退货"), 1).insert();
}

void TestPickUp::correctRow(int row, const QString &fault, const QString &opinion, const QString &price)
{
    // The row is selected first because a double-click with no selected row only shows pointToRow
    // (see doubleClickWithoutSelectedRow).
    list()->selectRow(row);
    // The handler is set up before the double-click because the dialog opens modally, and the
    // double-click returns only once the handler has closed it.
    whenModal([=](QWidget *dialog) {
        namedChild<QLineEdit>(dialog, "Edit1")->setText(fault);
        namedChild<QLineEdit>(dialog, "Edit2")->setText(opinion);
        namedChild<QLineEdit>(dialog, "Edit3")->setText(price);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    doubleClickRow(list(), row);
}

void TestPickUp::openingShowsWaitingPhonesOldestFirst()
{
    insertFour();
    openWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("维修领机"));
    // Only these five fields are offered; 编号 is left out, which
    // unlistedSearchFieldGivesMessageAndEmptyList relies on.
    QCOMPARE(searchField()->count(), 5);
    const QStringList fields{QStringLiteral("顾客名称"), QStringLiteral("电话"), QStringLiteral("串码"),
                             QStringLiteral("型号"), QStringLiteral("配件")};
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(searchField()->itemText(i), fields.at(i));
    QCOMPARE(searchField()->currentText(), QStringLiteral("顾客名称"));
    QCOMPARE(searchText()->text(), QString());
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->currentText(), QString());
    QCOMPARE(namedChild<QLineEdit>(m_window.get(), "Edit1")->accessibleName(), QStringLiteral("维修领机备注"));
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->accessibleName(), QStringLiteral("维修工程师"));
    QVERIFY(!namedChild<QWidget>(m_window.get(), "DBGridEh1")->isVisible());
    QVERIFY(!namedChild<QPushButton>(m_window.get(), "BitBtn4")->isVisible());

    const QStringList headings{"单据编号", "串码", "型号", "配件", "颜色", "价格", "顾客名称", "电话",
                               "故障现象", "处理意见", "维修价格", "客户要求", "来货日期"};
    QCOMPARE(list()->model()->columnCount(), headings.size());
    for (int column = 0; column < headings.size(); ++column)
        QCOMPARE(list()->model()->headerData(column, Qt::Horizontal).toString(), headings.at(column));

    // The fifth phone is already picked up and the sixth has 退货 set to 1, so neither is listed and
    // four rows remain.
    QCOMPARE(list()->rowCount(), 4);
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000004"));
    QCOMPARE(list()->cell(1, 0), QStringLiteral("0000000002"));
    QCOMPARE(list()->cell(2, 0), QStringLiteral("0000000003"));
    QCOMPARE(list()->cell(3, 0), QStringLiteral("0000000001"));
    // Column 5 is 价格 and column 10 is 维修价格; a fresh phone shows 100 and 0.
    QCOMPARE(list()->cell(0, 5), QStringLiteral("100"));
    QCOMPARE(list()->cell(0, 10), QStringLiteral("0"));
    QVERIFY(list()->tickedRows().isEmpty());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

void TestPickUp::searchByPhoneAndDroppingTicksAndCorrections()
{
    insertFour();
    openWindow();
    // Row 1 is 0000000002; both the tick and the correction are put on it to show that a search
    // drops them.
    list()->setTicked(1, true);
    correctRow(1, QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("80"));
    QCOMPARE(list()->cell(1, 8), QStringLiteral("屏碎"));

    // Searching 电话 for "13" matches 13700000000, 0755-1300 and 13911112222 and leaves out
    // 0755-8888, so the list keeps its date order: 0004, 0002, 0001.
    searchField()->setCurrentText(QStringLiteral("电话"));
    QTest::keyClicks(searchText(), QStringLiteral("13"));

    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000004"));
    QCOMPARE(list()->cell(1, 0), QStringLiteral("0000000002"));
    QCOMPARE(list()->cell(2, 0), QStringLiteral("0000000001"));
    QVERIFY(list()->tickedRows().isEmpty());
    // Row 1 is 0002 again, but it is read from the database anew, so it shows the stored 不开机 and 0
    // rather than the unsaved 屏碎 correction.
    QCOMPARE(list()->cell(1, 8), QStringLiteral("不开机"));
    QCOMPARE(list()->cell(1, 10), QStringLiteral("0"));

    list()->setTicked(0, true);
    // BitBtn3 clears the search and reads all four rows again; the tick set on row 0 just before
    // is dropped as well.
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn3"), Qt::LeftButton);
    QCOMPARE(list()->rowCount(), 4);
    QVERIFY(list()->tickedRows().isEmpty());
}

void TestPickUp::unlistedSearchFieldGivesMessageAndEmptyList()
{
    insertFour();
    openWindow();
    // 编号 is not one of the offered fields: the search shows one error prompt naming it and an
    // empty list, rather than filtering.
    searchField()->setCurrentText(QStringLiteral("编号"));
    QTest::keyClicks(searchText(), QStringLiteral("1"));

    QCOMPARE(list()->rowCount(), 0);
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).text.contains(QStringLiteral("编号")));
    QCOMPARE(shown.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Error);

    searchField()->setCurrentText(QStringLiteral("串码"));
    searchText()->setText(QStringLiteral("8600"));
    // A listed field works again after the error: every phone's 串码 contains 8600, so all four rows
    // come back.
    QCOMPARE(list()->rowCount(), 4);
}

void TestPickUp::tickAllAndNone()
{
    insertFour();
    openWindow();
    auto *count = namedChild<QLabel>(m_window.get(), "TickedCount");
    QCOMPARE(count->text(), QStringLiteral("已选 0 台"));
    // Button1 ticks every row and Button2 unticks them all; the TickedCount label follows each
    // change, including a single untick.
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "Button1"), Qt::LeftButton);
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(count->text(), QStringLiteral("已选 4 台"));
    QCOMPARE(count->accessibleName(), count->text());
    list()->setTicked(2, false);
    QCOMPARE(count->text(), QStringLiteral("已选 3 台"));
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "Button2"), Qt::LeftButton);
    QVERIFY(list()->tickedRows().isEmpty());
    QCOMPARE(count->text(), QStringLiteral("已选 0 台"));
    list()->setTicked(1, true);
    // Reading all rows again drops the ticks, so the label returns to 0 although row 1 had just
    // been ticked.
    m_window->reloadAll();
    QCOMPARE(count->text(), QStringLiteral("已选 0 台"));
}

void TestPickUp::tabFollowsTheLayout()
{
    insertFour();
    openWindow();
    list()->selectRow(1);
    // The expected tab chain; each widget must hand focus to the one after it, so ten pairs are
    // checked for eleven names.
    const QStringList order{"ComboBox2", "Edit2", "BitBtn3", "ComboBox1", "DBAdvListView1", "Button1",
                            "Button2", "Edit1", "DateTimePicker1", "BitBtn1", "BitBtn2"};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *from = namedChild<QWidget>(m_window.get(), qPrintable(order.at(i)));
        QCOMPARE(tabFrom(m_window.get(), from, order), order.at(i + 1));
    }
}

void TestPickUp::technicianListIsFilledAfresh()
{
    insertFour();
    openWindow();
    auto *technician = namedChild<QComboBox>(m_window.get(), "ComboBox1");
    // Opening the popup fills the technician list from the database again; with the fixture data
    // it holds the single name 老王.
    technician->showPopup();
    technician->hidePopup();
    QCOMPARE(technician->count(), 1);
    QCOMPARE(technician->itemText(0), QStringLiteral("老王"));

    // A picked-up phone with technician 小李 is stored only after the first fill, so it appears only
    // when the popup is opened again.
    Phone(QStringLiteral("0000000007"), QStringLiteral("2024-01-01")).pickedUp().set(QStringLiteral("维修工程师"), QStringLiteral("小李")).insert();
    technician->setEditText(QStringLiteral("张"));
    technician->showPopup();
    technician->hidePopup();
    QCOMPARE(technician->count(), 2);
    // The refill brings the count to 2 without replacing the text the clerk has typed.
    QCOMPARE(technician->currentText(), QStringLiteral("张"));
}

void TestPickUp::doubleClickWithoutSelectedRow()
{
    insertFour();
    openWindow();
    // The double-click lands 5 pixels above the viewport's bottom edge, below the four listed
    // rows, so no row is hit and none is selected.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 5));
    QCOMPARE(Prompt::Script::messages(), QStringList{pointToRow});
    QCOMPARE(Prompt::Script::shown().at(0).caption, QStringLiteral("提示"));
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Error);
}

void TestPickUp::confirmedDialogChangesTheRowOnly()
{
    insertFour();
    openWindow();
    QString shownFault;
    QString shownPrice;
    QString title;
    // Row 2 is 0000000003; the dialog shows its stored fault and price before they are
    // overwritten.
    list()->selectRow(2);
    whenModal([&](QWidget *dialog) {
        title = dialog->windowTitle();
        shownFault = namedChild<QLineEdit>(dialog, "Edit1")->text();
        shownPrice = namedChild<QLineEdit>(dialog, "Edit3")->text();
        namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("屏碎"));
        namedChild<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("换屏"));
        namedChild<QLineEdit>(dialog, "Edit3")->setText(QStringLiteral("150.5"));
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    doubleClickRow(list(), 2);

    QCOMPARE(title, QStringLiteral("检测报价"));
    QCOMPARE(shownFault, QStringLiteral("不开机"));
    // The confirmed values reach the list cells for fault (8), opinion (9) and price (10) only.
    QCOMPARE(shownPrice, QStringLiteral("0"));
    QCOMPARE(list()->cell(2, 8), QStringLiteral("屏碎"));
    QCOMPARE(list()->cell(2, 9), QStringLiteral("换屏"));
    QCOMPARE(list()->cell(2, 10), QStringLiteral("150.5"));
    QVERIFY(Prompt::Script::shown().isEmpty());
    // The database still holds the old values: corrections are written only when the batch is
    // saved.
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("故障现象")).toString(), QStringLiteral("不开机"));
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修价格")).toDouble(), 0.0);
}

void TestPickUp::dialogLeftWithoutConfirming_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("退出") << false;
    QTest::newRow("close box") << true;
}

void TestPickUp::dialogLeftWithoutConfirming()
{
    QFETCH(bool, closeBox);
    insertFour();
    openWindow();
    list()->selectRow(0);
    // Both ways out of the dialog, the 退出 button BitBtn2 and the close box, must count as leaving
    // without confirming.
    whenModal([=](QWidget *dialog) {
        namedChild<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("改过"));
        namedChild<QLineEdit>(dialog, "Edit3")->setText(QStringLiteral("9"));
        // After either way out, the edits to fault and price are thrown away and one error prompt
        // says the quote was not updated.
        if (closeBox)
            dialog->close();
        else
            QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    });
    doubleClickRow(list(), 0);

    QCOMPARE(Prompt::Script::messages(), QStringList{leftWithoutConfirming});
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Error);
    QCOMPARE(list()->cell(0, 8), QStringLiteral("不开机"));
    QCOMPARE(list()->cell(0, 10), QStringLiteral("0"));
}

void TestPickUp::dialogRefusesEmptyPrice()
{
    insertFour();
    openWindow();
    list()->selectRow(0);
    bool stayedOpen = false;
    QWidget *focused = nullptr;
    whenModal([&](QWidget *dialog) {
        // With the price cleared, confirming is refused: the dialog stays open with focus on
        // Edit3, and only the later 退出 closes it.
        namedChild<QLineEdit>(dialog, "Edit3")->clear();
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        focused = dialog->focusWidget();
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    });
    doubleClickRow(list(), 0);

    QVERIFY(stayedOpen);
    QCOMPARE(focused ? focused->objectName() : QString(), QStringLiteral("Edit3"));
    // Two prompts in order: the refused empty price, then the leave-without-confirming message
    // from the 退出.
    QCOMPARE(Prompt::Script::messages(), (QStringList{QStringLiteral("请填写维修金额！"), leftWithoutConfirming}));
    QCOMPARE(Prompt::Script::shown().at(0).caption, QStringLiteral("提示"));
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Error);
}

void TestPickUp::dialogPriceTakesDigitsPointAndMinusOnly()
{
    Tjiancebaojia dialog;
    dialog.show();
    auto *price = namedChild<QLineEdit>(&dialog, "Edit3");
    price->clear();
    // The price field drops every character but digits, the point and the minus sign: "a1b.2c-3
    // e," becomes "1.2-3".
    QTest::keyClicks(price, QStringLiteral("a1b.2c-3 e,"));
    QCOMPARE(price->text(), QStringLiteral("1.2-3"));
    QTest::keyClick(price, Qt::Key_Backspace);
    QCOMPARE(price->text(), QStringLiteral("1.2-"));
}

void TestPickUp::dialogEnterMovesToNextFieldAndSavesFromThePrice()
{
    Tjiancebaojia dialog;
    // The three values given here fill fault, opinion and price, so the price is not empty and
    // Enter in it can confirm.
    dialog.setQuote({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("3")});
    dialog.show();
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("Edit1"));
    QVERIFY(!dialog.confirmed());
    // Return in Edit1 and Edit2 only moves focus to the next field, and the dialog stays open.
    for (const char *next : {"Edit2", "Edit3"}) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget()->objectName(), QString::fromLatin1(next));
        QVERIFY(dialog.isVisible());
    }
    // Enter in the price confirms.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QVERIFY(dialog.confirmed());
    QVERIFY(!dialog.isVisible());
    // Showing the dialog again clears the earlier confirmation, so a second use starts
    // unconfirmed.
    dialog.show();
    QVERIFY(!dialog.confirmed());
}

void TestPickUp::saveOfThreeTickedPhones()
{
    insertFour();
    // A 临时 row for this desk before the save; the save must replace it, so it is gone from
    // scratchNumbers afterwards.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    openWindow();
    correctRow(2, QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("12.5"));
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("老王"));
    namedChild<QLineEdit>(m_window.get(), "Edit1")->setText(QStringLiteral("今天取"));
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->setDate(QDate(2024, 4, 2));
    // Rows 0, 2 and 3 are 0004, 0003 and 0001, in the list's date order; row 1, 0002, stays out of
    // the batch.
    for (int row : {0, 2, 3})
        list()->setTicked(row, true);
    Prompt::Script::clearShown();

    clickSave();  // the export dialog is cancelled: no file answer is queued

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, success);
    QCOMPARE(shown.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Information);
    QCOMPARE(shown.at(1).kind, Prompt::Shown::Kind::SaveFile);
    QCOMPARE(shown.at(1).file.fileName, QStringLiteral("维修领机记录"));
    QCOMPARE(shown.at(1).file.typeIndex, 4);
    QVERIFY(!m_window->isVisible());

    const QStringList taken{QStringLiteral("0000000004"), QStringLiteral("0000000003"), QStringLiteral("0000000001")};
    // The desk's 临时 rows hold exactly the saved batch, in list order, and no longer the 9999999999
    // inserted before opening.
    QCOMPARE(scratchNumbers(), taken);
    for (const QString &number : taken) {
        QCOMPARE(storedField(number, QStringLiteral("已检测")).toInt(), 1);
        QCOMPARE(storedField(number, QStringLiteral("维修工程师")).toString(), QStringLiteral("老王"));
        QCOMPARE(storedField(number, QStringLiteral("检测备注")).toString(), QStringLiteral("今天取"));
        QCOMPARE(storedField(number, QStringLiteral("检测日期")).toString(), QStringLiteral("2024-04-02"));
        QCOMPARE(storedField(number, QStringLiteral("检测经手人")).toString(), QStringLiteral("0003"));
    }
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("故障现象")).toString(), QStringLiteral("屏碎"));
    // The correction made on row 2 is stored with the batch, although confirming the dialog alone
    // stored nothing.
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修价格")).toDouble(), 12.5);
    QCOMPARE(storedField(QStringLiteral("0000000002"), QStringLiteral("已检测")).toInt(), 0);
    // Four = the three saved now plus the one already set before the save; saveWithNothingTicked
    // counts that one alone.
    QCOMPARE(committedCount(*m_program, QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")), 4);
}

void TestPickUp::savedBatchIsExported()
{
    insertFour();
    openWindow();
    correctRow(1, QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("12.5"));
    correctRow(3, QStringLiteral("进水"), QStringLiteral("烘干"), QStringLiteral("30"));
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("老王"));
    for (int row : {1, 3})
        list()->setTicked(row, true);
    // The answered path has no extension; the test reads the file at that path plus ".xls".
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("领机"));
    Prompt::Script::answerFile(Prompt::FileChoice{path, 4});
    Prompt::Script::clearShown();

    clickSave();

    QCOMPARE(Prompt::Script::messages(), (QStringList{success, QStringLiteral("导出数据成功！")}));
    const QJsonArray rows = xlsRows(path + QStringLiteral(".xls"));
    // Four sheet rows: the titles, the two saved phones and a footer.
    QCOMPARE(rows.size(), 4);
    const QJsonArray titles = rows.at(0).toArray();
    QCOMPARE(titles.size(), 36);
    QCOMPARE(titles.at(0).toString(), QStringLiteral("单据编号"));
    QCOMPARE(titles.at(15).toString(), QStringLiteral("已维修领机"));
    QCOMPARE(titles.at(17).toString(), QStringLiteral("领机日期"));
    QCOMPARE(titles.at(18).toString(), QStringLiteral("领机经手人"));
    QCOMPARE(titles.at(19).toString(), QStringLiteral("领机备注"));
    QCOMPARE(titles.at(22).toString(), QStringLiteral("维修人"));
    QCOMPARE(titles.at(35).toString(), QStringLiteral("返回备注"));
    const QJsonArray first = rows.at(1).toArray();
    // Rows 1 and 3 of the list are 0000000002 and 0000000001, so they are exported in that order.
    QCOMPARE(first.at(0).toString(), QStringLiteral("0000000002"));
    QCOMPARE(first.at(8).toString(), QStringLiteral("屏碎"));
    QCOMPARE(first.at(22).toString(), QStringLiteral("老王"));
    QCOMPARE(first.at(15).toString(), QString());  // not filled by the batch: empty
    QCOMPARE(rows.at(2).toArray().at(0).toString(), QStringLiteral("0000000001"));
    const QJsonArray footer = rows.at(3).toArray();
    QCOMPARE(footer.at(1).toString(), QStringLiteral("合计数量"));
    QCOMPARE(footer.at(2).toDouble(), 2.0);
    QCOMPARE(footer.at(15).toString(), QStringLiteral("合计维修价格"));
    // The footer counts the two phones and adds their repair prices: 12.5 + 30 = 42.5.
    QCOMPARE(footer.at(16).toDouble(), 42.5);
}

void TestPickUp::exportThatCannotBeWrittenKeepsTheSavedBatch()
{
    insertFour();
    const QString pickedUp = QStringLiteral("select count(*) from 流水记录 where 已检测 = 1");
    // Read before opening so that the check after the save can add the two new rows to the count.
    const int pickedUpBefore = ProgramFixture::scalar(pickedUp).toInt();
    openWindow();
    for (int row : {0, 1})
        list()->setTicked(row, true);
    // A path whose folder is a regular file cannot be written, even by root.
    const QString blocker = QDir(m_program->folder()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The chosen file lies inside a path whose folder part is the regular file just created, so
    // writing it fails.
    Prompt::Script::answerFile(Prompt::FileChoice{blocker + QStringLiteral("/领机"), 4});
    Prompt::Script::clearShown();

    clickSave();

    // The batch is committed before the clerk is asked for a file: the file that cannot be
    // written loses the export only, and the saved rows stay in 临时 for another try.
    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first(), success);
    QVERIFY(!messages.contains(QStringLiteral("导出数据成功！")));
    QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("手机厂Brenvik"));
    QVERIFY(!m_window->isVisible());
    // The two ticked phones are stored although the export failed, and both stay in 临时.
    QCOMPARE(committedCount(*m_program, pickedUp), pickedUpBefore + 2);
    QCOMPARE(scratchNumbers().size(), 2);
}

void TestPickUp::failureInSecondRowRollsBackAll()
{
    insertFour();
    // This 临时 row must survive, since the failed save is undone as a whole.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    // On the file, a price stored before prices had bounds: the dialog refuses such a price,
    // the save too. The server never held such a price: it refuses the row itself.
    const bool onFile = ProgramFixture::engine() == Engine::SQLite;
    const QString refused = onFile ? QStringLiteral("1e+308") : QStringLiteral("记录被锁定");
    if (onFile) {
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修价格 = 1e308 where 编号 = '0000000002'"));
    } else {
        ProgramFixture::refuseWrites(QStringLiteral("refuse"), QStringLiteral("update of 已检测"), QStringLiteral("流水记录"),
                                     QStringLiteral("new.编号 = '0000000002'"), refused);
    }
    openWindow();
    correctRow(0, QStringLiteral("屏碎"), QStringLiteral("换屏"), QStringLiteral("10"));
    // Rows 0, 1 and 2 are 0004, 0002 and 0003; 0002, the refused phone, is the second row written.
    for (int row : {0, 1, 2})
        list()->setTicked(row, true);
    Prompt::Script::clearShown();

    clickSave();

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    // One prompt, with no icon, carrying the refused value on SQLite or the trigger's message on
    // the server.
    QVERIFY2(shown.at(0).text.contains(refused), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::None);
    QVERIFY(m_window->isVisible());
    QCOMPARE(list()->rowCount(), 4);
    // The window stays open with its rows, ticks and unsaved correction on row 0, ready for
    // another try.
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2}));
    if (onFile)
        QCOMPARE(list()->cell(1, 10), refused);
    QCOMPARE(list()->cell(0, 8), QStringLiteral("屏碎"));
    // Still only the one pre-existing phone counts: 0004, written before the failing row, is
    // undone too.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")).toInt(), 1);
    QCOMPARE(storedField(QStringLiteral("0000000004"), QStringLiteral("故障现象")).toString(), QStringLiteral("不开机"));
    // The desk's 临时 rows are as they were before the save.
    QCOMPARE(scratchNumbers(), QStringList{QStringLiteral("9999999999")});
}

void TestPickUp::saveWithNothingTicked()
{
    insertFour();
    // A list with rows but none ticked still saves an empty batch: success, the export dialog and
    // a closed window follow.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    openWindow();

    clickSave();

    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QCOMPARE(Prompt::Script::shown().size(), 2);
    QCOMPARE(Prompt::Script::shown().at(1).kind, Prompt::Shown::Kind::SaveFile);
    QVERIFY(!m_window->isVisible());
    // The earlier 临时 row is gone, replaced by an empty batch, and the count of phones with 已检测 set
    // stays at 1.
    QVERIFY(scratchNumbers().isEmpty());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")).toInt(), 1);
}

void TestPickUp::saveWithEmptyListDoesNothing()
{
    // With no waiting phones the list is empty, and saving shows nothing, leaves the window open
    // and keeps this 临时 row.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    openWindow();
    clickSave();
    QVERIFY(Prompt::Script::shown().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(scratchNumbers(), QStringList{QStringLiteral("9999999999")});
}

void TestPickUp::openedFromTheMenuAndClosedBySave()
{
    insertFour();
    TMAIN mainWindow;
    ChildWindows::registerAll(mainWindow);
    mainWindow.show();
    // N29 is the menu item that opens the pick-up window as the single MDI child checked below.
    mainWindow.clickItem(QStringLiteral("N29"));
    QCOMPARE(mainWindow.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *child = mainWindow.mdiArea()->subWindowList().constFirst();
    QCOMPARE(child->windowTitle(), QStringLiteral("维修领机"));
    auto *window = qobject_cast<Tbaojia *>(child->widget());
    QVERIFY(window);
    QCOMPARE(namedChild<CheckList>(window, "DBAdvListView1")->rowCount(), 4);
    namedChild<CheckList>(window, "DBAdvListView1")->setTicked(0, true);
    Prompt::Script::clearShown();

    // Saving from the MDI child closes its sub-window, which may happen after the click returns,
    // hence QTRY_VERIFY.
    QTest::mouseClick(namedChild<QPushButton>(window, "BitBtn1"), Qt::LeftButton);

    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QTRY_VERIFY(mainWindow.mdiArea()->subWindowList().isEmpty());
    // Two = the one phone already set plus the single ticked phone just saved.
    QCOMPARE(committedCount(*m_program, QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")), 2);
}

QTEST_MAIN(TestPickUp)
#include "tst_pickup.moc"
