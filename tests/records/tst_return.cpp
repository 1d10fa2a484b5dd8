// The return window Tfanhui and its details dialog Tfanhuixinxi, through their named
// controls; the packing list of a return read back from its PDF.

#include "fixture.h"
#include "core/session.h"
#include "pdfwords.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "shell/mainfrm.h"
#include "base/settingsfile.h"
#include "childwindows.h"
#include "base/dateformat.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "print/packinglistpreview.h"
#include "records/fanhuifrm.h"
#include "records/fanhuixinxifrm.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Message expected when a double-click on the list hits no row; newSerialWithoutSelectedRow checks
// it comes with the caption 提示 and an error icon.
const QString pointToRow = QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！");
// First message of every completed return, including one with nothing ticked. The packing list
// preview follows it.
const QString success = QStringLiteral("手机返回交付成功！现在开始打印装箱单！");
// insertPhones leaves exactly two records flagged, 0000000005 and 0000000006. A test that expects
// the return to write nothing therefore expects 2, and three returned phones raise it to 5.
const QString returned = QStringLiteral("select count(*) from 流水记录 where 已返回 = 1");
// Heading of the editable new-serial column, used to read and write that cell by name rather than
// by index.
const QString newSerial = QStringLiteral("新串码");

// A phone whose repair outcome is recorded: repaired unless changed with set().
Phone repaired(const QString &number, const QString &intakeDate)
{
    // pickedUp() and set() chain on the same Phone. The copy returned below still accepts more
    // set() calls before insert(), which is how insertPhones turns a repaired phone into an
    // exchanged or sent-back one.
    Phone phone(number, intakeDate);
    phone.pickedUp()
        .set(QStringLiteral("已维修"), 1)
        .set(QStringLiteral("维修日期"), intakeDate)
        .set(QStringLiteral("维修备注"), QStringLiteral("修好"));
    return phone;
}

// Values answerDetails types into the dialog. With confirm left at true, a three-value brace list
// confirms, and only leavingTheDialogChangesNothing passes false.
struct Details {
    QDate date;
    QString waybill;
    QString remark;
    bool confirm = true;
};

// Fills the details dialog the next "确定交付" opens and leaves it with "确定" or "退出".
void answerDetails(const Details &details)
{
    // The handler acts on the next modal dialog. Every test here calls answerDetails before
    // clicking BitBtn4, because that click opens the dialog.
    whenModal([details](QWidget *dialog) {
        namedChild<QDateEdit>(dialog, "DateTimePicker1")->setDate(details.date);
        namedChild<QLineEdit>(dialog, "Edit1")->setText(details.waybill);
        namedChild<QLineEdit>(dialog, "Edit2")->setText(details.remark);
        // BitBtn1 confirms and BitBtn2 leaves; dialogEnterMovesToConfirm shows which of the two
        // sets confirmed().
        QTest::mouseClick(namedChild<QPushButton>(dialog, details.confirm ? "BitBtn1" : "BitBtn2"), Qt::LeftButton);
    });
}

// A loan of the spare phone `spare` (model "M-<spare>") to `borrower` against the phone
// with `faultySerial`, open unless `open` is false.
void lendAgainst(const QString &faultySerial, const QString &spare, const QString &borrower, bool open = true)
{
    // The loan day and the empty brand, colour and accessory fields are fixed. 已返还 is 0 for an
    // open loan and 1 for one given back. The model M-<spare> is what the collect-spares message
    // prints, e.g. B2 gives M-B2.
    ProgramFixture::exec(QStringLiteral("insert into 领用记录(顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码,"
                                        " 备用机品牌, 备用机型号, 备用机颜色, 备用机配件, 已返还)"
                                        " values (?, ?, '', '', '2024-03-02', ?, '', ?, '', '', ?)"),
                         {borrower, faultySerial, spare, QStringLiteral("M-") + spare, open ? 0 : 1});
}

// Reads the whole 装箱单 table ordered by 行号, so a comparison checks both which rows exist and their
// order.
QStringList packingListSerials()
{
    QStringList serials;
    QSqlQuery query(QStringLiteral("select 串码 from 装箱单 order by 行号"));
    while (query.next())
        serials << query.value(0).toString();
    return serials;
}

} // namespace

// Runs each case against a Tfanhui opened as the user "0004", the value a return stores in 返回经手人.
class TestReturn : public WindowTest<Tfanhui> {
    Q_OBJECT

public:
    TestReturn() : WindowTest("0004") {}

private slots:
    // Starts the program first, then installs the preview script so each packing list preview is
    // captured instead of waiting for a person.
    void init();
    void cleanup();

