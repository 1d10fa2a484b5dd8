// The loan list Tshoujifanhuan and the return dialog Tshoujifanhuancaozuo through their
// named controls.

#include "fixture.h"
#include "loanertest.h"
#include "../records/stagephones.h"
#include "../records/stagewindowtest.h"
#include "shell/mainfrm.h"
#include "childwindows.h"
#include "loaners/store/loanerstore.h"
#include "loaners/shoujifanhuanfrm.h"
#include "base/dateformat.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

// The message shown when a loan that is already closed is opened or returned.
const QString closedAlready = QStringLiteral("该条记录中使用的备用手机已经返还完毕！");
// The message shown after a successful return.
const QString returned = QStringLiteral("备用手机返还操作成功！");

} // namespace

class TestLoanReturn : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnEveryLoanOldestFirst();
    void queryByStateAndDates_data();
    void queryByStateAndDates();
    void searchBySerialInEveryState();
    void closedLoanIsNotOpened();
    void dialogShowsTheLoanAndEnterMovesOn();
    void returnFromTheOpenListRemovesTheLoan();
    void returnFromTheFullListKeepsItReturned();
    void quittingTheDialogChangesNothing();
    void returnedPhoneCanBeLentAgain();
    void failingStockUpdateLeavesTheLoanOpen();
    void exportWritesTheListAsShown();
    void exportOfAnEmptyListDoesNothing();
    void openedFromTheMenuOnce();
    void openLoanShowsWhenItsPhoneWentBack_data();
    void openLoanShowsWhenItsPhoneWentBack();

private:
    // Opens the loan list and waits until it is the active window. It then clears the recorded
    // prompts, so each test checks only the prompts caused by its own steps.
    void openWindow();
    DataGrid *grid() const { return namedChild<DataGrid>(m_window.get(), "DBGridEh1"); }
    void choose(const char *state) const { namedChild<QRadioButton>(m_window.get(), state)->setChecked(true); }
    // Clicks a button of the window, found by its object name.
    void click(const char *name) const { QTest::mouseClick(namedChild<QPushButton>(m_window.get(), name), Qt::LeftButton); }
    // Double-clicks `row` and, in the dialog, enters the date and remark and confirms.
    void returnRow(int row, const QDate &date, const QString &remark);
    static void addLoans();

    // cleanup() resets m_window before m_program, so the window is closed while the fixture it was
    // built on still exists.
    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Tshoujifanhuan> m_window;
};

void TestLoanReturn::init() { m_program = std::make_unique<ProgramFixture>(); }

void TestLoanReturn::cleanup()
{
    m_window.reset();
    m_program.reset();
}

void TestLoanReturn::openWindow()
{
    m_window = std::make_unique<Tshoujifanhuan>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    Prompt::Script::clearShown();
}

