// The lending window Tlingyong through its named controls: the scan, the searches for a
// free phone, and the loan.

#include "fixture.h"
#include "loanertest.h"
#include "../records/stagewindowtest.h"
#include "loaners/lingyongfrm.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The exact text the window must show after a loan is written; tests compare the recorded prompts
// against it word for word, so any change in wording fails them.
const QString success = QStringLiteral("备用手机领用录入成功！");
// Shown when a scanned serial has no row in the stock table; tests expect it with the caption 提示.
const QString notInStock = QStringLiteral("此串码不存在！");
// Shown when the scanned phone's row is marked lent; tests expect it with the caption 系统提示, unlike
// the not-in-stock refusal.
const QString alreadyLent = QStringLiteral("此串码的手机已经领用！");

// Counts every loan row; since each test starts from a new fixture and addStock writes no loans,
// zero here proves that a refused or failed loan left nothing behind.
int loanRows() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 领用记录")).toInt(); }

} // namespace

// Each slot drives a newly built Tlingyong against a new ProgramFixture, finding controls only by
// object name through namedChild, so renaming a control in the window breaks the lookups here.
class TestLending : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no state
    // carries over between rows.
    void init();
    // Drops the window first and the fixture after, the reverse of their creation, so the window
    // never outlives the fixture it was opened on.
    void cleanup();

    void opensEmptyWithTodayAndNoResult();
    void scanFillsThePhoneAndMovesToTheCustomer();
    void scanRefusesUnknownAndLentPhones_data();
    void scanRefusesUnknownAndLentPhones();
    void searchListsFreePhonesAndEmptiesTheForm_data();
    void searchListsFreePhonesAndEmptiesTheForm();
    void pickByEnterOrDoubleClick_data();
    void pickByEnterOrDoubleClick();
    void pickFromAnEmptyResultHidesIt();
    void hideButtonHidesTheResult();
    void enterMovesThroughTheCustomerFields();
    void confirmRefusals_data();
    void confirmRefusals();
    void loanIsWrittenWithTheDatePickedAndTheFormReset();
    void editedDetailsGoIntoTheLoanRowOnly();
    void lentPhoneIsRefusedAndMissingFromSearches();
    void failingStockUpdateLeavesNoLoanRow();

private:
    // Must come after the stock is added, because the tests expect the window to find that stock
    // when searching and scanning.
    void openWindow();
    QLineEdit *edit(const char *name) const { return namedChild<QLineEdit>(m_window.get(), name); }
    // The search result grid; whether a result is showing is judged by its panel, Panel1, rather
    // than by the grid itself.
    DataGrid *result() const { return namedChild<DataGrid>(m_window.get(), "DBGridEh1"); }
    QWidget *resultPanel() const { return namedChild<QWidget>(m_window.get(), "Panel1"); }
    QDateEdit *date() const { return namedChild<QDateEdit>(m_window.get(), "DateTimePicker1"); }
    void scan(const QString &serial);
    void lendTo(const QString &serial, const QString &customer);
    // Fixed stock the searches rely on: 华为 matches A1 and D4 among free phones, and 白 matches only
    // D4, because B2 is lent.
    static void addStock();

    // Created in init for every test and data row, then reset in cleanup.
    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Tlingyong> m_window;
};

// Only the fixture is made here; each test adds its stock and then opens the window itself, in
// that order.
void TestLending::init() { m_program = std::make_unique<ProgramFixture>(); }

void TestLending::cleanup()
{
    m_window.reset();
    m_program.reset();
}

void TestLending::openWindow()
{
    // The window is created and shown only after the test has written its rows.
    m_window = std::make_unique<Tlingyong>();
    m_window->show();
    // Focus checks need an active window, so the test fails here if the window never becomes
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Forgets any prompt shown while opening, so each test sees only the prompts its own steps
    // caused.
    Prompt::Script::clearShown();
}