    void openingListsPhonesWaitingForReturn();
    void packingListTitleFromTheShopName();
    void dateSearch_data();
    void dateSearch();
    void customerSearchMatchesTheWholeName();
    void customerListIsFilledAfresh();
    void newSerialInput_data();
    void newSerialInput();
    void newSerialWithoutSelectedRow();
    void dialogEnterMovesToConfirm();
    void returnOfThreePhones();
    void returnedPhoneLeavesTheList();
    void leavingTheDialogChangesNothing();
    void nothingTicked();
    void emptyListDoesNothing();
    void failureRollsBackEverything();
    void readOnlyDatabaseChangesNothing();
    void phoneReturnedSinceTheListWasRead();
    void openingASavedPackingList();
    void openedFromTheMenu();
    void phoneWithAnOpenLoanIsMarked_data();
    void phoneWithAnOpenLoanIsMarked();
    void returnListsTheSparePhonesToCollect();

private:
    static void insertPhones();

};

void TestReturn::init()
{
    start();
    PreviewScript::install();
}

// Undoes init in reverse order: the preview script goes before the program is finished.
void TestReturn::cleanup()
{
    PreviewScript::uninstall();
    finish();
}

// Listed in intake order 0000000002, 0000000003, 0000000001, 0000000008; the others are at
// earlier stages or returned.
void TestReturn::insertPhones()
{
    // Waiting for return and named after a customer; the customer search and the loan tests look
    // it up by that name.
    repaired(QStringLiteral("0000000001"), QStringLiteral("2024-03-10")).set(QStringLiteral("顾客名称"), QStringLiteral("王五")).insert();
    // Exchanged, with NEW2 as the new serial. It has the earliest intake of the listed phones, so
    // it is row 0, which the new-serial and loan tests rely on.
    repaired(QStringLiteral("0000000002"), QStringLiteral("2024-03-01"))
        .set(QStringLiteral("已换机"), 1)
        .set(QStringLiteral("新串码"), QStringLiteral("NEW2"))
        .insert();
    // Sent back unrepaired, not yet returned.
    repaired(QStringLiteral("0000000003"), QStringLiteral("2024-03-05")).set(QStringLiteral("退货"), 1).insert();
    // Picked up, no outcome yet.
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-02-01")).pickedUp().insert();
    // Already returned, so it is not listed, and it is one of the two records counted by
    // `returned`.
    repaired(QStringLiteral("0000000005"), QStringLiteral("2024-02-01")).set(QStringLiteral("已返回"), 1).insert();
    // Sent back and already returned, the second record counted by `returned`.
    repaired(QStringLiteral("0000000006"), QStringLiteral("2024-02-01"))
        .set(QStringLiteral("退货"), 1)
        .set(QStringLiteral("已返回"), 1)
        .insert();
    // Only taken in, neither picked up nor repaired, so it is not listed.
    Phone(QStringLiteral("0000000007"), QStringLiteral("2024-02-01")).insert();
    // Same intake day as 0000000001: the record number decides.
    repaired(QStringLiteral("0000000008"), QStringLiteral("2024-03-10")).set(QStringLiteral("顾客名称"), QStringLiteral("王五")).insert();
}

// Checks what the window shows before any action: its title, the column set, the order of rows,
// the cell texts, the default filters and the packing list title.
void TestReturn::openingListsPhonesWaitingForReturn()
{
    insertPhones();
    openWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("手机返回交付给顾客"));
    // Twenty-six headings. The last, index 25, carries the open-loan mark that
    // phoneWithAnOpenLoanIsMarked tests.
    const QStringList headings{"单据编号", "串码", "型号", "配件", "颜色", "价格", "顾客名称", "电话", "故障现象",
                               "处理意见", "客户要求", "来货日期", "接机日期", "接机备注", "检测日期", "维修日期",
                               "维修价格", "维修人", "维修备注", "已换机", "新串码", "新型号", "新颜色", "新配件",
                               "新价格", "借用备用机"};
    QCOMPARE(list()->model()->columnCount(), headings.size());
    for (int column = 0; column < headings.size(); ++column)
        QCOMPARE(list()->model()->headerData(column, Qt::Horizontal).toString(), headings.at(column));
    QStringList numbers;
    for (int row = 0; row < list()->rowCount(); ++row)
        numbers << list()->cell(row, 0);
    // Intake order: the two phones taken in on the same day, 0000000001 and 0000000008, follow
    // record number.
    QCOMPARE(numbers, (QStringList{"0000000002", "0000000003", "0000000001", "0000000008"}));
    QCOMPARE(list()->cell(0, newSerial), QStringLiteral("NEW2"));
    // The exchanged flag is shown as 是 rather than the stored 1.
    QCOMPARE(list()->cell(0, QStringLiteral("已换机")), QStringLiteral("是"));
    QCOMPARE(list()->cell(0, QStringLiteral("客户发货日期")), DateFormat::text(QDate(2024, 3, 1)));
    QCOMPARE(list()->cell(0, QStringLiteral("维修工程师")), QStringLiteral("老王"));
    QVERIFY(list()->tickedRows().isEmpty());
    // Both date filters start at today, and the customer box starts empty.
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker2")->date(), QDate::currentDate());
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->currentText(), QString());
    // With no shop name set, the title comes from the fixture's default setting.
    QCOMPARE(m_window->packingListTitle(), QStringLiteral("Vesmar手机厂装箱单"));

    // Button1 ticks every row and Button2 clears every tick.
    click("Button1");
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2, 3}));
    click("Button2");
    QVERIFY(list()->tickedRows().isEmpty());
}