// 甲 (S1, open, 01-09), 乙 (S2, returned, 01-05), 丙 (S3, open, 01-05, today's phone lent
// out), 丁 (S4, open, today).
void TestLoanReturn::addLoans()
{
    // 丁's loan and S4's lending both use today's date as ISO text. This lets "today only" filters
    // and the pickers' default dates find it.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    addLoan(QStringLiteral("甲"), QStringLiteral("S1"), QStringLiteral("2024-01-09"));
    addLoan(QStringLiteral("乙"), QStringLiteral("S2"), QStringLiteral("2024-01-05"), QStringLiteral("2024-01-07"));
    addLoan(QStringLiteral("丙"), QStringLiteral("S3"), QStringLiteral("2024-01-05"));
    addLoan(QStringLiteral("丁"), QStringLiteral("S4"), today);
    addSparePhone(QStringLiteral("S1"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                  QStringLiteral("充电器"), QStringLiteral("甲"), QStringLiteral("2024-01-09"));
    // S2 was added without a customer, so it is free; its loan 乙 is the returned one.
    addSparePhone(QStringLiteral("S2"));
    addSparePhone(QStringLiteral("S3"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                  QStringLiteral("充电器"), QStringLiteral("丙"), QStringLiteral("2024-01-05"));
    addSparePhone(QStringLiteral("S4"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                  QStringLiteral("充电器"), QStringLiteral("丁"), today);
}

// The dialog is modal, so the double-click does not return until it closes. The handler is
// therefore registered first. It takes `date` and `remark` by value, fills the dialog, and
// confirms with BitBtn1.
void TestLoanReturn::returnRow(int row, const QDate &date, const QString &remark)
{
    whenModal([=](QWidget *dialog) {
        namedChild<QDateEdit>(dialog, "DateTimePicker1")->setDate(date);
        namedChild<QLineEdit>(dialog, "Edit11")->setText(remark);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    doubleClickGridRow(grid(), row);
}

// By default the window shows every state (RadioGroup1_2) for all dates (CheckBox1), ordered by
// 领用日期 ascending. 乙 comes before 丙 on 01-05, then 甲, then 丁 (today). The footer's second cell
// holds the row count. Opening the window must show no prompt.
void TestLoanReturn::opensOnEveryLoanOldestFirst()
{
    addLoans();
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("备用手机使用情况/返还"));
    QCOMPARE(gridTitles(grid()),
             (QStringList{"顾客", "故障机串码", "故障机型号", "说明", "领用日期 ▲", "备用机串码", "备用机品牌", "备用机型号",
                          "备用机颜色", "备用机配件", "已返还", "返还日期", "返还说明", "原机已返回"}));
    QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), (QStringList{"乙", "丙", "甲", "丁"}));
    QCOMPARE(grid()->footerTexts().mid(0, 2), (QStringList{"合计数量", "4"}));
    QVERIFY(namedChild<QCheckBox>(m_window.get(), "CheckBox1")->isChecked());
    QVERIFY(namedChild<QRadioButton>(m_window.get(), "RadioGroup1_2")->isChecked());
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker2")->date(), QDate::currentDate());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

// RadioGroup1_0 shows open loans, _1 returned loans and _2 all loans. With `allDates` set,
// CheckBox1 is checked and the pickers are ignored. Reversed bounds (01-09 to 01-01) still give 丙
// and 甲.
void TestLoanReturn::queryByStateAndDates_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("customers");
    const QDate today = QDate::currentDate();
    QTest::newRow("未返还, all dates") << QByteArray("RadioGroup1_0") << true << today << today
                                      << QStringList{"丙", "甲", "丁"};
    QTest::newRow("已返还, all dates") << QByteArray("RadioGroup1_1") << true << today << today << QStringList{"乙"};
    QTest::newRow("未返还, today only") << QByteArray("RadioGroup1_0") << false << today << today << QStringList{"丁"};
    QTest::newRow("显示全部, one day") << QByteArray("RadioGroup1_2") << false << QDate(2024, 1, 5)
                                     << QDate(2024, 1, 5) << QStringList{"乙", "丙"};
    QTest::newRow("未返还, bounds reversed") << QByteArray("RadioGroup1_0") << false << QDate(2024, 1, 9)
                                          << QDate(2024, 1, 1) << QStringList{"丙", "甲"};
}

void TestLoanReturn::queryByStateAndDates()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, allDates);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, customers);
    addLoans();
    openWindow();
    choose(state.constData());
    namedChild<QCheckBox>(m_window.get(), "CheckBox1")->setChecked(allDates);
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->setDate(from);
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker2")->setDate(to);
    // BitBtn2 runs the query. The footer count must match the rows it shows.
    click("BitBtn2");
    QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), customers);
    QCOMPARE(grid()->footerTexts().at(1), QString::number(customers.size()));
}

// Typing in Edit7 filters at once, without BitBtn2. The search covers every state: S2 belongs to a
// returned loan, yet it shows while "open" is chosen, and a lowercase "s" finds all four loans.
// Clearing the text keeps all four. Only BitBtn2 brings back the open-only filter, which gives
// three loans.
void TestLoanReturn::searchBySerialInEveryState()
{
    addLoans();
    openWindow();
    choose("RadioGroup1_0");
    click("BitBtn2");
    auto *search = namedChild<QLineEdit>(m_window.get(), "Edit7");
    search->setText(QStringLiteral("S2"));
    QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), QStringList{QStringLiteral("乙")});
    search->setText(QStringLiteral("s"));
    QCOMPARE(grid()->rowCount(), 4);
    search->clear();
    QCOMPARE(grid()->rowCount(), 4);
    click("BitBtn2");
    QCOMPARE(grid()->rowCount(), 3);
}

