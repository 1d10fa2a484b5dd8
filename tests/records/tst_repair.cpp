// The repair window Tweixiu and its handling dialog Tweixiucaozuo, through their named
// controls.

#include "fixture.h"
#include "core/session.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "shell/mainfrm.h"
#include "childwindows.h"
#include "base/dateformat.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/store/stagestore.h"
#include "records/weixiucaozuofrm.h"
#include "records/weixiufrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Expected text of the prompt shown when the price entry or the handling action is asked for with
// no row picked. The tests compare the collected messages against it.
const QString pointToRow = QStringLiteral("请用鼠标双击表格里的“单据编号”，然后按提示操作！");
// Expected text of the first prompt after a successful batch save. It always comes before the
// save-file prompt.
const QString success = QStringLiteral("维修报价录入成功！现在开始导出数据到EXCEL！");
// Expected text of the information prompt that the handling dialog shows after it saves.
const QString handled = QStringLiteral("手机维修操作成功！");

// Finds the radio button inside RadioGroup1 by its visible text, so tests pick an option by its
// label rather than by its position. A missing label calls qFatal, which aborts the whole test
// run, not just the current case.
QRadioButton *choice(QWidget *dialog, const QString &text)
{
    for (QRadioButton *button : namedChild<QGroupBox>(dialog, "RadioGroup1")->findChildren<QRadioButton *>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("no choice %s", qPrintable(text));
}

} // namespace

// Each private slot drives one Tweixiu window through WindowTest. The "0004" given here is the
// value the tests later expect in the stored 维修经手人 field.
class TestRepair : public WindowTest<Tweixiu> {
    Q_OBJECT

public:
    TestRepair() : WindowTest("0004") {}

private slots:
    // Qt Test calls init before every test slot and cleanup after it. Each case therefore starts
    // from whatever start() sets up and ends with finish().
    void init();
    void cleanup();

    void openingListsPickedUpPhonesOnly();
    void searchInHandlingOpinion();
    void tabFollowsTheLayout();
    void remarkListIsFilledAfresh();
    void priceInput_data();
    void priceInput();
    void priceWithoutSelectedRow();
    void handlingWithoutSelectedRow();
    void contextMenuOfTheList();
    void contextMenuFromTheKeyboard_data();
    void contextMenuFromTheKeyboard();
    void handlingDialogShowsTheSelectedRecord();
    void exchangeChoiceCopiesAndEmptiesTheNewUnit();
    void dialogEnterMovesThroughTheEntries();
    void dialogTabSkipsTheReadOnlyFields();
    void dialogEnterElsewhereSavesNothing_data();
    void dialogEnterElsewhereSavesNothing();
    void dialogNewPriceTakesDigitsPointAndMinusOnly();
    void dialogOutcomes_data();
    void dialogOutcomes();
    void dialogFailureKeepsItOpen();
    void batchOfThreeTickedPhones();
    void batchFailureRollsBackAll();
    void batchRefusesAPhoneHandledSinceTheListWasRead();
    void batchWithNothingTicked();
    void batchWithEmptyListDoesNothing();
    void openedFromTheMenu();

private:
    // BitBtn1 is the window's 确定维修 button, which runs the batch save over the ticked rows.
    void clickSave() const { click("BitBtn1"); }
    // Builds the handling dialog on its own, without opening the repair window or using its list.
    std::unique_ptr<Tweixiucaozuo> openDialog(const QString &number);
    static void insertPhones();

};

void TestRepair::init()
{
    start();
}

void TestRepair::cleanup()
{
    finish();
}

// setRecord runs before show, so the dialog is filled when it appears. The caller owns the dialog
// through the unique_ptr, which destroys it when the test ends.
std::unique_ptr<Tweixiucaozuo> TestRepair::openDialog(const QString &number)
{
    auto dialog = std::make_unique<Tweixiucaozuo>();
    dialog->setRecord(StageStore::record(number));
    dialog->show();
    // Prompts raised while the dialog shows itself are dropped here. Later checks on shown() then
    // see only what the test's own actions caused.
    Prompt::Script::clearShown();
    return dialog;
}