void TestReturn::packingListTitleFromTheShopName()
{
    // A quote and a character outside the Basic Multilingual Plane go into the shop name. The
    // title must keep them verbatim, followed by 装箱单.
    QVERIFY(SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("老李'𠀀手机店")));
    openWindow();
    QCOMPARE(m_window->packingListTitle(), QStringLiteral("老李'𠀀手机店装箱单"));
}

// Each row lists the numbers expected, in list order. The intake days in insertPhones decide which
// phones fall inside each range.
void TestReturn::dateSearch_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("one day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << QStringList{"0000000003"};
    QTest::newRow("both ends included") << QDate(2024, 3, 1) << QDate(2024, 3, 5)
                                        << QStringList{"0000000002", "0000000003"};
    // The later day given as from still finds the three phones between the two days, so the range
    // works in either order.
    QTest::newRow("either order") << QDate(2024, 3, 10) << QDate(2024, 3, 5)
                                  << QStringList{"0000000003", "0000000001", "0000000008"};
    // Only phones not waiting for return were taken in during this range, so the list comes back
    // empty.
    QTest::newRow("no phone") << QDate(2024, 2, 1) << QDate(2024, 2, 28) << QStringList();
}

void TestReturn::dateSearch()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, numbers);
    insertPhones();
    openWindow();
    // Ticks every row first, so the last checks can show that a search drops all ticks and shows
    // no prompt.
    click("Button1");
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->setDate(from);
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker2")->setDate(to);
    click("BitBtn3");
    QStringList found;
    for (int row = 0; row < list()->rowCount(); ++row)
        found << list()->cell(row, 0);
    QCOMPARE(found, numbers);
    QVERIFY(list()->tickedRows().isEmpty());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

// The search matches the whole customer name exactly. It also reloads the list, so a tick and a
// typed new serial are lost.
void TestReturn::customerSearchMatchesTheWholeName()
{
    insertPhones();
    openWindow();
    auto *customer = namedChild<QComboBox>(m_window.get(), "ComboBox1");
    customer->setEditText(QStringLiteral("王五"));
    list()->setTicked(0, true);
    list()->setCell(0, newSerial, QStringLiteral("typed"));
    click("BitBtn6");
    QCOMPARE(list()->rowCount(), 2);
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000001"));
    QCOMPARE(list()->cell(1, 0), QStringLiteral("0000000008"));
    QVERIFY(list()->tickedRows().isEmpty());

    // A prefix, a trailing % and a trailing space each find nothing, so the name is not matched as
    // a pattern or trimmed.
    for (const QString &partial : {QStringLiteral("王"), QStringLiteral("王%"), QStringLiteral("王五 ")}) {
        customer->setEditText(partial);
        click("BitBtn6");
        QCOMPARE(list()->rowCount(), 0);
    }
    // BitBtn1 lists every waiting phone again, with the stored NEW2 rather than the earlier typed
    // value.
    click("BitBtn1");
    QCOMPARE(list()->rowCount(), 4);
    QCOMPARE(list()->cell(0, newSerial), QStringLiteral("NEW2"));
}

// The customer box is empty until its popup opens. It is read again on each opening, so a customer
// added in between shows up as one more entry.
void TestReturn::customerListIsFilledAfresh()
{
    insertPhones();
    openWindow();
    auto *customer = namedChild<QComboBox>(m_window.get(), "ComboBox1");
    QCOMPARE(customer->count(), 0);
    customer->showPopup();
    customer->hidePopup();
    const int before = customer->count();
    QVERIFY(before > 0);
    QVERIFY(customer->findText(QStringLiteral("王五")) >= 0);
    Phone(QStringLiteral("0000000009"), QStringLiteral("2024-04-01")).set(QStringLiteral("顾客名称"), QStringLiteral("新顾客")).insert();
    customer->showPopup();
    customer->hidePopup();
    QCOMPARE(customer->count(), before + 1);
    QVERIFY(customer->findText(QStringLiteral("新顾客")) >= 0);
}