// A1, C3 and D4 free; B2 lent out.
void TestLending::addStock()
{
    addSparePhone(QStringLiteral("A1"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                  QStringLiteral("充电器"));
    addSparePhone(QStringLiteral("B2"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("白"),
                  QStringLiteral("耳机"), QStringLiteral("张三"), QStringLiteral("2024-01-05"));
    addSparePhone(QStringLiteral("C3"), QStringLiteral("小米"), QStringLiteral("8"), QStringLiteral("蓝"),
                  QStringLiteral(""));
    addSparePhone(QStringLiteral("D4"), QStringLiteral("华为"), QStringLiteral("Mate"), QStringLiteral("白"),
                  QStringLiteral("充电器,耳机"));
}

// As a bar-code reader does: the serial typed into the scan box, then Enter.
void TestLending::scan(const QString &serial)
{
    // Focus is put in the scan box first, as it is when a reader types into it, so the window's
    // move of focus afterwards can be checked.
    edit("Edit1")->setFocus();
    QTest::keyClicks(edit("Edit1"), serial);
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);
}

// The customer is set directly rather than typed, so no Enter reaches Edit7; the click on BitBtn1
// is the confirmation.
void TestLending::lendTo(const QString &serial, const QString &customer)
{
    scan(serial);
    edit("Edit7")->setText(customer);
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn1"), Qt::LeftButton);
}

// Stock is present, yet nothing is listed: the result panel stays hidden until a search is made.
void TestLending::opensEmptyWithTodayAndNoResult()
{
    addStock();
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("备用手机领用"));
    QCOMPARE(edit("Edit1")->accessibleName(), QStringLiteral("扫描串码或输入串码后回车"));
    QVERIFY(edit("Edit2")->isReadOnly());
    QCOMPARE(date()->date(), QDate::currentDate());
    QVERIFY(!resultPanel()->isVisible());
    QCOMPARE(m_window->focusWidget(), edit("Edit1"));
    // The four search buttons, one each for brand, model, colour and accessories, share this
    // tooltip.
    for (const char *name : {"BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"})
        QCOMPARE(namedChild<QPushButton>(m_window.get(), name)->toolTip(), QStringLiteral("模糊查找"));
}

// The customer is entered before the scan, to show that a successful scan fills the phone fields
// but leaves Edit7 alone.
void TestLending::scanFillsThePhoneAndMovesToTheCustomer()
{
    addStock();
    openWindow();
    edit("Edit7")->setText(QStringLiteral("李四"));
    scan(QStringLiteral("D4"));
    // A free phone raises no prompt at all.
    QVERIFY(Prompt::Script::shown().isEmpty());
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("D4"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("D4"));
    QCOMPARE(edit("Edit3")->text(), QStringLiteral("华为"));
    QCOMPARE(edit("Edit4")->text(), QStringLiteral("Mate"));
    QCOMPARE(edit("Edit5")->text(), QStringLiteral("白"));
    QCOMPARE(edit("Edit6")->text(), QStringLiteral("充电器,耳机"));
    QCOMPARE(edit("Edit7")->text(), QStringLiteral("李四"));
    QCOMPARE(m_window->focusWidget(), edit("Edit7"));
}

// The second row shows that the serial is not trimmed: " A1" with a leading blank is looked up as
// typed and not found.
void TestLending::scanRefusesUnknownAndLentPhones_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("not in stock") << "Z9" << notInStock << "提示";
    QTest::newRow("blanks around are part of the serial") << " A1" << notInStock << "提示";
    QTest::newRow("lent out") << "B2" << alreadyLent << "系统提示";
}

void TestLending::scanRefusesUnknownAndLentPhones()
{
    QFETCH(QString, serial);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    addStock();
    openWindow();
    scan(serial);
    QCOMPARE(Prompt::Script::messages(), QStringList{message});
    QCOMPARE(Prompt::Script::shown().first().caption, caption);
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
    // After either refusal the scan box and the looked-up serial are both emptied, and focus
    // returns to the scan box for a new scan.
    QCOMPARE(edit("Edit1")->text(), QString());
    QCOMPARE(edit("Edit2")->text(), QString());
    QCOMPARE(m_window->focusWidget(), edit("Edit1"));
}