// Three picked-up phones listed 0000000003, 0000000001, 0000000002, and phones at every
// other stage, none listed.
void TestRepair::insertPhones()
{
    // The listed order 0000000003, 0000000001, 0000000002 matches the ascending dates given here
    // (03-01, 03-10, 03-20). 0000000001 carries a price of 45 and 0000000002 a handling opinion;
    // several tests rely on both.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-10")).pickedUp().set(QStringLiteral("维修价格"), 45.0).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-20")).pickedUp().set(QStringLiteral("处理意见"), QStringLiteral("换主板")).insert();
    Phone(QStringLiteral("0000000003"), QStringLiteral("2024-03-01")).pickedUp().insert();
    // Without pickedUp() this phone is not at the picked-up stage, so it must not appear in the
    // list.
    Phone(QStringLiteral("0000000004"), QStringLiteral("2024-02-01")).insert();
    // This phone and the next two are picked up but already flagged as repaired, sent back or
    // returned, and each flag alone keeps it out of the list.
    Phone(QStringLiteral("0000000005"), QStringLiteral("2024-02-01")).pickedUp().set(QStringLiteral("已维修"), 1).insert();
    Phone(QStringLiteral("0000000006"), QStringLiteral("2024-02-01")).pickedUp().set(QStringLiteral("退货"), 1).insert();
    Phone(QStringLiteral("0000000007"), QStringLiteral("2024-02-01")).pickedUp().set(QStringLiteral("已返回"), 1).insert();
}

// Checks the window's defaults, its eighteen columns in order, and that only the three picked-up,
// unhandled phones are listed.
void TestRepair::openingListsPickedUpPhonesOnly()
{
    insertPhones();
    openWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("手机维修报价"));
    auto *field = namedChild<QComboBox>(m_window.get(), "ComboBox2");
    // Six search fields, with 处理意见 last. searchInHandlingOpinion selects it by index 5.
    QCOMPARE(field->count(), 6);
    QCOMPARE(field->itemText(5), QStringLiteral("处理意见"));
    QCOMPARE(field->currentText(), QStringLiteral("顾客名称"));
    QCOMPARE(namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->date(), QDate::currentDate());
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->currentText(), QString());
    QCOMPARE(namedChild<QComboBox>(m_window.get(), "ComboBox1")->accessibleName(), QStringLiteral("备注"));
    QCOMPARE(namedChild<QPushButton>(m_window.get(), "BitBtn3")->text(), QStringLiteral("刷新显示全部数据"));
    QCOMPARE(namedChild<QPushButton>(m_window.get(), "BitBtn1")->text(), QStringLiteral("确定维修"));
    QCOMPARE(namedChild<QAction>(m_window.get(), "N2")->text(), QStringLiteral("进入维修操作"));

    const QStringList headings{"单据编号", "串码", "型号", "配件", "颜色", "价格", "顾客名称", "电话", "故障现象",
                               "检测日期", "维修价格", "维修人", "检测备注", "客户要求", "来货日期", "处理意见",
                               "接机日期", "接机备注"};
    QCOMPARE(list()->model()->columnCount(), headings.size());
    for (int column = 0; column < headings.size(); ++column)
        QCOMPARE(list()->model()->headerData(column, Qt::Horizontal).toString(), headings.at(column));

    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000003"));
    QCOMPARE(list()->cell(1, 0), QStringLiteral("0000000001"));
    QCOMPARE(list()->cell(2, 0), QStringLiteral("0000000002"));
    // The stored 45.0 is displayed as "45", without decimals.
    QCOMPARE(list()->cell(1, QStringLiteral("维修价格")), QStringLiteral("45"));
    QCOMPARE(list()->cell(1, QStringLiteral("维修工程师")), QStringLiteral("老王"));
    QVERIFY(list()->tickedRows().isEmpty());
}

// Ticking row 0 before filtering shows that a new search clears every tick. The text "主" matches
// only 0000000002's opinion 换主板, and the search raises no prompt.
void TestRepair::searchInHandlingOpinion()
{
    insertPhones();
    openWindow();
    list()->setTicked(0, true);
    namedChild<QComboBox>(m_window.get(), "ComboBox2")->setCurrentIndex(5);
    namedChild<QLineEdit>(m_window.get(), "Edit2")->setText(QStringLiteral("主"));
    QCOMPARE(list()->rowCount(), 1);
    QCOMPARE(list()->cell(0, 0), QStringLiteral("0000000002"));
    QVERIFY(list()->tickedRows().isEmpty());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

// tabFrom performs one tab step from each control. Each consecutive pair in the list must match.
void TestRepair::tabFollowsTheLayout()
{
    insertPhones();
    openWindow();
    list()->selectRow(1);
    const QStringList order{"DBAdvListView1", "ComboBox2", "Edit2", "BitBtn3", "DateTimePicker1", "ComboBox1",
                            "Button1", "Button2", "BitBtn1", "BitBtn2"};
    // The loop stops one short because the last control has no expected successor here.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *from = namedChild<QWidget>(m_window.get(), qPrintable(order.at(i)));
        QCOMPARE(tabFrom(m_window.get(), from, order), order.at(i + 1));
    }
}