// An empty optional stands for cancelling the input prompt. An empty string stands for pressing OK
// with nothing typed.
void TestReturn::newSerialInput_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("serial");
    QTest::newRow("cancel keeps the exchange's serial") << std::optional<QString>() << QStringLiteral("NEW2");
    QTest::newRow("OK with nothing empties it") << std::optional<QString>(QString()) << QString();
    QTest::newRow("a new serial") << std::optional<QString>(QStringLiteral("N'𠀀\"9")) << QStringLiteral("N'𠀀\"9");
}

// Double-clicking row 0, the exchanged 0000000002, asks for a new serial with an empty starting
// value. The answer goes into the list cell, or is ignored on cancel. The return then stores that
// cell's text both on the record and in the packing list.
void TestReturn::newSerialInput()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, serial);
    insertPhones();
    openWindow();
    Prompt::Script::answerInput(answer);

    doubleClickRow(list(), 0);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).kind, Prompt::Shown::Kind::Input);
    QCOMPARE(shown.at(0).caption, QStringLiteral("请输入"));
    QCOMPARE(shown.at(0).text, QStringLiteral("请输入新串号          "));
    QCOMPARE(shown.at(0).value, QString());
    QCOMPARE(list()->cell(0, newSerial), serial);

    // The return writes the serial the list holds.
    list()->setTicked(0, true);
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});
    click("BitBtn4");
    QCOMPARE(Sql::text(storedField(QStringLiteral("0000000002"), QStringLiteral("新串码"))), serial);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 新串码 from 装箱单")).toString(), serial);
}

// Double-clicks in the viewport's bottom-left corner, where no row is expected. The window then
// shows one error message and no input prompt.
void TestReturn::newSerialWithoutSelectedRow()
{
    insertPhones();
    openWindow();
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 5));
    QCOMPARE(Prompt::Script::messages(), QStringList{pointToRow});
    QCOMPARE(Prompt::Script::shown().at(0).caption, QStringLiteral("提示"));
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Error);
}

// Builds the dialog directly, without the return window. Enter steps the focus from the date
// through Edit1 and Edit2 to BitBtn1. Enter on BitBtn1 confirms and hides the dialog.
void TestReturn::dialogEnterMovesToConfirm()
{
    Tfanhuixinxi dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("返回详细信息"));
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("DateTimePicker1"));
    QCOMPARE(namedChild<QDateEdit>(&dialog, "DateTimePicker1")->date(), QDate::currentDate());
    for (const char *next : {"Edit1", "Edit2", "BitBtn1"}) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.focusWidget()->objectName(), QString::fromLatin1(next));
    }
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.confirmed());
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.confirmed());

    // Showing it again starts afresh.
    namedChild<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("SF1"));
    // show() resets confirmed() and clears Edit1, so a second use does not inherit the first one's
    // answer.
    dialog.show();
    QVERIFY(!dialog.confirmed());
    QCOMPARE(namedChild<QLineEdit>(&dialog, "Edit1")->text(), QString());
    QTest::mouseClick(namedChild<QPushButton>(&dialog, "BitBtn2"), Qt::LeftButton);
    QVERIFY(!dialog.confirmed());
}

