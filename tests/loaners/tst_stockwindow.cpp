// The loaner stock window Tbeiyongshouji through its named controls.

#include "fixture.h"
#include "loanertest.h"
#include "../records/stagewindowtest.h"
#include "grid/gridfooter.h"
#include "loaners/beiyongshoujifrm.h"
#include "loaners/store/loanerstore.h"
#include "widgets/prompt.h"
#include "widgets/refreshingcombobox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// The two refusal texts differ in one character, 串码 when saving and 串号 when leaving the serial
// box, so each check below shows which of the two checks raised the prompt.
const QString duplicateOnSave = QStringLiteral("此串码已经存在！");
const QString duplicateOnLeaving = QStringLiteral("此串号已经存在！");

} // namespace

// Each test gets a fresh ProgramFixture in init() and opens its own window. The helpers find
// controls by object name through namedChild, so renaming a control in the form breaks every test
// that uses it.
class TestStockWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup()
    {
        // The window is destroyed before the fixture, the reverse of the order in which init() and
        // openWindow() created them.
        m_window.reset();
        m_program.reset();
    }

    void opensOnTheWholeStock();
    void addsAPhoneAndResetsTheForm();
    void emptyDetailsAreStoredAsEmptyTexts();
    void emptySerialIsRefused();
    void duplicateSerialIsRefusedOnSave_data();
    void duplicateSerialIsRefusedOnSave();
    void leavingTheSerialBoxChecksIt();
    void enterMovesThroughTheEntries();
    void tabLeavesTheList();
    void dropDownsOfferTheStoredValues();
    void searchInTheChosenColumn_data();
    void searchInTheChosenColumn();
    void unlistedSearchColumnGivesMessageAndEmptyList();
    void deleteAsksAndRemovesTheCurrentPhone();
    void deleteOnEmptyListDoesNothing();
    void deletingALentPhoneLeavesItsOpenLoan();

private:
    void openWindow();
    // Edit1 is the serial entry; its accessible name is checked to be 串码 in opensOnTheWholeStock.
    QLineEdit *serial() const { return namedChild<QLineEdit>(m_window.get(), "Edit1"); }
    QComboBox *box(const char *name) const { return namedChild<QComboBox>(m_window.get(), name); }
    QLineEdit *searchText() const { return namedChild<QLineEdit>(m_window.get(), "Edit7"); }
    DataGrid *grid() const { return namedChild<DataGrid>(m_window.get(), "DBGridEh1"); }
    // A real mouse click goes through the button's clicked signal as a user's click would, rather
    // than calling the handler directly.
    void click(const char *name) const { QTest::mouseClick(namedChild<QPushButton>(m_window.get(), name), Qt::LeftButton); }
    static void addThree();

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<Tbeiyongshouji> m_window;
};

// The window is created after the test has stored its rows, so it lists them on opening.
void TestStockWindow::openWindow()
{
    m_window = std::make_unique<Tbeiyongshouji>();
    m_window->show();
    // Focus changes and focus-out checks behave as they do for a user only once the window is
    // active, which is why the tests wait here.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Clearing the prompt log here means every later check of Prompt::Script counts only prompts
    // raised after the window opened.
    Prompt::Script::clearShown();
}

// A1 and C3 free, B2 lent to 张三.
void TestStockWindow::addThree()
{
    // A1 and C3 share a brand, and only B2 has 耳 in its accessories. The brand search, the
    // accessories search and the drop-down counts below rely on these overlaps.
    addSparePhone(QStringLiteral("A1"), QStringLiteral("华为"), QStringLiteral("P30"), QStringLiteral("黑"),
                  QStringLiteral("充电器"));
    addSparePhone(QStringLiteral("B2"), QStringLiteral("小米"), QStringLiteral("8"), QStringLiteral("白"),
                  QStringLiteral("耳机"), QStringLiteral("张三"), QStringLiteral("2024-01-05"));
    addSparePhone(QStringLiteral("C3"), QStringLiteral("华为"), QStringLiteral("Mate"), QStringLiteral("蓝"),
                  QStringLiteral("无"));
}