// Opening the drop-down reloads ComboBox1 from the stored remarks each time. The remark is written
// to 0000000005, which is already repaired and not listed, so the source reaches beyond the listed
// phones.
void TestRepair::remarkListIsFilledAfresh()
{
    insertPhones();
    openWindow();
    auto *remark = namedChild<QComboBox>(m_window.get(), "ComboBox1");
    remark->showPopup();
    remark->hidePopup();
    QCOMPARE(remark->count(), 0);
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修备注 = '换屏' where 编号 = '0000000005'"));
    remark->showPopup();
    remark->hidePopup();
    QCOMPARE(remark->count(), 1);
    QCOMPARE(remark->itemText(0), QStringLiteral("换屏"));
}

// An empty optional means the input prompt is cancelled, and nothing may change. An empty answer
// is stored as 0. Text that is not a number is refused with an error naming both the record number
// and the text.
void TestRepair::priceInput_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("cancel changes nothing") << std::optional<QString>() << 45.0 << QStringLiteral("45") << QStringList();
    QTest::newRow("12.5") << std::optional<QString>(QStringLiteral("12.5")) << 12.5 << QStringLiteral("12.5") << QStringList();
    QTest::newRow("empty is 0") << std::optional<QString>(QString()) << 0.0 << QStringLiteral("0") << QStringList();
    QTest::newRow("abc is refused") << std::optional<QString>(QStringLiteral("abc")) << 45.0 << QStringLiteral("45")
                                    << QStringList{QStringLiteral("单据编号0000000001的维修价格“abc”不是有效的数字")};
}

// Double-clicking row 1, which is 0000000001, opens an input prompt with an empty default value.
// The stored price and the displayed cell must then match the row's expectation.
void TestRepair::priceInput()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(double, stored);
    QFETCH(QString, cell);
    QFETCH(QStringList, messages);
    insertPhones();
    openWindow();
    // The answer is queued before the double-click, so the scripted input prompt returns it when
    // the click raises it.
    Prompt::Script::answerInput(answer);

    doubleClickRow(list(), 1);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.at(0).kind, Prompt::Shown::Kind::Input);
    QCOMPARE(shown.at(0).caption, QStringLiteral("请输入"));
    // The trailing spaces belong to the prompt text, and the comparison is exact.
    QCOMPARE(shown.at(0).text, QStringLiteral("请输入维修报价          "));
    QCOMPARE(shown.at(0).value, QString());
    QCOMPARE(Prompt::Script::messages(), messages);
    // Only the refused case shows a second prompt, and it must be the last one with an error icon.
    if (!messages.isEmpty())
        QCOMPARE(shown.last().icon, Prompt::Icon::Error);
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), stored);
    QCOMPARE(list()->cell(1, QStringLiteral("维修价格")), cell);
    // Row 0's phone must keep a price of 0, which proves that only the clicked row was written.
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("维修价格")).toDouble(), 0.0);
}

void TestRepair::priceWithoutSelectedRow()
{
    insertPhones();
    openWindow();
    // The double-click lands 5 pixels above the bottom of the viewport, where the three rows are
    // expected not to reach. No row is hit, so exactly one prompt asking the user to point at a
    // row should appear.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(5, list()->viewport()->height() - 5));
    QCOMPARE(Prompt::Script::shown().size(), 1);
    QCOMPARE(Prompt::Script::messages(), QStringList{pointToRow});
}

void TestRepair::handlingWithoutSelectedRow()
{
    insertPhones();
    openWindow();
    // N2 is triggered with nothing selected. The same pointToRow prompt must appear, under the
    // caption 提示.
    namedChild<QAction>(m_window.get(), "N2")->trigger();
    QCOMPARE(Prompt::Script::messages(), QStringList{pointToRow});
    QCOMPARE(Prompt::Script::shown().at(0).caption, QStringLiteral("提示"));
}

// The list's context menu holds only the N2 action. A mouse context event on a row opens it, and
// it is hidden afterwards so it does not stay up into the next case.
void TestRepair::contextMenuOfTheList()
{
    insertPhones();
    openWindow();
    auto *popup = namedChild<QMenu>(m_window.get(), "PopupMenu1");
    QCOMPARE(popup->actions(), QList<QAction *>{namedChild<QAction>(m_window.get(), "N2")});
    QVERIFY(!popup->isVisible());

    // The centre of column 1 in row 1 is a point that surely lies inside a listed row.
    const QPoint row = list()->visualRect(list()->model()->index(1, 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, row, list()->viewport()->mapToGlobal(row));
    QApplication::sendEvent(list()->viewport(), &click);

    QVERIFY(popup->isVisible());
    popup->hide();
}

// The two keyboard ways of asking for a context menu. Both are stored as ints and cast back when
// fetched.
void TestRepair::contextMenuFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestRepair::contextMenuFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    insertPhones();
    openWindow();
    auto *popup = namedChild<QMenu>(m_window.get(), "PopupMenu1");
    list()->selectRow(2);
    // Row 2 is selected first, so the menu's position can be matched against that row.
    QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(popup->isVisible());
    // It opens on the selected row.
    QCOMPARE(list()->indexAt(list()->viewport()->mapFromGlobal(popup->pos())).row(), 2);
    popup->hide();
}