// Rows 0, 1 and 3 are 0000000002, 0000000003 and 0000000008. Quotes and characters outside the
// Basic Multilingual Plane in the customer, request, waybill and remark must come back unchanged
// in the database, the preview, the workbook and the PDF.
void TestReturn::returnOfThreePhones()
{
    insertPhones();
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 顾客名称 = ?, 客户要求 = ? where 编号 = '0000000003'"),
                         {QStringLiteral("“张'三”ő€"), QStringLiteral("快\"点")});
    // A leftover packing list row of this desk must be gone once the return has run.
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 服务台) values ('old', ?)"), {Session::desk()});
    openWindow();
    for (int row : {0, 1, 3})
        list()->setTicked(row, true);
    const QString waybill = QStringLiteral("SF'12\"ő€");
    const QString remark = QStringLiteral("它's \"𠀀\"");
    answerDetails({QDate(2024, 6, 1), waybill, remark});
    // The step below records these values while the preview is open, so the checks can show what
    // had already happened by then.
    int committedWhileShown = -1;
    int packingRowsWhileShown = -1;
    bool windowShownWhilePreviewed = false;
    const QString pdf = m_program->folder() + QStringLiteral("/return.pdf");
    const QString workbook = m_program->folder() + QStringLiteral("/return.xls");
    // The step runs while the preview is shown. It writes the previewed list to a PDF and saves
    // the workbook through a scripted file choice, which adds the second message.
    PreviewScript::setStep([&](PackingListPreview &preview) {
        committedWhileShown = committedCount(*m_program, returned);
        packingRowsWhileShown = ProgramFixture::scalar(QStringLiteral("select count(*) from 装箱单")).toInt();
        windowShownWhilePreviewed = m_window->isVisible();
        QString error;
        QVERIFY2(PackingListReport::writePdf(preview.packingList(), pdf, &error), qPrintable(error));
        Prompt::Script::answerFile(Prompt::FileChoice{workbook, 0});
        preview.saveWorkbook();
    });

    click("BitBtn4");

    QCOMPARE(Prompt::Script::messages(), (QStringList{success, QStringLiteral("保存成功！")}));
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Information);
    // 5 = the 2 earlier returns + the 3 ticked phones, so the return is committed before the
    // preview appears. The window stays visible during the preview and closes only afterwards.
    QCOMPARE(committedWhileShown, 5);
    // Three rows, not four: the leftover 'old' row was removed before the ticked phones were
    // written.
    QCOMPARE(packingRowsWhileShown, 3);
    QVERIFY(windowShownWhilePreviewed);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(committedCount(*m_program, returned), 5);

    // One packing row per ticked phone, in list order, holding each phone's 串码 from the Phone
    // fixture.
    QCOMPARE(packingListSerials(), (QStringList{"86000000000002", "86000000000003", "86000000000008"}));
    QCOMPARE(PreviewScript::shown().size(), 1);
    const PackingList shown = PreviewScript::shown().at(0);
    QCOMPARE(shown.title, QStringLiteral("Vesmar手机厂装箱单"));
    QCOMPARE(shown.date, DateFormat::text(QDate(2024, 6, 1)));
    QCOMPARE(shown.waybill, waybill);
    QCOMPARE(shown.rows.size(), 3);
    // The rows follow the ticked list rows, so index 1 is 0000000003, the record with the edited
    // customer and request.
    QCOMPARE(shown.rows.at(0).newSerial, QStringLiteral("NEW2"));
    QCOMPARE(shown.rows.at(1).customer, QStringLiteral("“张'三”ő€"));
    QCOMPARE(shown.rows.at(1).request, QStringLiteral("快\"点"));
    QCOMPARE(shown.rows.at(2).customer, QStringLiteral("王五"));
    QCOMPARE(shown.rows.at(2).arrival, DateFormat::text(QDate(2024, 3, 10)));
    QCOMPARE(shown.rows.at(2).technician, QStringLiteral("老王"));

    for (const QString number : {"0000000002", "0000000003", "0000000008"}) {
        QCOMPARE(storedField(number, QStringLiteral("已返回")).toInt(), 1);
        // The dialog's date is stored as yyyy-MM-dd text, whatever DateFormat shows in the list.
        QCOMPARE(storedField(number, QStringLiteral("返回日期")).toString(), QStringLiteral("2024-06-01"));
        QCOMPARE(storedField(number, QStringLiteral("返回经手人")).toString(), QStringLiteral("0004"));
        QCOMPARE(storedField(number, QStringLiteral("返回备注")).toString(), remark);
        QCOMPARE(storedField(number, QStringLiteral("快递单号")).toString(), waybill);
    }
    // The unticked phone keeps its flag at 0 and gets no waybill.
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已返回")).toInt(), 0);
    QVERIFY(storedField(QStringLiteral("0000000001"), QStringLiteral("快递单号")).isNull());

    // The workbook, read by xlrd: the waybill in the header row, the customers by their rows,
    // the notice after a blank row.
    const QJsonArray rows = xlsRows(workbook);
    QCOMPARE(rows.size(), 3 + 3 + 2);
    // Data rows start after the three header rows, so row 4 is the second ticked phone,
    // 0000000003. Its customer is in column 10 and its request in column 5.
    QCOMPARE(rows.at(1).toArray().at(7).toString(), waybill);
    QCOMPARE(rows.at(4).toArray().at(10).toString(), QStringLiteral("“张'三”ő€"));
    QCOMPARE(rows.at(4).toArray().at(5).toString(), QStringLiteral("快\"点"));

    // The PDF: each text in its box (millimetres from the paper's edge: 15 mm margins, the
    // title band 9.0, the page header 12.7, rows of 5.8); 序号 1 to 3 down their cells.
    const QList<PdfWord> words = pdfWords(pdf);
    QStringList outside;
    // Title box: x 15 + 1.1 and y 15 + 2.1 from the top-left of the paper.
    QCOMPARE(pdfTextInBox(words, 0, 15 + 1.1, 15 + 2.1, 177.8, 5.8, &outside), QStringLiteral("Vesmar手机厂装箱单"));
    // The page header starts at 15 + 9.0 = 24 mm, so its texts sit at 24 + 0.8. 顾客02 is the
    // customer of the first listed phone.
    QCOMPARE(pdfTextInBox(words, 0, 15 + 17.7, 24 + 0.8, 59.3, 4.8, &outside), QStringLiteral("顾客02"));
    QCOMPARE(pdfTextInBox(words, 0, 15 + 137.1, 24 + 0.8, 42.1, 4.8, &outside), waybill);
    for (int line = 1; line <= 3; ++line)
        QCOMPARE(pdfTextInBox(words, 0, 15 + 0.3, 36.7 + 5.8 * (line - 1), 9.5, 5.8, &outside), QString::number(line));
    // The notice box begins 297 − 15 − 17.5 + 3.2 = 267.7 mm from the top edge. Only its opening
    // words are compared.
    QVERIFY(pdfTextInBox(words, 0, 15 + 2.1, 297 - 15 - 17.5 + 3.2, 173.6, 12.2, &outside)
                .startsWith(QStringLiteral("此单返厂业务已按照您要求处理完毕")));
    // The list that pdfTextInBox fills must be empty, or the words it holds are printed.
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
}