// Row 0 is 乙, whose loan is closed. The zero-delay timer closes any modal dialog that might
// appear, so the test fails instead of hanging. The only thing shown must be the error prompt
// captioned 提示.
void TestLoanReturn::closedLoanIsNotOpened()
{
    addLoans();
    openWindow();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            opened = true;
            dialog->close();
        }
    });
    doubleClickGridRow(grid(), 0);
    QVERIFY(!opened);
    QCOMPARE(Prompt::Script::messages(), QStringList{closedAlready});
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
    QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("提示"));
}

// In the default order, row 2 is 甲. The dialog shows the loan in Edit1 to Edit10, with Edit1
// read-only, and its return date starts at today. Each Enter moves focus forward, DateTimePicker1
// → Edit11 → BitBtn1, and two presses do not close the dialog.
void TestLoanReturn::dialogShowsTheLoanAndEnterMovesOn()
{
    addLoans();
    ProgramFixture::exec(QStringLiteral("update 领用记录 set 说明 = '屏碎' where 顾客 = '甲'"));
    openWindow();
    QStringList shown;
    QStringList focusOrder;
    QString caption;
    whenModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        for (int i = 1; i <= 10; ++i)
            shown << namedChild<QLineEdit>(dialog, qPrintable(QStringLiteral("Edit%1").arg(i)))->text();
        QVERIFY(namedChild<QLineEdit>(dialog, "Edit1")->isReadOnly());
        QCOMPARE(namedChild<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate::currentDate());
        focusOrder << dialog->focusWidget()->objectName();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        focusOrder << dialog->focusWidget()->objectName();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        focusOrder << dialog->focusWidget()->objectName();
        QVERIFY(dialog->isVisible());
    });
    doubleClickGridRow(grid(), 2);
    QCOMPARE(caption, QStringLiteral("备用手机返还"));
    QCOMPARE(shown, (QStringList{"甲", "F-S1", "X1", "屏碎", DateFormat::text(QDate(2024, 1, 9)), "S1", "华为", "P30",
                                 "黑", "充电器"}));
    QCOMPARE(focusOrder, (QStringList{"DateTimePicker1", "Edit11", "BitBtn1"}));
    QVERIFY(Prompt::Script::shown().isEmpty());
}

// In the open list the rows are 丙, 甲, 丁, so row 1 is 甲. After the return, 甲 disappears from the
// open list, an information prompt is shown and S1 is freed in the stock.
void TestLoanReturn::returnFromTheOpenListRemovesTheLoan()
{
    addLoans();
    openWindow();
    choose("RadioGroup1_0");
    click("BitBtn2");
    QCOMPARE(Sql::text(grid()->value(1, QStringLiteral("顾客"))), QStringLiteral("甲"));
    returnRow(1, QDate(2024, 1, 20), QStringLiteral("完好"));
    QCOMPARE(Prompt::Script::messages(), QStringList{returned});
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Information);
    QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), (QStringList{"丙", "丁"}));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 串码 = 'S1' and 领用 = 0"
                                                   " and 顾客姓名 is null and 领用日期 is null"))
                 .toInt(),
             1);
}

// In the full list, row 1 is 丙. It stays in place, now marked returned with the date and remark
// entered.
void TestLoanReturn::returnFromTheFullListKeepsItReturned()
{
    addLoans();
    openWindow();
    returnRow(1, QDate(2024, 1, 6), QStringLiteral("少充电器"));
    QCOMPARE(Prompt::Script::messages(), QStringList{returned});
    QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), (QStringList{"乙", "丙", "甲", "丁"}));
    QVERIFY(Sql::yesNo(grid()->value(1, QStringLiteral("已返还"))));
    QCOMPARE(Sql::text(grid()->value(1, QStringLiteral("返还日期"))), QStringLiteral("2024-01-06"));
    QCOMPARE(Sql::text(grid()->value(1, QStringLiteral("返还说明"))), QStringLiteral("少充电器"));
}

// BitBtn4 leaves the dialog. The remark typed before it is not saved: there is still only 乙
// returned and three phones lent.
void TestLoanReturn::quittingTheDialogChangesNothing()
{
    addLoans();
    openWindow();
    whenModal([](QWidget *dialog) {
        namedChild<QLineEdit>(dialog, "Edit11")->setText(QStringLiteral("不要"));
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn4"), Qt::LeftButton);
    });
    doubleClickGridRow(grid(), 1);
    QVERIFY(Prompt::Script::shown().isEmpty());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 领用记录 where 已返还 = 1")).toInt(), 1);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 领用 = 1")).toInt(), 3);
}