// Row 2 is 0000000002. Its read-only fields are recorded while the modal dialog is open, and then
// the phone is handled as an exchange.
void TestRepair::handlingDialogShowsTheSelectedRecord()
{
    insertPhones();
    // The doubled quote inside the SQL literal stores a single apostrophe, which is why Edit13
    // must show 它's.
    ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修价格 = 12.5, 接机备注 = '它''s' where 编号 = '0000000002'"));
    openWindow();
    list()->selectRow(2);
    QMap<QString, QString> fields;
    QString title;
    // The starting values are the opposite of what the checks expect, so the checks also prove
    // that the modal callback ran.
    bool frameEnabled = true;
    bool notExchanged = false;
    QDate date;
    // trigger() blocks while the modal dialog is open, so whenModal registers a callback that acts
    // inside it. Everything is read before 已经换机 is clicked, because that click changes the
    // dialog's state.
    whenModal([&](QWidget *dialog) {
        title = dialog->windowTitle();
        for (const char *name : {"Edit2", "Edit4", "Edit8", "Edit10", "Edit12", "Edit1", "Edit13", "Edit14", "Edit3"}) {
            auto *edit = namedChild<QLineEdit>(dialog, name);
            // An editable field is recorded as "editable" rather than by its text. Its comparison
            // then fails if a field that should be read-only becomes editable.
            fields.insert(QString::fromLatin1(name), edit->isReadOnly() ? edit->text() : QStringLiteral("editable"));
        }
        // The new serial field stays disabled until the exchange option is chosen.
        frameEnabled = namedChild<QLineEdit>(dialog, "Edit16")->isEnabled();
        notExchanged = choice(dialog, QStringLiteral("未换机"))->isChecked();
        date = namedChild<QDateEdit>(dialog, "DateTimePicker1")->date();
        choice(dialog, QStringLiteral("已经换机"))->click();
        namedChild<QLineEdit>(dialog, "Edit16")->setText(QStringLiteral("NEW9"));
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    namedChild<QAction>(m_window.get(), "N2")->trigger();

    QCOMPARE(title, QStringLiteral("手机维修处理"));
    QCOMPARE(fields.value(QStringLiteral("Edit2")), QStringLiteral("86000000000002"));
    QCOMPARE(fields.value(QStringLiteral("Edit4")), QStringLiteral("X2"));
    QCOMPARE(fields.value(QStringLiteral("Edit8")), QStringLiteral("100"));
    QCOMPARE(fields.value(QStringLiteral("Edit10")), QStringLiteral("0755-0002"));
    QCOMPARE(fields.value(QStringLiteral("Edit12")), QStringLiteral("换主板"));
    // Edit1 and Edit14 both show the record's date 2024-03-20, formatted through DateFormat::text.
    QCOMPARE(fields.value(QStringLiteral("Edit1")), DateFormat::text(QDate(2024, 3, 20)));
    QCOMPARE(fields.value(QStringLiteral("Edit13")), QStringLiteral("它's"));
    QCOMPARE(fields.value(QStringLiteral("Edit14")), DateFormat::text(QDate(2024, 3, 20)));
    QCOMPARE(fields.value(QStringLiteral("Edit3")), QStringLiteral("12.5"));
    QVERIFY(!frameEnabled);
    QVERIFY(notExchanged);
    QCOMPARE(date, QDate::currentDate());

    QCOMPARE(Prompt::Script::messages(), QStringList{handled});
    QCOMPARE(storedField(QStringLiteral("0000000002"), QStringLiteral("新串码")).toString(), QStringLiteral("NEW9"));
    QCOMPARE(storedField(QStringLiteral("0000000002"), QStringLiteral("已维修")).toInt(), 1);
    // Handling the phone keeps the price of 12.5 set earlier and leaves row 1's phone unrepaired.
    QCOMPARE(storedField(QStringLiteral("0000000002"), QStringLiteral("维修价格")).toDouble(), 12.5);
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);
    // The list shows the phone until it is reloaded.
    QCOMPARE(list()->rowCount(), 3);
    // BitBtn3 reloads the list, and the phone just handled drops out of it.
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "BitBtn3"), Qt::LeftButton);
    QCOMPARE(list()->rowCount(), 2);
}

