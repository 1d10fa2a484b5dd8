// A serial typed as an IMEI with a wrong check digit: marked red where it is entered, and
// stored only once the clerk confirms it (intake, import, exchange, return, loaners).

#include "fixture.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "viewcells.h"
#include "../loaners/loanertest.h"
#include "loaners/beiyongshoujifrm.h"
#include "loaners/lingyongfrm.h"
#include "formats/exporttable.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/daorufrm.h"
#include "records/fanhuifrm.h"
#include "records/intakegrid.h"
#include "records/jiejifrm.h"
#include "records/store/stagestore.h"
#include "records/weixiucaozuofrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Registering the enum lets QTest::addColumn<Prompt::Answer> and QFETCH keep it in the data rows
// of importAsksOnceForEveryWrongRow.
Q_DECLARE_METATYPE(Prompt::Answer)

namespace {

// The check digit of its first fourteen digits is 8: the odd places add to 22, the doubled even
// places (digit sums taken) add to 30, 52 leaves 2 to the next ten, so 8 is right and `wrong` ends
// one short.
const QString valid = QStringLiteral("490154203237518");
const QString wrong = QStringLiteral("490154203237517");  // should end in 8
const QString wrong2 = QStringLiteral("352099001761491");  // should end in 9
// The question the save, loan and stock flows show when `wrong` is the only faulty serial; several
// faulty serials are joined one per line before a single closing question.
const QString wrongQuestion = QStringLiteral("串码490154203237517的校验位不正确（应为8），确实要保存吗？");

// The table name is pasted into the statement, so only the fixed table names of these tests are
// passed.
int count(const char *table)
{
    return ProgramFixture::scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toInt();
}

// Saving in every window and dialog here is a click on its button named BitBtn1.
void click(QWidget *window, const char *name) { namedChild<QPushButton>(window, name)->click(); }

} // namespace

// Qt Test calls init before and cleanup after each test function, so every test starts from a
// fresh fixture signed in as 0007 and drops it again.
class TestSerialCheck : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = ProgramFixture::signedIn(QStringLiteral("0007"));
    }
    void cleanup() { m_program.reset(); }

    void intakeCellIsMarked();
    void intakeAsksBeforeSaving_data();
    void intakeAsksBeforeSaving();
    void importAsksOnceForEveryWrongRow_data();
    void importAsksOnceForEveryWrongRow();
    void exchangeAsksForTheNewSerial_data();
    void exchangeAsksForTheNewSerial();
    void loanAsksForTheFaultySerial();
    void stockRegisterAsks();
    void returnOffersTheSerialAgain();

private:
    std::unique_ptr<ProgramFixture> m_program;
};

// setCell counts grid rows from 1 and the model from 0, so grid row 2 is model row 1 and grid row
// 3 is model row 2.
void TestSerialCheck::intakeCellIsMarked()
{
    Tjieji window;
    window.show();
    // Cells are inspected only once the window is exposed, so the grid has been shown before its
    // background and tooltip roles are read.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *grid = namedChild<IntakeGrid>(&window, "AdvStringGrid1");
    grid->setCell(2, IntakeGrid::SerialColumn, wrong);
    grid->setCell(3, IntakeGrid::SerialColumn, valid);
    const QModelIndex wrongCell = grid->model()->index(1, IntakeGrid::SerialColumn);
    const QModelIndex validCell = grid->model()->index(2, IntakeGrid::SerialColumn);
    QCOMPARE(cellBackground(grid, wrongCell), ImeiMark::colour());
    // A valid serial need only differ from the mark colour; no other colour is required.
    QVERIFY(cellBackground(grid, validCell) != ImeiMark::colour());
    QCOMPARE(cellToolTip(grid, wrongCell), QStringLiteral("IMEI校验位应为 8"));
    QCOMPARE(cellToolTip(grid, validCell), QString());

    // The cell's editor is marked key by key.
    grid->setCell(4, IntakeGrid::SerialColumn, QString());
    // Model row 3 is grid row 4, the cell just emptied, so the editor opens on an empty serial.
    grid->editItem(grid->item(3, IntakeGrid::SerialColumn));
    // The open editor lives in the viewport; if editItem did not start editing there is no
    // QLineEdit and the test stops here.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The mark and tooltip follow each key while the editor is open, before anything is committed
    // to the cell.
    QTest::keyClicks(editor, wrong2);
    QCOMPARE(editor->palette().color(QPalette::Base), ImeiMark::colour());
    QCOMPARE(editor->toolTip(), QStringLiteral("IMEI校验位应为 9"));
    // Replacing the last 1 with 9 gives 352099001761499, whose check digit fits, so the mark is
    // taken off.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_9);
    QVERIFY(editor->palette().color(QPalette::Base) != ImeiMark::colour());
}