void TestStockWindow::opensOnTheWholeStock()
{
    addThree();
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("备用手机档案管理"));
    // These are the grid's titles, left to right. gridValues looks up a column by one of these
    // titles.
    QCOMPARE(gridTitles(grid()), (QStringList{"串码", "品牌", "型号", "颜色", "配件", "领用", "顾客姓名", "领用日期"}));
    QCOMPARE(gridValues(grid(), QStringLiteral("串码")), (QStringList{"A1", "B2", "C3"}));
    // The first two footer texts are the label and the row count. They sit under the first two
    // columns, and the count follows every search.
    QCOMPARE(grid()->footerTexts().mid(0, 2), (QStringList{"合计数量", "3"}));
    // "合计数量" stands at the right of its cell, under the serials, which stand at the left.
    const GridFooter *footer = grid()->findChild<GridFooter *>();
    QCOMPARE(footer->cells().at(0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(grid()->columns().at(0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QStringList offered;
    // The search-field box must offer exactly the fields the store accepts for a search, in the
    // same order, so nothing the user can pick is refused by the store.
    for (int i = 0; i < box("ComboBox3")->count(); ++i)
        offered << box("ComboBox3")->itemText(i);
    QCOMPARE(offered, LoanerStore::stockSearchFields());
    QCOMPARE(box("ComboBox3")->currentText(), QStringLiteral("串码"));
    QCOMPARE(serial()->accessibleName(), QStringLiteral("串码"));
    QCOMPARE(box("ComboBox5")->accessibleName(), QStringLiteral("配件"));
    QVERIFY(Prompt::Script::shown().isEmpty());
}

void TestStockWindow::addsAPhoneAndResetsTheForm()
{
    addThree();
    openWindow();
    // A brand filter is applied first so the test can check that saving clears it. Only B2 has
    // this brand, hence one row.
    box("ComboBox3")->setCurrentText(QStringLiteral("品牌"));
    searchText()->setText(QStringLiteral("小米"));
    QCOMPARE(grid()->rowCount(), 1);

    serial()->setText(QStringLiteral("D4"));
    box("ComboBox1")->setEditText(QStringLiteral("OPPO"));
    box("ComboBox2")->setEditText(QStringLiteral("R17"));
    box("ComboBox4")->setEditText(QStringLiteral("红"));
    box("ComboBox5")->setEditText(QStringLiteral("充电器,耳机"));
    click("BitBtn1");

    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("新增备用手机成功！")});
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Information);
    // A new phone is stored as not lent: 领用 is 0, and the customer and date are null, not empty
    // texts.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 串码 = 'D4' and 品牌 = 'OPPO'"
                                                   " and 型号 = 'R17' and 颜色 = '红' and 配件 = '充电器,耳机'"
                                                   " and 领用 = 0 and 顾客姓名 is null and 领用日期 is null"))
                 .toInt(),
             1);
    // After a save every detail box is emptied, the search is reset to 串码 with no text, and the
    // grid shows all four phones again.
    for (const char *name : {"ComboBox1", "ComboBox2", "ComboBox4", "ComboBox5"})
        QCOMPARE(box(name)->currentText(), QString());
    QCOMPARE(serial()->text(), QString());
    QCOMPARE(searchText()->text(), QString());
    QCOMPARE(box("ComboBox3")->currentText(), QStringLiteral("串码"));
    QCOMPARE(gridValues(grid(), QStringLiteral("串码")), (QStringList{"A1", "B2", "C3", "D4"}));
    // Focus returns to the serial entry, ready for the next phone.
    QCOMPARE(m_window->focusWidget(), serial());
}

void TestStockWindow::emptyDetailsAreStoredAsEmptyTexts()
{
    openWindow();
    serial()->setText(QStringLiteral("E5"));
    click("BitBtn1");
    // The query tests for = '', which a null value never matches, so this row proves the empty
    // boxes were stored as empty texts.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 串码 = 'E5' and 品牌 = ''"
                                                   " and 型号 = '' and 颜色 = '' and 配件 = ''"))
                 .toInt(),
             1);
}

void TestStockWindow::emptySerialIsRefused()
{
    openWindow();
    box("ComboBox1")->setEditText(QStringLiteral("OPPO"));
    click("BitBtn1");
    // The refusal writes nothing, and the typed brand stays in its box so the user can fill in the
    // serial and save again.
    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("串码不能为空!")});
    QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("系统提示"));
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Question);
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库")).toInt(), 0);
    QCOMPARE(box("ComboBox1")->currentText(), QStringLiteral("OPPO"));
}

void TestStockWindow::duplicateSerialIsRefusedOnSave_data()
{
    // Each row runs the save-time check, once alone and once after the focus-out check has already
    // cleared the entry.
    QTest::addColumn<bool>("leftTheBoxFirst");
    QTest::newRow("typed while the box kept the focus") << false;
    QTest::newRow("the box was left and the serial typed again") << true;
}