// Choosing 已经换机 clears the new serial and price, copies the record's model, accessory and colour,
// enables GroupBox2 and focuses the serial field. Choosing 未换机 empties all three drop-downs
// including their items, clears the serial and price, disables the group and moves focus to
// Edit18.
void TestRepair::exchangeChoiceCopiesAndEmptiesTheNewUnit()
{
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    auto *serial = namedChild<QLineEdit>(dialog.get(), "Edit16");
    auto *price = namedChild<QLineEdit>(dialog.get(), "Edit17");
    auto *model = namedChild<QComboBox>(dialog.get(), "ComboBox1");
    auto *accessories = namedChild<QComboBox>(dialog.get(), "ComboBox2");
    auto *colour = namedChild<QComboBox>(dialog.get(), "ComboBox3");
    // The fields are filled before the choice is made, to prove that the choice clears them.
    serial->setText(QStringLiteral("old"));
    price->setText(QStringLiteral("7"));

    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    QCOMPARE(serial->text(), QString());
    QCOMPARE(price->text(), QString());
    QCOMPARE(model->currentText(), QStringLiteral("X1"));
    QCOMPARE(accessories->currentText(), QStringLiteral("电池"));
    QCOMPARE(colour->currentText(), QStringLiteral("黑色"));
    QVERIFY(namedChild<QGroupBox>(dialog.get(), "GroupBox2")->isEnabled());
    QCOMPARE(dialog->focusWidget(), serial);

    model->showPopup();
    model->hidePopup();
    // Opening the model drop-down lists seven models; the count depends on the fixture's data.
    QCOMPARE(model->count(), 7);
    serial->setText(QStringLiteral("NEW1"));
    price->setText(QStringLiteral("99"));
    choice(dialog.get(), QStringLiteral("未换机"))->click();
    for (QComboBox *box : {model, accessories, colour}) {
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(box->count(), 0);
    }
    QCOMPARE(serial->text(), QString());
    QCOMPARE(price->text(), QString());
    QVERIFY(!namedChild<QGroupBox>(dialog.get(), "GroupBox2")->isEnabled());
    QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Edit18"));

    // Showing it again starts afresh.
    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    namedChild<QCheckBox>(dialog.get(), "CheckBox1")->setChecked(true);
    namedChild<QLineEdit>(dialog.get(), "Edit18")->setText(QStringLiteral("备注"));
    // Hiding and showing the dialog again resets the exchange choice, the sent-back tick, the
    // remark and the model.
    dialog->hide();
    dialog->show();
    QVERIFY(choice(dialog.get(), QStringLiteral("未换机"))->isChecked());
    QVERIFY(!namedChild<QCheckBox>(dialog.get(), "CheckBox1")->isChecked());
    QCOMPARE(namedChild<QLineEdit>(dialog.get(), "Edit18")->text(), QString());
    QCOMPARE(model->currentText(), QString());
    QVERIFY(!namedChild<QGroupBox>(dialog.get(), "GroupBox2")->isEnabled());
}

// Starting from the new serial field, each Return moves focus one entry further and ends on
// BitBtn1. None of these keystrokes saves anything or raises a prompt.
void TestRepair::dialogEnterMovesThroughTheEntries()
{
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("Edit16"));
    for (const char *next : {"ComboBox1", "ComboBox2", "ComboBox3", "Edit17", "Edit18", "BitBtn1"}) {
        QWidget *from = dialog->focusWidget();
        QTest::keyClick(from, Qt::Key_Return);
        QWidget *now = dialog->focusWidget();
        // An editable drop-down hands its focus to its text box.
        while (now && now->objectName().isEmpty() && now->parentWidget() != dialog.get())
            now = now->parentWidget();
        QCOMPARE(now ? now->objectName() : QString(), QString::fromLatin1(next));
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(Prompt::Script::shown().isEmpty());
}

void TestRepair::dialogTabSkipsTheReadOnlyFields()
{
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    // QApplication::focusWidget is only set for the active window, so the test waits for
    // activation before pressing Tab.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    QStringList walked;
    // Sixteen Tab presses, each recording the named control reached, give the walk that the checks
    // below inspect.
    for (int step = 0; step < 16; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        while (now && now->objectName().isEmpty() && now->parentWidget() != dialog.get())
            now = now->parentWidget();
        walked << (now ? now->objectName() : QString());
    }
    // No read-only line edit may appear in the walk, while every entry listed below must.
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
        if (field->isReadOnly())
            QVERIFY2(!walked.contains(field->objectName()), qPrintable(field->objectName()));
    }
    for (const char *entry : {"Edit16", "ComboBox1", "Edit17", "Edit18", "BitBtn1", "BitBtn4"})
        QVERIFY2(walked.contains(QString::fromLatin1(entry)), qPrintable(walked.join(QLatin1Char(' '))));
    // A click still reaches a read-only field, to copy its text.
    QLineEdit *serial = namedChild<QLineEdit>(dialog.get(), "Edit2");
    QTest::mouseClick(serial, Qt::LeftButton);
    QVERIFY(serial->hasFocus());
}