// An empty button means the search is started by Enter in the box. For example, model "P3" partly
// matches P30 on A1 and B2, but B2 is lent, so only A1 is listed; an empty accessories text lists
// all three free phones, C3 included, though its accessories are empty.
void TestLending::searchListsFreePhonesAndEmptiesTheForm_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("serials");
    QTest::newRow("brand by its button") << QByteArray("Edit3") << QByteArray("BitBtn5") << "华为" << QStringList{"A1", "D4"};
    QTest::newRow("model by Enter") << QByteArray("Edit4") << QByteArray() << "P3" << QStringList{"A1"};
    QTest::newRow("colour by its button") << QByteArray("Edit5") << QByteArray("BitBtn7") << "白" << QStringList{"D4"};
    QTest::newRow("accessories, empty: every free phone") << QByteArray("Edit6") << QByteArray("BitBtn8") << ""
                                                          << QStringList{"A1", "C3", "D4"};
}

void TestLending::searchListsFreePhonesAndEmptiesTheForm()
{
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, button);
    QFETCH(QString, text);
    QFETCH(QStringList, serials);
    addStock();
    openWindow();
    // A scanned phone, old text in every customer field and a past date give the search something
    // to empty.
    scan(QStringLiteral("C3"));
    for (const char *name : {"Edit7", "Edit8", "Edit9"})
        edit(name)->setText(QStringLiteral("旧"));
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("旧"));
    date()->setDate(QDate(2024, 1, 1));

    edit(box.constData())->setText(text);
    if (button.isEmpty())
        QTest::keyClick(edit(box.constData()), Qt::Key_Return);
    else
        QTest::mouseClick(namedChild<QPushButton>(m_window.get(), button.constData()), Qt::LeftButton);

    QVERIFY(resultPanel()->isVisible());
    QCOMPARE(gridTitles(result()), (QStringList{"串码", "品牌", "型号", "颜色"}));
    QCOMPARE(gridValues(result(), QStringLiteral("串码")), serials);
    // Focus lands on the grid's inner view, so the check asks whether the grid contains the
    // focused widget.
    QVERIFY(result()->isAncestorOf(m_window->focusWidget()));
    QCOMPARE(edit(box.constData())->text(), text);
    // Every line edit but the searched one must be empty, including the scan box and the looked-up
    // serial filled by the scan.
    for (const char *name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"}) {
        if (box != name)
            QCOMPARE(edit(name)->text(), QString());
    }
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->currentText(), QString());
    QCOMPARE(date()->date(), QDate::currentDate());
}

void TestLending::pickByEnterOrDoubleClick_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("double-click") << false;
}

// A 华为 search lists A1 then D4, so row 1 is D4; picking it by either means hides the panel, fills
// the phone fields as a scan would, and moves focus to the customer.
void TestLending::pickByEnterOrDoubleClick()
{
    QFETCH(bool, byEnter);
    addStock();
    openWindow();
    edit("Edit3")->setText(QStringLiteral("华为"));
    QTest::keyClick(edit("Edit3"), Qt::Key_Return);
    if (byEnter) {
        result()->setCurrentRow(1);
        QTest::keyClick(result()->view(), Qt::Key_Return);
    } else {
        doubleClickGridRow(result(), 1);
    }
    QVERIFY(!resultPanel()->isVisible());
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("D4"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("D4"));
    QCOMPARE(edit("Edit6")->text(), QStringLiteral("充电器,耳机"));
    QCOMPARE(m_window->focusWidget(), edit("Edit7"));
}

