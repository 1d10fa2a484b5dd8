// One rule for a typed price, through every place a clerk types one: the intake grid, the
// import from a workbook, the pick-up's 检测报价 box and the repair window's price input.

#include "fixture.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "formats/exporttable.h"
#include "sql/gridcolumn.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/baojiafrm.h"
#include "importoutcome.h"
#include "records/intakegrid.h"
#include "records/jiancebaojiafrm.h"
#include "records/jiejifrm.h"
#include "records/weixiucaozuofrm.h"
#include "records/weixiufrm.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The cases of the rule: what is typed, whether it is a price, and which; or why it is not.
void priceCases()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("why");

    const QString noNumber = QStringLiteral("不是有效的数字");
    const QString tooLarge = QStringLiteral("不是有效的金额：正负都不能超过一亿（100000000）");
    const QString belowAFen = QStringLiteral("不是有效的金额：不足一分（0.01）");
    QTest::newRow("beyond any price") << "1e308" << false << 0.0 << tooLarge;
    // Rounded, beyond the largest double: no number to Qt.
    QTest::newRow("largest double") << "1.79769313486232e+308" << false << 0.0 << noNumber;
    QTest::newRow("above the limit") << "100000000.5" << false << 0.0 << tooLarge;
    QTest::newRow("below the negative limit") << "-100000001" << false << 0.0 << tooLarge;
    QTest::newRow("the limit") << "100000000" << true << 1e8 << QString();
    QTest::newRow("negative limit") << "-100000000" << true << -1e8 << QString();
    QTest::newRow("infinity") << "inf" << false << 0.0 << noNumber;
    QTest::newRow("not a number") << "nan" << false << 0.0 << noNumber;
    QTest::newRow("denormal") << "1e-320" << false << 0.0 << belowAFen;
    QTest::newRow("below a fen") << "0.001" << false << 0.0 << belowAFen;
    QTest::newRow("negative, below a fen") << "-0.005" << false << 0.0 << belowAFen;
    QTest::newRow("one fen") << "0.01" << true << 0.01 << QString();
    QTest::newRow("three decimals") << "12.345" << false << 0.0 << QStringLiteral("不是有效的金额：最多只能有两位小数");
    QTest::newRow("decimal comma") << "1,5" << false << 0.0 << noNumber;
    QTest::newRow("letters") << "abc" << false << 0.0 << noNumber;
    QTest::newRow("number and unit") << "12元" << false << 0.0 << noNumber;
    QTest::newRow("full-width") << "１２．５" << true << 12.5 << QString();
    QTest::newRow("full-width minus") << "－１２" << true << -12.0 << QString();
    QTest::newRow("blanks around") << " 12 " << true << 12.0 << QString();
    QTest::newRow("ideographic blanks around") << "\u300012\u3000" << true << 12.0 << QString();
    QTest::newRow("negative") << "-5" << true << -5.0 << QString();
    QTest::newRow("negative zero") << "-0" << true << 0.0 << QString();
}

QString refusal(const QString &what, const QString &typed, const QString &why)
{
    return QStringLiteral("%1“%2”%3").arg(what, typed, why);
}

} // namespace

class TestPrices : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_program = ProgramFixture::signedIn(QStringLiteral("0003"));
    }
    void cleanup() { m_program.reset(); }

    void rule_data() { priceCases(); }
    void rule();
    void intakeGrid_data() { priceCases(); }
    void intakeGrid();
    void import_data() { priceCases(); }
    void import();
    void pickUpQuote_data() { priceCases(); }
    void pickUpQuote();
    void repairPriceInput_data() { priceCases(); }
    void repairPriceInput();
    void priceBoxesTakeFullWidthKeys_data();
    void priceBoxesTakeFullWidthKeys();

private:
    static int storedRows() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

    std::unique_ptr<ProgramFixture> m_program;
};

void TestPrices::rule()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, why);
    try {
        const double read = Sql::userNumber(typed, QStringLiteral("价格"));
        QVERIFY2(valid, qPrintable(QString::number(read, 'g', 17)));
        QCOMPARE(read, value);
        QVERIFY(!std::signbit(read) || read < 0);  // -0 reads as 0
    } catch (const Refusal &error) {
        QVERIFY2(!valid, qPrintable(error.message()));
        QCOMPARE(error.message(), refusal(QStringLiteral("价格"), typed, why));
    }
}