// Return pressed on any of these controls must not save the record.
void TestRepair::dialogEnterElsewhereSavesNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("退货处理") << QStringLiteral("CheckBox1");
    QTest::newRow("未换机") << QStringLiteral("RadioGroup1_0");
    QTest::newRow("日期") << QStringLiteral("DateTimePicker1");
    QTest::newRow("read-only 串码") << QStringLiteral("Edit2");
}

void TestRepair::dialogEnterElsewhereSavesNothing()
{
    QFETCH(QString, control);
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    // Ticking CheckBox1 first gives the later save a visible effect (退货 = 1). This proves that
    // Return on BitBtn1 saves, while the Return before it did not.
    namedChild<QCheckBox>(dialog.get(), "CheckBox1")->setChecked(true);
    QWidget *focused = dialog->findChild<QWidget *>(control);
    QVERIFY(focused);
    focused->setFocus();

    QTest::keyClick(focused, Qt::Key_Return);

    QVERIFY(dialog->isVisible());
    QVERIFY(Prompt::Script::shown().isEmpty());
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);

    QTest::keyClick(namedChild<QPushButton>(dialog.get(), "BitBtn1"), Qt::Key_Return);
    QCOMPARE(Prompt::Script::messages(), QStringList{handled});
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("退货")).toInt(), 1);
}

// The key filter works per character, so digits, the point and the minus are kept wherever they
// are typed. "125.-0" is therefore accepted as text, while the letters and the comma are dropped.
void TestRepair::dialogNewPriceTakesDigitsPointAndMinusOnly()
{
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    auto *price = namedChild<QLineEdit>(dialog.get(), "Edit17");
    QTest::keyClicks(price, QStringLiteral("x12,5.-0y"));
    QCOMPARE(price->text(), QStringLiteral("125.-0"));
}

// Each row gives the dialog inputs (exchange choice, sent-back tick, new price) and the stored
// values expected afterwards. In the sent-back rows the date, handler, remark and exchange data
// stay empty, even when 已经换机 was chosen. An empty new price is stored as 0.
void TestRepair::dialogOutcomes_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("sendBack");
    QTest::addColumn<QString>("newPrice");
    QTest::addColumn<int>("exchanged");
    QTest::addColumn<int>("sentBack");
    QTest::addColumn<QString>("repairDate");
    QTest::addColumn<QString>("newSerial");
    QTest::addColumn<double>("storedNewPrice");

    QTest::newRow("repaired") << false << false << QString() << 0 << 0 << QStringLiteral("2024-06-03") << QString() << 0.0;
    QTest::newRow("exchanged on the dialog's date") << true << false << QStringLiteral("350") << 1 << 0
                                                    << QStringLiteral("2024-06-03") << QStringLiteral("NEW1") << 350.0;
    QTest::newRow("exchanged, empty new price") << true << false << QString() << 1 << 0 << QStringLiteral("2024-06-03")
                                                << QStringLiteral("NEW1") << 0.0;
    QTest::newRow("sent back") << false << true << QString() << 0 << 1 << QString() << QString() << 0.0;
    QTest::newRow("sent back wins over 已经换机") << true << true << QStringLiteral("350") << 0 << 1 << QString()
                                              << QString() << 0.0;
}

// The dialog's date is set to 2024-06-03 so the stored repair date can be compared exactly. Every
// row also expects the earlier 45 quote to be left untouched.
void TestRepair::dialogOutcomes()
{
    QFETCH(bool, exchange);
    QFETCH(bool, sendBack);
    QFETCH(QString, newPrice);
    QFETCH(int, exchanged);
    QFETCH(int, sentBack);
    QFETCH(QString, repairDate);
    QFETCH(QString, newSerial);
    QFETCH(double, storedNewPrice);
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    if (exchange) {
        choice(dialog.get(), QStringLiteral("已经换机"))->click();
        namedChild<QLineEdit>(dialog.get(), "Edit16")->setText(QStringLiteral("NEW1"));
        namedChild<QLineEdit>(dialog.get(), "Edit17")->setText(newPrice);
    }
    namedChild<QCheckBox>(dialog.get(), "CheckBox1")->setChecked(sendBack);
    namedChild<QLineEdit>(dialog.get(), "Edit18")->setText(QStringLiteral("修好"));
    namedChild<QDateEdit>(dialog.get(), "DateTimePicker1")->setDate(QDate(2024, 6, 3));

    QTest::mouseClick(namedChild<QPushButton>(dialog.get(), "BitBtn1"), Qt::LeftButton);

    QCOMPARE(Prompt::Script::messages(), QStringList{handled});
    QCOMPARE(Prompt::Script::shown().at(0).icon, Prompt::Icon::Information);
    QVERIFY(!dialog->isVisible());
    const QString number = QStringLiteral("0000000001");
    // Reads a stored field as text through Sql::text. QString::fromUtf8 is needed because the
    // field names are UTF-8 literals.
    const auto text = [&](const char *field) { return Sql::text(storedField(number, QString::fromUtf8(field))); };
    QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 1);
    QCOMPARE(storedField(number, QStringLiteral("已换机")).toInt(), exchanged);
    QCOMPARE(storedField(number, QStringLiteral("退货")).toInt(), sentBack);
    QCOMPARE(text("维修日期"), repairDate);
    // The handler and the remark are written only when a repair date is written, which means not
    // in the sent-back rows.
    QCOMPARE(text("维修经手人"), repairDate.isEmpty() ? QString() : QStringLiteral("0004"));
    QCOMPARE(text("维修备注"), repairDate.isEmpty() ? QString() : QStringLiteral("修好"));
    QCOMPARE(text("新串码"), newSerial);
    QCOMPARE(text("新型号"), newSerial.isEmpty() ? QString() : QStringLiteral("X1"));
    QCOMPARE(storedField(number, QStringLiteral("新价格")).toDouble(), storedNewPrice);
    QCOMPARE(storedField(number, QStringLiteral("维修价格")).toDouble(), 45.0);
}