// Row 2 is 0000000001. After its return the window closes, and reopening it lists the other three
// waiting phones.
void TestReturn::returnedPhoneLeavesTheList()
{
    insertPhones();
    openWindow();
    list()->setTicked(2, true);
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});
    click("BitBtn4");
    QVERIFY(!m_window->isVisible());
    openWindow();
    QCOMPARE(list()->rowCount(), 3);
    for (int row = 0; row < list()->rowCount(); ++row)
        QVERIFY(list()->cell(row, 0) != QStringLiteral("0000000001"));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已返回")).toInt(), 1);
}

// Leaving the dialog with BitBtn2 ends the action. There is no prompt and no preview, the window
// stays open, and neither the packing list nor any record changes.
void TestReturn::leavingTheDialogChangesNothing()
{
    insertPhones();
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 服务台) values ('old', ?)"), {Session::desk()});
    openWindow();
    click("Button1");
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString(), false});
    click("BitBtn4");
    QVERIFY(Prompt::Script::shown().isEmpty());
    QVERIFY(PreviewScript::shown().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(packingListSerials(), QStringList{"old"});
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 2);
}

// With nothing ticked the dialog still runs and the return still completes. The preview shows no
// rows, this desk's old packing row is deleted, and no record is flagged.
void TestReturn::nothingTicked()
{
    insertPhones();
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 服务台) values ('old', ?)"), {Session::desk()});
    openWindow();
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});
    click("BitBtn4");
    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QCOMPARE(PreviewScript::shown().size(), 1);
    QVERIFY(PreviewScript::shown().at(0).rows.isEmpty());
    QVERIFY(!m_window->isVisible());
    QVERIFY(packingListSerials().isEmpty());
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 2);
}

// No phones are listed. The timer closes any modal dialog that appears, so the test cannot block,
// and qWait gives it the chance to run before the checks.
void TestReturn::emptyListDoesNothing()
{
    openWindow();
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    click("BitBtn4");
    QTest::qWait(10);
    QVERIFY(!dialogShown);
    QVERIFY(Prompt::Script::shown().isEmpty());
    QVERIFY(m_window->isVisible());
}

// A trigger refuses setting 已返回 on 0000000008, the last of the four ticked phones. Writes made for
// the earlier phones must be undone as well: 0000000003's typed serial, the flags and the packing
// list.
void TestReturn::failureRollsBackEverything()
{
    insertPhones();
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 服务台) values ('old', ?)"), {Session::desk()});
    // The database refuses the last phone, as a locked or broken row would.
    ProgramFixture::refuseWrites(QStringLiteral("refuse"), QStringLiteral("update of 已返回"), QStringLiteral("流水记录"),
                                 QStringLiteral("new.编号 = '0000000008'"), QStringLiteral("记录被锁定"));
    openWindow();
    click("Button1");
    list()->setCell(1, newSerial, QStringLiteral("typed"));
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});

    click("BitBtn4");

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    // The one prompt carries the database's own error text and no icon. The window keeps its rows,
    // ticks and typed cell, so the user can try again.
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("记录被锁定")), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(0).icon, Prompt::Icon::None);
    QVERIFY(PreviewScript::shown().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(list()->rowCount(), 4);
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(list()->cell(1, newSerial), QStringLiteral("typed"));
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 2);
    QVERIFY(storedField(QStringLiteral("0000000003"), QStringLiteral("新串码")).isNull());
    QCOMPARE(packingListSerials(), QStringList{QStringLiteral("old")});
}