// Enter in an empty result only hides the panel: no phone is filled and no prompt is shown.
void TestLending::pickFromAnEmptyResultHidesIt()
{
    addStock();
    openWindow();
    edit("Edit4")->setText(QStringLiteral("没有这个型号"));
    QTest::keyClick(edit("Edit4"), Qt::Key_Return);
    QVERIFY(resultPanel()->isVisible());
    QCOMPARE(result()->rowCount(), 0);
    QTest::keyClick(result()->view(), Qt::Key_Return);
    QVERIFY(!resultPanel()->isVisible());
    QCOMPARE(edit("Edit2")->text(), QString());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

void TestLending::hideButtonHidesTheResult()
{
    addStock();
    openWindow();
    // The brand box is empty here, so the search still runs and shows the panel.
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn5"), Qt::LeftButton);
    QVERIFY(resultPanel()->isVisible());
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn3"), Qt::LeftButton);
    QVERIFY(!resultPanel()->isVisible());
}

// After the customer field, each Enter moves focus one step along the order below, and the last
// Enter, on the confirm button, writes the loan.
void TestLending::enterMovesThroughTheCustomerFields()
{
    addStock();
    openWindow();
    scan(QStringLiteral("A1"));
    // The date picker is followed by the confirm button, so Enter never skips a field on the way.
    const char *order[] = {"Edit8", "ComboBox1", "Edit9", "DateTimePicker1", "BitBtn1"};
    edit("Edit7")->setText(QStringLiteral("王五"));
    for (const char *next : order) {
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
        QWidget *focused = m_window->focusWidget();
        // A combo box or date edit can hand focus to an unnamed inner widget, so the walk climbs
        // to the first named ancestor before comparing.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentWidget();
        QCOMPARE(focused->objectName(), QString::fromLatin1(next));
    }
    QVERIFY(Prompt::Script::shown().isEmpty());
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
    QCOMPARE(Prompt::Script::messages(), QStringList{success});
}

// The middle row shows that the confirmation checks the looked-up serial in Edit2, not the scan
// box: A1 typed without Enter is still refused as empty.
void TestLending::confirmRefusals_data()
{
    QTest::addColumn<QString>("typedSerial");
    QTest::addColumn<bool>("lookedUp");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("focus");
    QTest::newRow("nothing looked up") << "" << false << "张三" << "备用手机串码不能为空！" << QByteArray("Edit1");
    QTest::newRow("serial typed without Enter") << "A1" << false << "张三" << "备用手机串码不能为空！"
                                                << QByteArray("Edit1");
    QTest::newRow("no customer") << "A1" << true << "" << "顾客姓名不能为空！" << QByteArray("Edit7");
}

void TestLending::confirmRefusals()
{
    QFETCH(QString, typedSerial);
    QFETCH(bool, lookedUp);
    QFETCH(QString, customer);
    QFETCH(QString, message);
    QFETCH(QByteArray, focus);
    addStock();
    openWindow();
    if (lookedUp)
        scan(typedSerial);
    else
        edit("Edit1")->setText(typedSerial);
    edit("Edit7")->setText(customer);
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn1"), Qt::LeftButton);
    QCOMPARE(Prompt::Script::messages(), QStringList{message});
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
    QCOMPARE(m_window->focusWidget()->objectName(), QString::fromLatin1(focus));
    QCOMPARE(loanRows(), 0);
    // Only B2, lent by addStock, is marked lent, so a refused confirmation changed no stock row.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 领用 = 1")).toInt(), 1);
}

// The customer's name holds a single quote and the date is a leap day; the rows below must hold
// both exactly as entered.
void TestLending::loanIsWrittenWithTheDatePickedAndTheFormReset()
{
    addStock();
    openWindow();
    scan(QStringLiteral("A1"));
    edit("Edit7")->setText(QStringLiteral("王'五"));
    edit("Edit8")->setText(QStringLiteral("860000000001"));
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("X1"));
    edit("Edit9")->setText(QStringLiteral("屏幕坏"));
    date()->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn1"), Qt::LeftButton);

    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("系统提示"));
    // The success prompt uses the question icon with an Ok button and the caption 系统提示.
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Question);
    QCOMPARE(Prompt::Script::shown().first().buttons, Prompt::Buttons::Ok);
    // The quoted name is bound as a parameter, so the match depends only on what the window
    // stored; the new loan must be unreturned, with no return date.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral(
                 "select count(*) from 领用记录 where 顾客 = ? and 故障机串码 = '860000000001' and 故障机型号 = 'X1'"
                 " and 说明 = '屏幕坏' and 领用日期 = '2024-02-29' and 备用机串码 = 'A1' and 备用机品牌 = '华为'"
                 " and 备用机型号 = 'P30' and 备用机颜色 = '黑' and 备用机配件 = '充电器' and 已返还 = 0"
                 " and 返还日期 is null"),
                 {QStringLiteral("王'五")}).toInt(),
             1);
    // The stock row is marked lent to the same customer on the date picked, not today's date.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 串码 = 'A1' and 领用 = 1"
                                                   " and 顾客姓名 = ? and 领用日期 = '2024-02-29'"),
                                    {QStringLiteral("王'五")}).toInt(),
             1);
    for (const char *name : {"Edit1", "Edit2", "Edit3", "Edit7", "Edit8", "Edit9"})
        QCOMPARE(edit(name)->text(), QString());
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->currentText(), QString());
    QCOMPARE(date()->date(), QDate::currentDate());
    // After a loan the form is reset, with today's date and focus back in the scan box, ready for
    // the next scan.
    QCOMPARE(m_window->focusWidget(), edit("Edit1"));
}