// "-" passes the key filter but fails when the dialog saves. Exactly one error naming 新价格 appears,
// the dialog stays open, and nothing is stored. BitBtn4 then closes the dialog without another
// prompt.
void TestRepair::dialogFailureKeepsItOpen()
{
    insertPhones();
    auto dialog = openDialog(QStringLiteral("0000000001"));
    choice(dialog.get(), QStringLiteral("已经换机"))->click();
    namedChild<QLineEdit>(dialog.get(), "Edit17")->setText(QStringLiteral("-"));
    QTest::mouseClick(namedChild<QPushButton>(dialog.get(), "BitBtn1"), Qt::LeftButton);

    QVERIFY(dialog->isVisible());
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Error);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("新价格")), qPrintable(shown.at(0).text));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);
    QTest::mouseClick(namedChild<QPushButton>(dialog.get(), "BitBtn4"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(Prompt::Script::shown().size(), 1);
}

// 0000000008, dated 04-01, sorts fourth, so ticking rows 0, 2 and 3 marks 0000000003, 0000000002
// and 0000000008. The scratch table is seeded with 9999999999 for this desk; afterwards it must
// hold only the marked numbers, so the save replaces that seed.
void TestRepair::batchOfThreeTickedPhones()
{
    insertPhones();
    Phone(QStringLiteral("0000000008"), QStringLiteral("2024-04-01")).pickedUp().insert();
    // The desk from Session::desk() is bound to the ? placeholder.
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    openWindow();
    namedChild<QComboBox>(m_window.get(), "ComboBox1")->setEditText(QStringLiteral("换屏"));
    namedChild<QDateEdit>(m_window.get(), "DateTimePicker1")->setDate(QDate(2024, 6, 4));
    for (int row : {0, 2, 3})
        list()->setTicked(row, true);

    clickSave();

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, success);
    QCOMPARE(shown.at(0).icon, Prompt::Icon::Information);
    QCOMPARE(shown.at(1).kind, Prompt::Shown::Kind::SaveFile);
    // The save-file prompt suggests the file name 维修报价记录.
    QCOMPARE(shown.at(1).file.fileName, QStringLiteral("维修报价记录"));
    QVERIFY(!m_window->isVisible());

    const QStringList marked{QStringLiteral("0000000003"), QStringLiteral("0000000002"), QStringLiteral("0000000008")};
    QCOMPARE(scratchNumbers(), marked);
    for (const QString &number : marked) {
        QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 1);
        QCOMPARE(storedField(number, QStringLiteral("已换机")).toInt(), 0);
        QCOMPARE(storedField(number, QStringLiteral("维修日期")).toString(), QStringLiteral("2024-06-04"));
        QCOMPARE(storedField(number, QStringLiteral("维修备注")).toString(), QStringLiteral("换屏"));
        QCOMPARE(storedField(number, QStringLiteral("维修经手人")).toString(), QStringLiteral("0004"));
    }
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已维修")).toInt(), 0);
    // The count is four: the three marked phones plus 0000000005, which insertPhones flagged as
    // repaired.
    QCOMPARE(committedCount(*m_program, QStringLiteral("select count(*) from 流水记录 where 已维修 = 1")), 4);
}