// Row 1 of the full list is 丙, lent S3. After the return, S3 is free and joins S2 among the free
// phones. S1 and S4 stay lent.
void TestLoanReturn::returnedPhoneCanBeLentAgain()
{
    addLoans();
    openWindow();
    returnRow(1, QDate::currentDate(), QString());
    const auto phone = LoanerStore::phone(QStringLiteral("S3"));
    QVERIFY(phone && !phone->lent);
    const LoanerStore::ListQuery free = LoanerStore::freePhones(LoanerStore::PhoneField::Model, QString());
    QSqlQuery rows = Sql::exec(free.statement, free.values);
    QStringList serials;
    while (rows.next())
        serials << rows.value(0).toString();
    QCOMPARE(serials, (QStringList{"S2", "S3"}));
}

// When the stock write fails, confirming leaves the dialog open and shows one prompt mentioning
// 库存写入失败. Row 1 (丙) stays open in both the database and the grid.
void TestLoanReturn::failingStockUpdateLeavesTheLoanOpen()
{
    addLoans();
    openWindow();
    failStockUpdates();
    bool stayedOpen = false;
    whenModal([&](QWidget *dialog) {
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
    });
    doubleClickGridRow(grid(), 1);
    QVERIFY(stayedOpen);
    QCOMPARE(Prompt::Script::messages().size(), 1);
    QVERIFY(Prompt::Script::messages().first().contains(QStringLiteral("库存写入失败")));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 已返还 from 领用记录 where 顾客 = '丙'")).toInt(), 0);
    QVERIFY(!Sql::yesNo(grid()->value(1, QStringLiteral("已返还"))));
}

void TestLoanReturn::exportWritesTheListAsShown()
{
    addLoans();
    openWindow();
    choose("RadioGroup1_0");
    click("BitBtn2");
    // The chosen path has no extension; the export adds ".xls" to it.
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("借出"));
    // Answers the next save-file prompt with this path and file type index 4. The prompt itself
    // offers file1 as the name.
    Prompt::Script::answerFile(Prompt::FileChoice{path, 4});
    click("BitBtn6");
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.first().kind, Prompt::Shown::Kind::SaveFile);
    QCOMPARE(shown.first().file.fileName, QStringLiteral("file1"));
    QCOMPARE(shown.first().file.typeIndex, 4);

    const QJsonArray rows = xlsRows(path + QStringLiteral(".xls"));
    // Column 5 holds 备用机串码. The three loans come in the grid's order: 丙, 甲, 丁.
    QCOMPARE(rows.size(), 5);  // titles, three loans, footer
    QCOMPARE(rows.at(0).toArray().at(0).toString(), QStringLiteral("顾客"));
    QCOMPARE(rows.at(1).toArray().at(0).toString(), QStringLiteral("丙"));
    QCOMPARE(rows.at(1).toArray().at(5).toString(), QStringLiteral("S3"));
    QCOMPARE(rows.at(3).toArray().at(0).toString(), QStringLiteral("丁"));
    QCOMPARE(rows.at(4).toArray().at(0).toString(), QStringLiteral("合计数量"));
}

// With no rows, BitBtn6 does not even ask for a file.
void TestLoanReturn::exportOfAnEmptyListDoesNothing()
{
    openWindow();
    QCOMPARE(grid()->rowCount(), 0);
    click("BitBtn6");
    QVERIFY(Prompt::Script::shown().isEmpty());
}

// Clicking menu item N16 twice opens only one loan list. N14 and N15 each add their own window,
// giving three windows in total.
void TestLoanReturn::openedFromTheMenuOnce()
{
    TMAIN main;
    ChildWindows::registerAll(main);
    main.show();
    main.clickItem(QStringLiteral("N16"));
    main.clickItem(QStringLiteral("N16"));
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(main.mdiArea()->subWindowList().first()->windowTitle(), QStringLiteral("备用手机使用情况/返还"));
    main.clickItem(QStringLiteral("N14"));
    main.clickItem(QStringLiteral("N15"));
    QCOMPARE(main.mdiArea()->subWindowList().size(), 3);
}