void TestSerialCheck::intakeAsksBeforeSaving_data()
{
    // firstWrongRow is the 1-based grid row of the first serial the question names; IMEI-1 is not
    // fifteen digits and is never asked about.
    QTest::addColumn<QStringList>("serials");  // rows 1, 2, 3
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("firstWrongRow");
    QTest::newRow("one wrong") << QStringList{valid, wrong, QStringLiteral("IMEI-1")} << wrongQuestion << 2;
    QTest::newRow("two wrong")
        << QStringList{wrong2, valid, wrong}
        << QStringLiteral("串码352099001761491的校验位不正确（应为9）\n"
                          "串码490154203237517的校验位不正确（应为8）\n确实要保存吗？")
        << 1;
}

// The same save is clicked twice: refused, it writes nothing and points at the first faulty
// serial; confirmed, it stores every row.
void TestSerialCheck::intakeAsksBeforeSaving()
{
    QFETCH(QStringList, serials);
    QFETCH(QString, question);
    QFETCH(int, firstWrongRow);
    Tjieji window;
    window.show();
    namedChild<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("华强店"));
    namedChild<QComboBox>(&window, "ComboBox2")->setEditText(QStringLiteral("13800000000"));
    auto *grid = namedChild<IntakeGrid>(&window, "AdvStringGrid1");
    for (int row = 1; row <= serials.size(); ++row) {
        // Column 1 holds A<row> and column 2 the serial, so a stored record can later be found by
        // 型号 = 'A<row>'.
        const QStringList cells = {QStringLiteral("A%1").arg(row), serials.at(row - 1), QStringLiteral("黑"),
                                   QStringLiteral("电池"), QString(), QStringLiteral("不开机"), QString(),
                                   QStringLiteral("尽快")};
        for (int column = 1; column <= cells.size(); ++column)
            grid->setCell(row, column, cells.at(column - 1));
    }
    // Focus starts away from the grid, so the focus check after the refusal proves the save moved
    // it there.
    namedChild<QComboBox>(&window, "ComboBox1")->setFocus();

    Prompt::Script::answer(Prompt::Answer::No);
    click(&window, "BitBtn1");
    // Exactly one prompt, the question, and no success message after the No.
    QCOMPARE(Prompt::Script::messages(), QStringList{question});
    QCOMPARE(Prompt::Script::shown().constLast().buttons, Prompt::Buttons::YesNo);
    QCOMPARE(Prompt::Script::shown().constLast().icon, Prompt::Icon::Question);
    QCOMPARE(count("流水记录"), 0);
    // currentRow is 0-based: with "one wrong" the faulty serial sits in grid row 2, so the current
    // row is 1.
    QCOMPARE(grid->currentRow(), firstWrongRow - 1);
    QCOMPARE(grid->currentColumn(), IntakeGrid::SerialColumn);
    QCOMPARE(window.focusWidget(), grid);
    QCOMPARE(grid->cell(1, 1), QStringLiteral("A1"));  // the entries stay

    // The question is asked again on the second save; clearing the recorded prompts first makes
    // that list start with it.
    Prompt::Script::clearShown();
    Prompt::Script::answer(Prompt::Answer::Yes);
    click(&window, "BitBtn1");
    QCOMPARE(Prompt::Script::messages(), (QStringList{question, QStringLiteral("售后接机信息录入成功！")}));
    // Every row is stored once confirmed, the non-IMEI one and the faulty ones included.
    QCOMPARE(count("流水记录"), serials.size());
    // The confirmed faulty serial is stored exactly as typed.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 串码 from 流水记录 where 型号 = 'A%1'").arg(firstWrongRow)).toString(),
             serials.at(firstWrongRow - 1));
}

void TestSerialCheck::importAsksOnceForEveryWrongRow_data()
{
    QTest::addColumn<Prompt::Answer>("answer");
    QTest::addColumn<int>("stored");
    // The sheet has five data rows but only four name a model, so Yes imports 4.
    QTest::newRow("No writes nothing") << Prompt::Answer::No << 0;
    QTest::newRow("Yes imports every row") << Prompt::Answer::Yes << 4;
}