void TestPrices::intakeGrid()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, why);
    Tjieji window;
    window.show();
    namedChild<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("华强店"));
    namedChild<QComboBox>(&window, "ComboBox2")->setEditText(QStringLiteral("13800000000"));
    auto *grid = namedChild<IntakeGrid>(&window, "AdvStringGrid1");
    const QStringList cells{"A1", "IMEI", "黑", "电池", typed, "不开机", "维修", "尽快", "备注"};
    for (int column = 1; column <= cells.size(); ++column)
        grid->setCell(1, column, cells.at(column - 1));

    QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);

    if (valid) {
        QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("售后接机信息录入成功！")});
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 价格 from 流水记录")).toDouble(), value);
    } else {
        QCOMPARE(Prompt::Script::messages(), QStringList{refusal(QStringLiteral("第1行的价格"), typed, why)});
        QCOMPARE(storedRows(), 0);
        QCOMPARE(grid->cell(1, 5), typed);
    }
}

void TestPrices::import()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, why);
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("导入.xls"));
    const QStringList headings = ImportStore::headings();
    QVariantList row;
    for (const QString &heading : headings)
        row << (heading == QStringLiteral("价格") ? QVariant(typed) : QVariant(heading == QStringLiteral("型号") ? "A1" : ""));
    QString error;
    QVERIFY2(writeExportFile(ExportTable{headings, {row, row}, {}}, ExportFormat::Xls, path, &error), qPrintable(error));

    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0003"));

    QCOMPARE(bool(result.imported), valid);
    if (valid) {
        QCOMPARE(storedRows(), 2);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select max(价格) from 流水记录")).toDouble(), value);
    } else {
        QVERIFY2(result.error.contains(QStringLiteral("第2行")) && result.error.contains(refusal(QStringLiteral("价格"), typed, why)),
                 qPrintable(result.error));
        QCOMPARE(storedRows(), 0);
    }
}

void TestPrices::pickUpQuote()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, why);
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).insert();
    Tbaojia window;
    window.show();
    auto *list = namedChild<CheckList>(&window, "DBAdvListView1");
    list->selectRow(0);
    whenModal([=](QWidget *dialog) {
        namedChild<QLineEdit>(dialog, "Edit3")->setText(typed);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    });
    doubleClickRow(list, 0);

    if (!valid) {
        // Refused in the box, which stays open until it is left.
        QCOMPARE(Prompt::Script::messages(), (QStringList{refusal(QStringLiteral("维修价格"), typed, why),
                                                         QStringLiteral("操作人员退出，报价信息未做更新！")}));
        QCOMPARE(list->cell(0, QStringLiteral("维修价格")), QStringLiteral("0"));
        return;
    }
    QVERIFY(Prompt::Script::messages().isEmpty());
    QCOMPARE(list->cell(0, QStringLiteral("维修价格")), GridColumn::numberText(value));
    list->setTicked(0, true);
    QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);
    QCOMPARE(Prompt::Script::messages().value(0), QStringLiteral("维修领机成功！现在开始导出数据到EXCEL！"));
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), value);
}

void TestPrices::repairPriceInput()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QFETCH(QString, why);
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("维修价格"), 45.0).insert();
    Tweixiu window;
    window.show();
    auto *list = namedChild<CheckList>(&window, "DBAdvListView1");
    Prompt::Script::answerInput(typed);

    doubleClickRow(list, 0);

    QCOMPARE(Prompt::Script::messages(),
             valid ? QStringList() : QStringList{refusal(QStringLiteral("单据编号0000000001的维修价格"), typed, why)});
    if (!valid) {
        QCOMPARE(Prompt::Script::shown().constLast().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().constLast().icon, Prompt::Icon::Error);
    }
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), valid ? value : 45.0);
    QCOMPARE(list->cell(0, QStringLiteral("维修价格")), GridColumn::numberText(valid ? value : 45.0));
}

void TestPrices::priceBoxesTakeFullWidthKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full-width digits and point") << "１２．５" << "１２．５";
    QTest::newRow("full-width minus") << "－１２" << "－１２";
    QTest::newRow("letters, comma and blanks do not appear") << " 1e3,5元x -" << "135-";
}

// Both price boxes take the same keys.
void TestPrices::priceBoxesTakeFullWidthKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Tjiancebaojia quote;
    Tweixiucaozuo handling;
    namedChild<QRadioButton>(&handling, "RadioGroup1_1")->setChecked(true);  // enables 新价格
    for (QLineEdit *box : {namedChild<QLineEdit>(&quote, "Edit3"), namedChild<QLineEdit>(&handling, "Edit17")}) {
        box->clear();
        for (const QChar key : keys)  // keyClicks takes Latin-1 only
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(key), Qt::NoModifier);
        QCOMPARE(box->text(), shown);
    }
}

QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