void TestReturn::readOnlyDatabaseChangesNothing()
{
    insertPhones();
    openWindow();
    click("Button1");
    ProgramFixture::setReadOnly(true);
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});

    click("BitBtn4");

    ProgramFixture::setReadOnly(false);
    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    // The wording of the read-only error depends on the engine: SQLite reports "readonly", the
    // other engine "read-only".
    QVERIFY2(messages.at(0).contains(ProgramFixture::engine() == Engine::SQLite ? QStringLiteral("readonly")
                                                                               : QStringLiteral("read-only")),
             qPrintable(messages.at(0)));
    QVERIFY(PreviewScript::shown().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 2);
}

// 0000000001 is flagged returned behind the window's back after the list was read. The return must
// refuse, naming that record.
void TestReturn::phoneReturnedSinceTheListWasRead()
{
    insertPhones();
    openWindow();
    click("Button1");
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 已返回 = 1 where 编号 = '0000000001'"));
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});

    click("BitBtn4");

    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QStringLiteral("0000000001")), qPrintable(messages.at(0)));
    QVERIFY(m_window->isVisible());
    // 3 = the 2 earlier returns + the outside update. Nothing from this attempt was written: there
    // is no waybill on 0000000002 and no packing row.
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 3);
    QVERIFY(storedField(QStringLiteral("0000000002"), QStringLiteral("快递单号")).isNull());
    QVERIFY(packingListSerials().isEmpty());
}

// BitBtn5 asks for a file and previews a packing list saved earlier, which must equal the one
// saved. It writes nothing, so the window stays open.
void TestReturn::openingASavedPackingList()
{
    PackingListRow row;
    row.customer = QStringLiteral("甲");
    row.model = QStringLiteral("X1");
    PackingList saved{QStringLiteral("老店装箱单"), QStringLiteral("2024-06-01"), QStringLiteral("SF9"), {row}};
    const QString path = m_program->folder() + QStringLiteral("/saved.zxd");
    QString error;
    QVERIFY(PackingListReport::save(saved, path, &error));
    openWindow();
    Prompt::Script::answerFile(Prompt::FileChoice{path, 0});
    click("BitBtn5");
    QCOMPARE(Prompt::Script::shown().at(0).kind, Prompt::Shown::Kind::OpenFile);
    QCOMPARE(PreviewScript::shown().size(), 1);
    QVERIFY(PreviewScript::shown().at(0) == saved);
    QVERIFY(m_window->isVisible());
}

// Opens the window the way a user would. Clicking menu item N31 twice gives a single sub-window,
// and a completed return closes it.
void TestReturn::openedFromTheMenu()
{
    insertPhones();
    TMAIN mainWindow;
    ChildWindows::registerAll(mainWindow);
    mainWindow.show();
    mainWindow.clickItem(QStringLiteral("N31"));
    mainWindow.clickItem(QStringLiteral("N31"));
    QCOMPARE(mainWindow.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *child = mainWindow.mdiArea()->subWindowList().constFirst();
    QCOMPARE(child->windowTitle(), QStringLiteral("手机返回交付给顾客"));
    auto *window = qobject_cast<Tfanhui *>(child->widget());
    QVERIFY(window);
    QCOMPARE(namedChild<CheckList>(window, "DBAdvListView1")->rowCount(), 4);
    namedChild<CheckList>(window, "DBAdvListView1")->setTicked(0, true);
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});
    QTest::mouseClick(namedChild<QPushButton>(window, "BitBtn4"), Qt::LeftButton);
    // QTRY_VERIFY waits for the sub-window list to empty rather than checking only once.
    QTRY_VERIFY(mainWindow.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(ProgramFixture::scalar(returned).toInt(), 3);
}

// The mark is the spare phone's serial when an open loan names the phone's 串码 exactly. An empty
// mark means no loan applies.
void TestReturn::phoneWithAnOpenLoanIsMarked_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("serial");      // the phone's 串码
    QTest::addColumn<QString>("lentAgainst"); // the loan's 故障机串码
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("mark");
    QTest::newRow("open loan") << "0000000001" << "A1" << "A1" << true << "B1";
    QTest::newRow("loan returned") << "0000000001" << "A1" << "A1" << false << "";
    QTest::newRow("another phone's loan") << "0000000001" << "A1" << "A11" << true << "";
    // "a1 " differs from A1 only in case and a trailing space, and it does not match.
    QTest::newRow("serial matched exactly") << "0000000001" << "A1" << "a1 " << true << "";
    // An empty 串码 matches no loan, even a loan whose serial is empty too.
    QTest::newRow("phone and loan without serial") << "0000000001" << "" << "" << true << "";
    // The customer never had the exchange's new unit: a loan names the phone they sent in.
    QTest::newRow("loan on the new unit's serial") << "0000000002" << "A2" << "NEW2" << true << "";
    QTest::newRow("exchanged phone's own serial") << "0000000002" << "A2" << "A2" << true << "B1";
}