// refuseWrites makes the database reject updates of 已维修 for 0000000001 with the message 记录被锁定.
// With all three rows ticked, the save must fail as a whole.
void TestRepair::batchFailureRollsBackAll()
{
    insertPhones();
    // The database refuses the second phone, as a locked or broken row would.
    ProgramFixture::refuseWrites(QStringLiteral("refuse"), QStringLiteral("update of 已维修"), QStringLiteral("流水记录"),
                                 QStringLiteral("new.编号 = '0000000001'"), QStringLiteral("记录被锁定"));
    openWindow();
    // Button1 ticks every listed row, as the later check on tickedRows shows.
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "Button1"), Qt::LeftButton);

    clickSave();

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("记录被锁定")), qPrintable(shown.at(0).text));
    // The refusal text is shown with no icon, the window stays open, and the ticks survive for
    // another attempt.
    QCOMPARE(shown.at(0).icon, Prompt::Icon::None);
    QVERIFY(m_window->isVisible());
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2}));
    // Only 0000000005 is still repaired, so the write to 0000000003, which comes first in the
    // list, was undone. The scratch table is left empty.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已维修 = 1")).toInt(), 1);
    QVERIFY(scratchNumbers().isEmpty());
}

// 0000000001 is handled through the dialog while the list still shows it. A batch save over all
// three rows is then refused, naming that phone, and nothing else is written.
void TestRepair::batchRefusesAPhoneHandledSinceTheListWasRead()
{
    insertPhones();
    openWindow();
    list()->selectRow(1);
    whenModal([](QWidget *dialog) {
        choice(dialog, QStringLiteral("已经换机"))->click();
        namedChild<QLineEdit>(dialog, "Edit16")->setText(QStringLiteral("NEW9"));
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    namedChild<QAction>(m_window.get(), "N2")->trigger();
    // The list is not reloaded after the dialog, so the handled phone is still present and gets
    // ticked.
    QCOMPARE(list()->rowCount(), 3);
    QTest::mouseClick(namedChild<QPushButton>(m_window.get(), "Button1"), Qt::LeftButton);
    // This drops the dialog's success prompt, so shown() holds only the prompts raised by the
    // batch save.
    Prompt::Script::clearShown();

    clickSave();

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("0000000001")), qPrintable(shown.at(0).text));
    QVERIFY(m_window->isVisible());
    QCOMPARE(list()->tickedRows(), (QList<int>{0, 1, 2}));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("已换机")).toInt(), 1);
    // The exchange and today's date written by the dialog remain, while 0000000003 is still
    // unrepaired.
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修日期")).toString(),
             Sql::dateValue(QDate::currentDate()).toString());
    QCOMPARE(storedField(QStringLiteral("0000000003"), QStringLiteral("已维修")).toInt(), 0);
    QVERIFY(scratchNumbers().isEmpty());
}

// With nothing ticked, the save still reports success and asks for a file, and then the window
// closes. The scratch table is emptied, including the seeded 9999999999, and no phone is newly
// repaired.
void TestRepair::batchWithNothingTicked()
{
    insertPhones();
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 服务台) values ('9999999999', ?)"), {Session::desk()});
    openWindow();
    clickSave();
    QCOMPARE(Prompt::Script::messages(), QStringList{success});
    QCOMPARE(Prompt::Script::shown().last().kind, Prompt::Shown::Kind::SaveFile);
    QVERIFY(!m_window->isVisible());
    QVERIFY(scratchNumbers().isEmpty());
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已维修 = 1")).toInt(), 1);
}

void TestRepair::batchWithEmptyListDoesNothing()
{
    // No phones are inserted, so the list is empty. Saving then shows no prompt and keeps the
    // window open.
    openWindow();
    clickSave();
    QVERIFY(Prompt::Script::shown().isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestRepair::openedFromTheMenu()
{
    insertPhones();
    TMAIN mainWindow;
    ChildWindows::registerAll(mainWindow);
    mainWindow.show();
    // Clicking N30 a second time must not open a second sub-window.
    mainWindow.clickItem(QStringLiteral("N30"));
    mainWindow.clickItem(QStringLiteral("N30"));
    QCOMPARE(mainWindow.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *child = mainWindow.mdiArea()->subWindowList().constFirst();
    QCOMPARE(child->windowTitle(), QStringLiteral("手机维修报价"));
    auto *window = qobject_cast<Tweixiu *>(child->widget());
    QVERIFY(window);
    // The window opened from the menu lists the same three phones.
    QCOMPARE(namedChild<CheckList>(window, "DBAdvListView1")->rowCount(), 3);
    QTest::mouseClick(namedChild<QPushButton>(window, "BitBtn2"), Qt::LeftButton);
    // QTRY_VERIFY keeps processing events until the sub-window list is empty or the wait times
    // out. Closing through BitBtn2 is therefore not required to happen at once.
    QTRY_VERIFY(mainWindow.mdiArea()->subWindowList().isEmpty());
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestRepair)
#include "tst_repair.moc"