void TestStockWindow::duplicateSerialIsRefusedOnSave()
{
    QFETCH(bool, leftTheBoxFirst);
    addThree();
    openWindow();
    // Leaving the box runs its own duplicate check, which clears the entry. The log is then
    // cleared so only the save's prompt is counted.
    if (leftTheBoxFirst) {
        serial()->setFocus();
        serial()->setText(QStringLiteral("A1"));
        box("ComboBox1")->setFocus();
        QCOMPARE(Prompt::Script::messages(), QStringList{duplicateOnLeaving});
        QCOMPARE(serial()->text(), QString());
        Prompt::Script::clearShown();
    }
    // Set without the focus passing through the box, as a paste from another window does.
    m_window->setFocus();
    serial()->setText(QStringLiteral("A1"));
    // save() is called directly, so the save must make its own duplicate check and cannot rely on
    // the focus-out check having run.
    m_window->save();
    QCOMPARE(Prompt::Script::messages(), QStringList{duplicateOnSave});
    QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("提示"));
    QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
    // A refused save also clears the serial, and the table still holds only the three phones from
    // addThree().
    QCOMPARE(serial()->text(), QString());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库")).toInt(), 3);
}

void TestStockWindow::leavingTheSerialBoxChecksIt()
{
    addThree();
    openWindow();
    serial()->setFocus();
    // A serial not in the store passes the focus-out check silently and keeps its text.
    serial()->setText(QStringLiteral("Z9"));
    box("ComboBox1")->setFocus();
    QVERIFY(Prompt::Script::shown().isEmpty());
    QCOMPARE(serial()->text(), QStringLiteral("Z9"));

    serial()->setFocus();
    serial()->setText(QStringLiteral("B2"));
    box("ComboBox2")->setFocus();
    // The duplicate B2 is refused on leaving the box: the entry is cleared and the focus is sent
    // back to it, even though ComboBox2 had just been given the focus.
    QCOMPARE(Prompt::Script::messages(), QStringList{duplicateOnLeaving});
    QCOMPARE(serial()->text(), QString());
    QCOMPARE(m_window->focusWidget(), serial());
}

void TestStockWindow::enterMovesThroughTheEntries()
{
    openWindow();
    serial()->setFocus();
    serial()->setText(QStringLiteral("N1"));
    // Return moves through the form in this order and skips the search-field box ComboBox3. Return
    // on BitBtn1 saves.
    const char *order[] = {"ComboBox1", "ComboBox2", "ComboBox4", "ComboBox5", "BitBtn1"};
    for (const char *next : order) {
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
        QCOMPARE(m_window->focusWidget()->objectName(), QString::fromLatin1(next));
    }
    QVERIFY(Prompt::Script::shown().isEmpty());
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("新增备用手机成功！")});
}

void TestStockWindow::tabLeavesTheList()
{
    addThree();
    openWindow();
    QTableView *view = grid()->view();
    view->setFocus();
    // Tab on the list's view has to move the focus out of the grid altogether, not to another
    // cell. The current row stays on the first phone.
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(!view->hasFocus());
    QVERIFY(!grid()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(grid()->currentRow(), 0);
}

void TestStockWindow::dropDownsOfferTheStoredValues()
{
    addThree();
    openWindow();
    auto *brand = namedChild<RefreshingComboBox>(m_window.get(), "ComboBox1");
    brand->setEditText(QStringLiteral("OP"));
    // refill() reloads the box from the stored brands, each brand once: three phones give two
    // brands. The text typed in the box survives the refill.
    brand->refill();
    QStringList offered;
    for (int i = 0; i < brand->count(); ++i)
        offered << brand->itemText(i);
    QCOMPARE(offered, (QStringList{"华为", "小米"}));
    QCOMPARE(brand->currentText(), QStringLiteral("OP"));
    // The new phone has a brand not yet offered, so the next refill offers three brands.
    addSparePhone(QStringLiteral("Z1"), QStringLiteral("OPPO"));
    brand->refill();
    QCOMPARE(brand->count(), 3);
}

void TestStockWindow::searchInTheChosenColumn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("serials");
    // An empty text lists every phone for most fields, but for 顾客姓名 it lists only the phones with
    // a customer, that is the ones lent now.
    QTest::newRow("串码, empty: every phone") << "串码" << "" << QStringList{"A1", "B2", "C3"};
    QTest::newRow("顾客姓名, empty: phones lent now") << "顾客姓名" << "" << QStringList{"B2"};
    QTest::newRow("品牌") << "品牌" << "华" << QStringList{"A1", "C3"};
    // A typed % is searched as the character itself, and a quote is searched as plain text;
    // neither matches a phone, and neither raises a prompt.
    QTest::newRow("型号, a wildcard typed is a character") << "型号" << "%" << QStringList{};
    QTest::newRow("配件") << "配件" << "耳" << QStringList{"B2"};
    QTest::newRow("颜色, a quote") << "颜色" << "'" << QStringList{};
}