void TestSerialCheck::importAsksOnceForEveryWrongRow()
{
    QFETCH(Prompt::Answer, answer);
    QFETCH(int, stored);
    // Thirteen headings, matching the thirteen values each row lambda returns, in the same order.
    const QStringList headings = {"型号", "串码", "颜色", "配件", "价格", "故障现象", "处理意见",
                                  "客户要求", "接机备注", "顾客名称", "电话", "接机日期", "客户发货日期"};
    const auto row = [](const QString &model, const QString &serial) {
        return QVariantList{model, serial, "黑", "电池", 10.0, "不开机", "保修", "尽快", "", "新时代", "139", "2024-05-06", "2024-05-02"};
    };
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("接机记录.xls"));
    QString error;
    // Sheet rows 2 to 6; row 5 names no model and is not imported, so not asked about.
    QVERIFY2(writeExportFile(ExportTable{headings,
                                         {row("A1", valid), row("A2", wrong), row("A3", "IMEI-3"), row("", wrong2),
                                          row("A5", wrong2)},
                                         {}},
                             ExportFormat::Xls, path, &error),
             qPrintable(error));

    Tdaoru dialog(QStringLiteral("0007"));
    dialog.show();
    // Edit2 takes the path of the workbook to import.
    namedChild<QLineEdit>(&dialog, "Edit2")->setText(path);
    Prompt::Script::clearShown();
    Prompt::Script::answer(answer);
    click(&dialog, "BitBtn1");

    const QStringList messages = Prompt::Script::messages();
    QVERIFY(!messages.isEmpty());
    // The heading is sheet row 1, so `wrong` in the second data row is row 3 and A5 in the fifth
    // is row 6; row 5 has no model and is left out, and all faulty rows share one question.
    QCOMPARE(messages.at(0), QStringLiteral("工作表第3行：串码490154203237517的校验位不正确（应为8）\n"
                                            "工作表第6行：串码352099001761491的校验位不正确（应为9）\n"
                                            "确实要导入吗？"));
    QCOMPARE(Prompt::Script::shown().at(0).buttons, Prompt::Buttons::YesNo);
    QCOMPARE(count("流水记录"), stored);
    // After No nothing follows the question and the dialog stays open for another try.
    if (answer == Prompt::Answer::No) {
        QCOMPARE(messages.size(), 1);
        QVERIFY(dialog.isVisible());
    } else {
        // On Yes the success message counts the four imported records and gives the numbers they
        // were given, 0000000001 to 0000000004.
        QCOMPARE(messages, (QStringList{messages.at(0),
                                        QStringLiteral("从EXCEL批量导入接机记录成功!\n共导入 4 台，编号 0000000001 至 0000000004。")}));
    }
}

void TestSerialCheck::exchangeAsksForTheNewSerial_data()
{
    QTest::addColumn<bool>("sentBack");
    QTest::addColumn<QString>("newSerial");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("wrong serial asked") << false << wrong << QStringList{wrongQuestion};
    QTest::newRow("right serial not asked") << false << valid << QStringList{};
    // With CheckBox1 checked no new serial is stored, so even `wrong` raises no question.
    QTest::newRow("sent back stores no serial") << true << wrong << QStringList{};
}

void TestSerialCheck::exchangeAsksForTheNewSerial()
{
    QFETCH(bool, sentBack);
    QFETCH(QString, newSerial);
    QFETCH(QStringList, questions);
    const QString number = QStringLiteral("0000000001");
    Phone(number, QStringLiteral("2024-03-10")).pickedUp().set(QStringLiteral("维修价格"), 45.0).insert();
    Tweixiucaozuo dialog;
    dialog.setRecord(StageStore::record(number));
    dialog.show();
    namedChild<QRadioButton>(&dialog, "RadioGroup1_1")->click();
    namedChild<QCheckBox>(&dialog, "CheckBox1")->setChecked(sentBack);
    auto *serial = namedChild<QLineEdit>(&dialog, "Edit16");
    serial->setText(newSerial);
    // The mark shows before saving, for `wrong` only; one comparison covers both data rows.
    QCOMPARE(serial->palette().color(QPalette::Base) == ImeiMark::colour(), newSerial == wrong);
    // Focus is moved away from Edit16, so the focus check after a refusal proves the save returned
    // it there.
    namedChild<QLineEdit>(&dialog, "Edit18")->setFocus();

    // Only the asking case is first refused; Yes is then scripted so the shared click below saves.
    if (!questions.isEmpty()) {
        Prompt::Script::answer(Prompt::Answer::No);
        click(&dialog, "BitBtn1");
        QCOMPARE(Prompt::Script::messages(), questions);
        QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 0);
        QCOMPARE(dialog.focusWidget(), serial);
        QVERIFY(dialog.isVisible());
        Prompt::Script::clearShown();
        Prompt::Script::answer(Prompt::Answer::Yes);
    }
    click(&dialog, "BitBtn1");
    // Cases that ask nothing show only the success message.
    QCOMPARE(Prompt::Script::messages(), questions + QStringList{QStringLiteral("手机维修操作成功！")});
    QCOMPARE(storedField(number, QStringLiteral("已维修")).toInt(), 1);
    // When sent back the new serial field stays empty although Edit16 held `wrong`.
    QCOMPARE(Sql::text(storedField(number, QStringLiteral("新串码"))), sentBack ? QString() : newSerial);
}