void TestLoanReturn::openLoanShowsWhenItsPhoneWentBack_data()
{
    QTest::addColumn<QString>("lentAgainst");  // the loan's 故障机串码
    QTest::addColumn<bool>("loanOpen");
    QTest::addColumn<QString>("serial");       // the phone's record, repaired since the loan
    QTest::addColumn<QString>("returnedOn");   // its 返回日期; empty: not returned yet
    QTest::addColumn<QString>("shown");
    QTest::newRow("phone returned, spare still out") << "P1" << true << "P1" << "2024-03-20" << "2024-03-20";
    QTest::newRow("phone returned the day of the loan") << "P1" << true << "P1" << "2024-03-02" << "2024-03-02";
    QTest::newRow("phone still in repair") << "P1" << true << "P1" << "" << "";
    QTest::newRow("spare phone back too") << "P1" << false << "P1" << "2024-03-20" << "";
    QTest::newRow("another phone returned") << "P1" << true << "P2" << "2024-03-20" << "";
    QTest::newRow("loan and phone without serial") << "" << true << "" << "2024-03-20" << "";
}

// Every case also holds the phone's earlier repair, returned before the loan: that return
// is no sign of this loan's phone.
void TestLoanReturn::openLoanShowsWhenItsPhoneWentBack()
{
    QFETCH(QString, lentAgainst);
    QFETCH(bool, loanOpen);
    QFETCH(QString, serial);
    QFETCH(QString, returnedOn);
    QFETCH(QString, shown);
    // An earlier repair of the same serial, returned on 02-20, before the 03-02 loan.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-01-05"))
        .set(QStringLiteral("串码"), serial)
        .set(QStringLiteral("已返回"), 1)
        .set(QStringLiteral("返回日期"), QStringLiteral("2024-02-20"))
        .insert();
    Phone repair(QStringLiteral("0000000002"), QStringLiteral("2024-03-01"));
    repair.set(QStringLiteral("串码"), serial);
    if (!returnedOn.isEmpty())
        repair.set(QStringLiteral("已返回"), 1).set(QStringLiteral("返回日期"), returnedOn);
    repair.insert();
    addLoan(QStringLiteral("甲"), QStringLiteral("S1"), QStringLiteral("2024-03-02"), loanOpen ? QString() : QStringLiteral("2024-03-25"));
    // Only 甲's loan exists at this point, so only it gets the faulty serial. 乙 is added afterwards
    // and never matches.
    ProgramFixture::exec(QStringLiteral("update 领用记录 set 故障机串码 = ?"), {lentAgainst});
    addLoan(QStringLiteral("乙"), QStringLiteral("S2"), QStringLiteral("2024-03-03"));
    openWindow();

    const QList<GridColumn> &columns = grid()->columns();
    // 原机已返回 must be the grid's last column.
    const int returnedColumn = int(columns.size()) - 1;
    QCOMPARE(columns.at(returnedColumn).field, QStringLiteral("原机已返回"));
    QAbstractItemModel *model = grid()->view()->model();
    // Row 0 (甲) shows the formatted date and a light background, with lightness above 180, in both
    // the first and last columns, exactly when `shown` is set. 乙 never does.
    const auto check = [&] {
        QCOMPARE(gridValues(grid(), QStringLiteral("顾客")), (QStringList{"甲", "乙"}));
        const QString expected = shown.isEmpty() ? QString() : DateFormat::text(QDate::fromString(shown, Qt::ISODate));
        QCOMPARE(model->index(0, returnedColumn).data().toString(), expected);
        QCOMPARE(model->index(1, returnedColumn).data().toString(), QString());
        // The overdue loan stands out, in a colour its text stays readable on.
        for (int column : {0, returnedColumn}) {
            const QVariant background = model->index(0, column).data(Qt::BackgroundRole);
            QCOMPARE(background.isValid(), !shown.isEmpty());
            if (background.isValid())
                QVERIFY(background.value<QColor>().lightness() > 180);
            QVERIFY(!model->index(1, column).data(Qt::BackgroundRole).isValid());
        }
    };
    check();
    // The open-loan list and the serial search show it alike.
    choose("RadioGroup1_0");
    click("BitBtn2");
    // A returned 甲 is not in the open list, so the check only applies to open loans there.
    if (loanOpen)
        check();
    // The serial search shows every state, so 甲 and 乙 appear again whatever `loanOpen` is.
    namedChild<QLineEdit>(m_window.get(), "Edit7")->setText(QStringLiteral("S"));
    check();
}

QTEST_MAIN(TestLoanReturn)
#include "tst_loanreturn.moc"