void TestStockWindow::searchInTheChosenColumn()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, serials);
    addThree();
    openWindow();
    box("ComboBox3")->setCurrentText(field);
    // QLineEdit emits textChanged only when the text changes. Setting x first makes sure the row's
    // text, even an empty one, triggers a new search.
    searchText()->setText(QStringLiteral("x"));
    searchText()->setText(text);
    QCOMPARE(gridValues(grid(), QStringLiteral("串码")), serials);
    // The footer count must match the rows shown for every search.
    QCOMPARE(grid()->footerTexts().at(1), QString::number(serials.size()));
    QVERIFY(Prompt::Script::shown().isEmpty());
}

void TestStockWindow::unlistedSearchColumnGivesMessageAndEmptyList()
{
    addThree();
    openWindow();
    // 领用 is a grid column but not one of the stock search fields. The window names it in a message
    // and shows no rows instead of searching.
    box("ComboBox3")->setCurrentText(QStringLiteral("领用"));
    searchText()->setText(QStringLiteral("1"));
    QCOMPARE(Prompt::Script::messages(),
             QStringList{QStringLiteral("“领用”不能用于检索，请从下拉列表中选择检索的项目！")});
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(grid()->footerTexts().at(1), QStringLiteral("0"));
}

void TestStockWindow::deleteAsksAndRemovesTheCurrentPhone()
{
    addThree();
    openWindow();
    // Row 1 is B2, the middle phone.
    grid()->setCurrentRow(1);
    Prompt::Script::answer(Prompt::Answer::Cancel);
    // Answering Cancel to the confirmation leaves all three phones.
    click("BitBtn3");
    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("确实删除备用手机？该操作不可恢复！请谨慎操作！")});
    QCOMPARE(Prompt::Script::shown().first().buttons, Prompt::Buttons::OkCancel);
    QCOMPARE(grid()->rowCount(), 3);

    Prompt::Script::clearShown();
    // The second click is confirmed. Only B2, the current row, leaves both the grid and the table.
    click("BitBtn3");
    QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("删除成功！"));
    QCOMPARE(gridValues(grid(), QStringLiteral("串码")), (QStringList{"A1", "C3"}));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库 where 串码 = 'B2'")).toInt(), 0);
}

void TestStockWindow::deleteOnEmptyListDoesNothing()
{
    addThree();
    openWindow();
    // No phone matches this text, so the list is empty and a delete has no current phone: nothing
    // is asked and nothing is removed.
    searchText()->setText(QStringLiteral("没有"));
    click("BitBtn3");
    QVERIFY(Prompt::Script::shown().isEmpty());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 备用机库")).toInt(), 3);
}

void TestStockWindow::deletingALentPhoneLeavesItsOpenLoan()
{
    addSparePhone(QStringLiteral("B2"), QStringLiteral("小米"), QStringLiteral("8"), QStringLiteral("白"),
                  QStringLiteral("耳机"), QStringLiteral("张三"), QStringLiteral("2024-01-05"));
    // The open loan in 领用记录 matches the lent state stored with the phone.
    addLoan(QStringLiteral("张三"), QStringLiteral("B2"), QStringLiteral("2024-01-05"));
    openWindow();
    // The only phone is the current row when the window opens, so this click deletes B2.
    click("BitBtn3");
    QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("删除成功！"));
    // Deleting the phone removes only its stock row; the loan record stays open.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 领用记录 where 已返还 = 0")).toInt(), 1);
    // The return still closes that loan.
    LoanerStore::returnLoan(ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录")).toLongLong(),
                            QDate(2024, 1, 9), QString());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 领用记录 where 已返还 = 1")).toInt(), 1);
}

QTEST_MAIN(TestStockWindow)
#include "tst_stockwindow.moc"