// Colour and accessories edited after the scan are written to the loan row, while the stock row
// keeps its own 黑 and 充电器.
void TestLending::editedDetailsGoIntoTheLoanRowOnly()
{
    addStock();
    openWindow();
    scan(QStringLiteral("A1"));
    edit("Edit5")->setText(QStringLiteral("黑色，背壳有裂"));
    edit("Edit6")->setText(QStringLiteral("无"));
    edit("Edit7")->setText(QStringLiteral("赵六"));
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn1"), Qt::LeftButton);
    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 备用机颜色 || '/' || 备用机配件 from 领用记录")).toString(),
             QStringLiteral("黑色，背壳有裂/无"));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 颜色 || '/' || 配件 from 备用机库 where 串码 = 'A1'")).toString(),
             QStringLiteral("黑/充电器"));
}

void TestLending::lentPhoneIsRefusedAndMissingFromSearches()
{
    addStock();
    openWindow();
    lendTo(QStringLiteral("D4"), QStringLiteral("钱七"));
    QCOMPARE(Prompt::Script::messages(), QStringList{success});

    // Forgets the success prompt, so the next check sees only the scan's refusal.
    Prompt::Script::clearShown();
    scan(QStringLiteral("D4"));
    QCOMPARE(Prompt::Script::messages(), QStringList{alreadyLent});
    // Each of the four buttons must list just A1 and C3: D4 is now lent and B2 was lent from the
    // start.
    for (const char *button : {"BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"}) {
        QTest::mouseClick(namedChild<QPushButton>(m_window.get(), button), Qt::LeftButton);
        QCOMPARE(gridValues(result(), QStringLiteral("串码")), (QStringList{"A1", "C3"}));
    }
}

void TestLending::failingStockUpdateLeavesNoLoanRow()
{
    addStock();
    openWindow();
    scan(QStringLiteral("A1"));
    edit("Edit7")->setText(QStringLiteral("孙八"));
    // The trigger is installed after the scan, so the lookup still works and only the stock update
    // on confirmation fails.
    failStockUpdates();
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn1"), Qt::LeftButton);
    QCOMPARE(Prompt::Script::messages().size(), 1);
    // The one prompt carries the trigger's own error text.
    QVERIFY(Prompt::Script::messages().first().contains(QStringLiteral("库存写入失败")));
    // The loan insert does not survive a failed stock update, so the two writes land together or
    // not at all.
    QCOMPARE(loanRows(), 0);
    // The form keeps what was entered, so that the loan can be confirmed again.
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("A1"));
    QCOMPARE(edit("Edit7")->text(), QStringLiteral("孙八"));
}

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLending)
#include "tst_lending.moc"