void TestSerialCheck::loanAsksForTheFaultySerial()
{
    addSparePhone(wrong2);  // a spare phone stored before: its serial is marked, never asked about
    Tlingyong window;
    window.show();
    auto *scan = namedChild<QLineEdit>(&window, "Edit1");
    QTest::keyClicks(scan, wrong2);
    QCOMPARE(scan->palette().color(QPalette::Base), ImeiMark::colour());
    QCOMPARE(scan->toolTip(), QStringLiteral("IMEI校验位应为 9"));
    // Return looks up the scanned serial and copies it into Edit2.
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(namedChild<QLineEdit>(&window, "Edit2")->text(), wrong2);
    namedChild<QLineEdit>(&window, "Edit7")->setText(QStringLiteral("张三"));
    auto *faulty = namedChild<QLineEdit>(&window, "Edit8");
    QTest::keyClicks(faulty, wrong);
    QCOMPARE(faulty->toolTip(), QStringLiteral("IMEI校验位应为 8"));
    Prompt::Script::clearShown();

    Prompt::Script::answer(Prompt::Answer::No);
    click(&window, "BitBtn1");
    // Only the faulty phone's serial is asked about; the spare's serial was stored before and
    // raises no question.
    QCOMPARE(Prompt::Script::messages(), QStringList{wrongQuestion});
    QCOMPARE(count("领用记录"), 0);
    QCOMPARE(window.focusWidget(), faulty);

    // No clearShown before this save, so the prompts pile up and only the last one is checked.
    Prompt::Script::answer(Prompt::Answer::Yes);
    click(&window, "BitBtn1");
    QCOMPARE(Prompt::Script::messages().constLast(), QStringLiteral("备用手机领用录入成功！"));
    // The confirmed faulty serial is stored unchanged.
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 故障机串码 from 领用记录")).toString(), wrong);
}

void TestSerialCheck::stockRegisterAsks()
{
    Tbeiyongshouji window;
    window.show();
    auto *serial = namedChild<QLineEdit>(&window, "Edit1");
    // setText marks the field as well, not only key presses.
    serial->setText(wrong);
    QCOMPARE(serial->palette().color(QPalette::Base), ImeiMark::colour());
    Prompt::Script::clearShown();
    Prompt::Script::answer(Prompt::Answer::No);
    click(&window, "BitBtn1");
    QCOMPARE(Prompt::Script::messages(), QStringList{wrongQuestion});
    QCOMPARE(count("备用机库"), 0);
    // A refused save leaves the typed serial in place for correction.
    QCOMPARE(serial->text(), wrong);

    Prompt::Script::answer(Prompt::Answer::Yes);
    click(&window, "BitBtn1");
    QCOMPARE(Prompt::Script::messages().constLast(), QStringLiteral("新增备用手机成功！"));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 串码 from 备用机库")).toString(), wrong);
}

// The new serial at the return is typed into an input box: a wrong one not confirmed is
// offered again as typed, for correction.
void TestSerialCheck::returnOffersTheSerialAgain()
{
    // The record is already repaired and exchanged, with the faulty wrong2 as its new serial.
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-10"))
        .pickedUp()
        .set(QStringLiteral("已维修"), 1)
        .set(QStringLiteral("已换机"), 1)
        .set(QStringLiteral("新串码"), wrong2)
        .insert();
    Tfanhui window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = namedChild<CheckList>(&window, "DBAdvListView1");
    // columnOf finds the list column by field name, so the cell holds row 0's 新串码.
    const QModelIndex cell = list->model()->index(0, list->columnOf(QStringLiteral("新串码")));
    // The cell is brought into view before its tooltip is read.
    list->scrollTo(cell);
    // The serial from the exchange is marked in the list.
    QCOMPARE(cellToolTip(list, cell), QStringLiteral("IMEI校验位应为 9"));
    Prompt::Script::clearShown();

    // Three replies for the three prompts the double-click raises, in that order: the input box
    // gives `wrong`, the question is refused, and the box shown again gives `valid`.
    Prompt::Script::answerInput(wrong);
    Prompt::Script::answer(Prompt::Answer::No);
    Prompt::Script::answerInput(valid);
    list->scrollTo(list->model()->index(0, 1));
    doubleClickRow(list, 0);

    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    // Input box, question, input box again: the refusal reopens the box rather than ending the
    // return.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1).text, wrongQuestion);
    QCOMPARE(shown.at(2).kind, Prompt::Shown::Kind::Input);
    // The second box is filled with the refused serial, so the clerk corrects it instead of typing
    // it all again.
    QCOMPARE(shown.at(2).value, wrong);
    QCOMPARE(list->cell(0, QStringLiteral("新串码")), valid);
    list->scrollTo(cell);
    // Once the valid serial is in the cell its tooltip is empty.
    QCOMPARE(cellToolTip(list, cell), QString());
}

QTEST_MAIN(TestSerialCheck)
#include "tst_serialcheck.moc"