// Gives the chosen phone the serial from the data row, then adds one loan of spare B1.
void TestReturn::phoneWithAnOpenLoanIsMarked()
{
    QFETCH(QString, number);
    QFETCH(QString, serial);
    QFETCH(QString, lentAgainst);
    QFETCH(bool, open);
    QFETCH(QString, mark);
    insertPhones();
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 串码 = ? where 编号 = ?"), {serial, number});
    lendAgainst(lentAgainst, QStringLiteral("B1"), QStringLiteral("张三"), open);
    openWindow();

    // Index 25 is the last heading listed in openingListsPhonesWaitingForReturn. The next line
    // checks it before the cells are read.
    constexpr int markCell = 25;
    QCOMPARE(list()->model()->headerData(markCell, Qt::Horizontal).toString(), QStringLiteral("借用备用机"));
    for (int row = 0; row < list()->rowCount(); ++row) {
        const bool thisPhone = list()->cell(row, 0) == number;
        QCOMPARE(list()->cell(row, markCell), thisPhone ? mark : QString());
        // The whole row stands out, in a colour its text stays readable on.
        for (int column : {0, 1, markCell}) {
            const QVariant background = list()->model()->index(row, column).data(Qt::BackgroundRole);
            // Only the marked row gets a background, and it must be light: lightness above 180 on
            // Qt's 0–255 scale.
            QCOMPARE(background.isValid(), thisPhone && !mark.isEmpty());
            if (background.isValid())
                QVERIFY(background.value<QColor>().lightness() > 180);
        }
    }
    // The searches list the mark too.
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(
        Sql::text(storedField(number, QStringLiteral("顾客名称"))));
    click("BitBtn6");
    QCOMPARE(list()->cell(0, 0), number);
    QCOMPARE(list()->cell(0, markCell), mark);
}

// Ticks 0000000002 and 0000000008. Only open loans against ticked phones are listed: B2 and B3, in
// the order the loans were added. The closed B8 and the unticked phone's B1 are left out.
void TestReturn::returnListsTheSparePhonesToCollect()
{
    insertPhones();
    // The exchanged 0000000002 has two spare phones out, 0000000008 one already back, the
    // unticked 0000000001 one out.
    lendAgainst(QStringLiteral("86000000000002"), QStringLiteral("B2"), QStringLiteral("张三"));
    lendAgainst(QStringLiteral("86000000000008"), QStringLiteral("B8"), QStringLiteral("李四"), false);
    lendAgainst(QStringLiteral("86000000000001"), QStringLiteral("B1"), QStringLiteral("王五"));
    lendAgainst(QStringLiteral("86000000000002"), QStringLiteral("B3"), QStringLiteral("张三"));
    openWindow();
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000002"));
    QCOMPARE(list()->cell(3, 0), QStringLiteral("0000000008"));
    list()->setTicked(0, true);
    list()->setTicked(3, true);
    QStringList shownBeforePreview;
    // The step captures the messages shown before the preview opens. Matching the final list shows
    // the warning comes before the preview, not after it.
    PreviewScript::setStep([&](PackingListPreview &) { shownBeforePreview = Prompt::Script::messages(); });
    answerDetails({QDate(2024, 6, 1), QStringLiteral("SF1"), QString()});

    click("BitBtn4");

    const QStringList expected{
        success, QStringLiteral("请收回以下备用机：\n"
                                "B2  M-B2  借用人：张三  顾客：顾客02\n"
                                "B3  M-B3  借用人：张三  顾客：顾客02")};
    QCOMPARE(Prompt::Script::messages(), expected);
    QCOMPARE(shownBeforePreview, expected);
    QCOMPARE(Prompt::Script::shown().at(1).caption, QStringLiteral("提示"));
    // The collect-spares message is the second prompt and carries a warning icon.
    QCOMPARE(Prompt::Script::shown().at(1).icon, Prompt::Icon::Warning);
    QVERIFY(!m_window->isVisible());
    // The return itself is as without loans: the packing list, and the loans left open.
    QCOMPARE(packingListSerials(), (QStringList{"86000000000002", "86000000000008"}));
    // 3 = the loans inserted open (B2, B1 and B3). A return leaves every loan open.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 领用记录 where 已返还 = 0")).toInt(), 3);
}

QTEST_MAIN(TestReturn)
#include "tst_return.moc"
