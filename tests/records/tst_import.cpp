// The import of service records from a worksheet, through the store's operation.

#include "fixture.h"
#include "base/dateformat.h"
#include "formats/exporttable.h"
#include "importoutcome.h"
#include "records/store/recordnumber.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

// Every test function, and every data row of a data-driven one, gets a fresh ProgramFixture from
// init() and loses it in cleanup(). So each test starts with an empty 流水记录 table and unused record
// and batch numbers, unless it inserts rows itself.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_program.reset(); }

    void importsCalcWorkbook();
    void numbersContinueBothSequences();
    void rowsWithoutModelImportNothing();
    void readsPricesAndDates_data();
    void readsPricesAndDates();
    void badRowRollsBackEverything_data();
    void badRowRollsBackEverything();
    void refusedBeforeAnySerialIsQuestioned_data();
    void refusedBeforeAnySerialIsQuestioned();
    void stoppedImportStoresNothing_data();
    void stoppedImportStoresNothing();
    void missingHeadingsAreNamed();
    void quotesRoundTrip();
    void blankCellsAreEmptyTexts();

private:
    // The checked-in workbook is looked up under the directory named by the BRENVIK_SOURCE_DIR
    // environment variable. importsCalcWorkbook and numbersContinueBothSequences both read it and
    // expect the same three stored rows from it.
    static QString calcWorkbook()
    {
        return qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/import_calc.xls");
    }
    // Counts every row in 流水记录, including rows a test inserted itself. So after a refused or
    // stopped import, the expected count is the number of rows inserted beforehand.
    static int recordCount() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

    // A phone row in the order of `importHeadings()`: `overrides` replace the given columns.
    static QVariantList phone(const QVariantHash &overrides = {});
    static QStringList importHeadings();
    QString writeWorkbook(const QList<QVariantList> &rows, const QStringList &headings = importHeadings()) const;

    std::unique_ptr<ProgramFixture> m_program;
};

// writeWorkbook uses this list as its default heading row, and phone() builds its cells in this
// same order. A heading added here needs a default in phone() too, or its cells are written as
// null.
QStringList TestImport::importHeadings()
{
    // An order of their own, with a column the import ignores.
    return {"客户发货日期", "电话", "型号", "备注二", "串码", "颜色", "配件", "价格", "故障现象",
            "处理意见", "客户要求", "接机备注", "顾客名称", "接机日期"};
}

// Walks importHeadings() and takes each cell from `overrides` first, then from the defaults. A key
// present with a null QVariant still wins over the default, which is how blankCellsAreEmptyTexts
// writes truly empty cells.
QVariantList TestImport::phone(const QVariantHash &overrides)
{
    // 价格 defaults to a number cell of 80.0, and 接机备注 defaults to an empty text. 备注二 carries a
    // value that no test expects to find stored.
    const QVariantHash defaults{
        {"客户发货日期", "2024-05-02"}, {"电话", "13912345678"}, {"型号", "荣耀X50"}, {"备注二", "不导入"},
        {"串码", "860000000000001"},   {"颜色", "黑色"},       {"配件", "裸机"},      {"价格", 80.0},
        {"故障现象", "不充电"},        {"处理意见", "保修"},   {"客户要求", "加急"},  {"接机备注", ""},
        {"顾客名称", "新时代通讯"},    {"接机日期", "2024-05-06"},
    };
    QVariantList row;
    for (const QString &heading : importHeadings())
        row << overrides.value(heading, defaults.value(heading));
    return row;
}

// Each call writes to the same file name in the fixture's folder, replacing the previous workbook.
// A failed write aborts the whole test run with qFatal instead of failing a single test.
QString TestImport::writeWorkbook(const QList<QVariantList> &rows, const QStringList &headings) const
{
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("导入.xls"));
    QString error;
    if (!writeExportFile(ExportTable{headings, rows, {}}, ExportFormat::Xls, path, &error))
        qFatal("cannot write the workbook: %s", qPrintable(error));
    return path;
}

// The user code "0002" passed here is expected back in 接机经手人, the sixteenth selected column. This
// test opens the sheet as "sheet1" and numbersContinueBothSequences opens it as "Sheet1", and both
// expect the import to succeed.
void TestImport::importsCalcWorkbook()
{
    const ImportOutcome result = importWorkbook(calcWorkbook(), QStringLiteral("sheet1"), QStringLiteral("0002"));
    QVERIFY2(result.imported, qPrintable(result.error));
    QCOMPARE(result.stored(), 3);

    // Sheet rows 4 (型号 only blanks) and 5 (型号 empty) are skipped.
    QSqlQuery query(QStringLiteral(
        "select 编号, 编号1, 型号, 串码, 颜色, 配件, 价格, 故障现象, 处理意见, 客户要求, 接机备注, 顾客名称, 电话,"
        " 接机日期, 客户发货日期, 接机经手人, 退货, 已检测, 已返回, 已维修, 已换机, 新价格, 维修价格"
        " from 流水记录 order by 编号"));
    // Rows whose date cell is blank get the current date. The second row's 接机日期 and the third
    // row's 客户发货日期 are expected to be today.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // On an empty table the three rows are numbered 0000000001 to 0000000003 and share batch
    // 0000000001. The second model keeps its trailing blank, so model text is stored untrimmed.
    // Blank prices are stored as 0.
    const QList<QVariantList> expected{
        {"0000000001", "0000000001", "红米Note 12", "861234567890123", "黑色", "电池+充电器", 120.5, "屏幕不亮",
         "保修", "尽快修好", "客户说'摔过'一次", "华强北通讯店", "0755-83211234", "2024-03-05", "2024-03-01", "0002"},
        {"0000000002", "0000000001", "小米13 ", "861234567890124", "白色", "裸机", 0.0, "无法开机",
         "更换主板", "保留数据", "", "华强北通讯店", "13800138000", today, "2024-03-02", "0002"},
        {"0000000003", "0000000001", "OPPO A58", "861234567890127", "绿色", "充电器", 0.0, "充电慢",
         "检测", "", "", "赛格电子城", "020-1234567", "2024-03-06", today, "0002"},
    };
    for (const QVariantList &row : expected) {
        QVERIFY(query.next());
        for (int column = 0; column < row.size(); ++column)
            QCOMPARE(query.value(column).toString(), row.at(column).toString());
        // 23 is the number of selected columns. The seven after the sixteen compared above (退货
        // through 维修价格) must all read as 0.
        for (int column = row.size(); column < 23; ++column)
            QCOMPARE(query.value(column).toDouble(), 0.0);
    }
    QVERIFY(!query.next());
}

// With a stored record 0000000041 in batch 0000000007, the first import takes 42 to 44 in batch 8
// and the second takes 45 to 47 in batch 9. Each import uses one new batch number for all of its
// rows.
void TestImport::numbersContinueBothSequences()
{
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 编号1, 型号) values ('0000000041', '0000000007', 'X1')"));

    const QStringList ranges{"0000000042 0000000044", "0000000045 0000000047"};
    for (const QString &range : ranges) {
        const ImportOutcome result = importWorkbook(calcWorkbook(), QStringLiteral("Sheet1"), QStringLiteral("0001"));
        QVERIFY2(result.imported, qPrintable(result.error));
        QCOMPARE(result.stored(), 3);
        // first and last are the record numbers of the first and last stored rows, so the check
        // reads, for example, "0000000042 0000000044".
        QCOMPARE(result.imported->first + QLatin1Char(' ') + result.imported->last, range);
    }

    QSqlQuery query(QStringLiteral("select 编号, 编号1, 型号 from 流水记录 where 编号 > '0000000041' order by 编号"));
    const QStringList models{"红米Note 12", "小米13 ", "OPPO A58"};
    for (int index = 0; index < 6; ++index) {
        QVERIFY(query.next());
        // Formats 42 + index as ten digits padded with zeros. Index 5 gives 0000000047.
        QCOMPARE(query.value(0).toString(), QStringLiteral("%1").arg(42 + index, 10, 10, QLatin1Char('0')));
        QCOMPARE(query.value(1).toString(), index < 3 ? QStringLiteral("0000000008") : QStringLiteral("0000000009"));
        QCOMPARE(query.value(2).toString(), models.at(index % 3));
    }
    QVERIFY(!query.next());
    QCOMPARE(RecordNumber::nextRecord(), QStringLiteral("0000000048"));
    QCOMPARE(RecordNumber::nextBatch(), QStringLiteral("0000000010"));
}

// Rows whose 型号 is empty or only blanks are skipped rather than refused. A sheet made only of such
// rows still counts as a successful import that stores 0 rows.
void TestImport::rowsWithoutModelImportNothing()
{
    const QString path = writeWorkbook({phone({{"型号", ""}}), phone({{"型号", "   "}}), phone({{"型号", ""}})});
    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0001"));
    QVERIFY2(result.imported, qPrintable(result.error));
    QCOMPARE(result.stored(), 0);
    QCOMPARE(recordCount(), 0);
}

// The price is a QVariant so that both number cells and text cells are covered. The expected
// values show that text is trimmed, that blank text yields price 0 and today's date, and that
// several date spellings all read as 6 May 2024.
void TestImport::readsPricesAndDates_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("intakeDate");
    QTest::addColumn<double>("storedPrice");
    QTest::addColumn<QDate>("storedDate");

    const QDate today = QDate::currentDate();
    const QDate may6(2024, 5, 6);
    QTest::newRow("number cell") << QVariant(99.5) << "2024-05-06" << 99.5 << may6;
    QTest::newRow("price text with blanks") << QVariant(" 35 ") << " 2024-05-06 " << 35.0 << may6;
    QTest::newRow("blank price and date") << QVariant("") << "" << 0.0 << today;
    QTest::newRow("only blanks") << QVariant("   ") << "   " << 0.0 << today;
    QTest::newRow("date without leading zeros") << QVariant(1.0) << "2024-5-6" << 1.0 << may6;
    QTest::newRow("date with slashes") << QVariant(1.0) << "2024/05/06" << 1.0 << may6;
    QTest::newRow("program's date format") << QVariant(1.0) << DateFormat::text(may6) << 1.0 << may6;
}

void TestImport::readsPricesAndDates()
{
    QFETCH(QVariant, price);
    QFETCH(QString, intakeDate);
    QFETCH(double, storedPrice);
    QFETCH(QDate, storedDate);

    // The same date text goes into both date columns, so each case checks both date readers at
    // once.
    const QString path = writeWorkbook({phone({{"价格", price}, {"接机日期", intakeDate}, {"客户发货日期", intakeDate}})});
    const ImportOutcome result = importWorkbook(path, QStringLiteral("Sheet1"), QStringLiteral("0001"));
    QVERIFY2(result.imported, qPrintable(result.error));
    QCOMPARE(result.stored(), 1);
    QSqlQuery query(QStringLiteral("select 价格, 接机日期, 客户发货日期 from 流水记录"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toDouble(), storedPrice);
    QCOMPARE(query.value(1).toString(), storedDate.toString(Qt::ISODate));
    QCOMPARE(query.value(2).toString(), storedDate.toString(Qt::ISODate));
}

// Each case puts one unreadable cell into a row. The reason text, with the cell's value in quotes,
// must appear in the error. Month 13 makes the last value invalid as a date.
void TestImport::badRowRollsBackEverything_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason");

    QTest::newRow("price not a number") << "价格" << QVariant("12元") << "价格“12元”不是有效的数字";
    QTest::newRow("intake date not a date") << "接机日期" << QVariant("下周一") << "接机日期“下周一”不是有效的日期";
    QTest::newRow("arrival date out of range") << "客户发货日期" << QVariant("2024-13-45") << "客户发货日期“2024-13-45”不是有效的日期";
}

void TestImport::badRowRollsBackEverything()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);

    // The pre-inserted record 0000000005 is the only row expected to survive. The next number must
    // still be 0000000006 afterwards.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 编号1, 型号) values ('0000000005', '0000000002', 'X1')"));
    // Sheet rows 2 and 3 import, row 4 is skipped, row 5 fails, row 6 would import.
    const QString path = writeWorkbook({phone(), phone(), phone({{"型号", ""}}), phone({{column, value}}), phone()});
    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0001"));
    QVERIFY(!result.imported);
    // The row number counts the heading row, so the fourth list entry passed to writeWorkbook is
    // reported as 第5行.
    QVERIFY2(result.error.contains(QStringLiteral("第5行")), qPrintable(result.error));
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QCOMPARE(recordCount(), 1);
    // The two rows stored before the failing one are undone, and their numbers are not used up
    // either.
    QCOMPARE(RecordNumber::nextRecord(), QStringLiteral("0000000006"));
}

// "2024-02-30" names a day February does not have. "八十" is a number spelled out in words, which
// the price reader refuses.
void TestImport::refusedBeforeAnySerialIsQuestioned_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason");

    QTest::newRow("price") << "价格" << QVariant("八十") << "价格“八十”不是有效的数字";
    QTest::newRow("intake date") << "接机日期" << QVariant("昨天") << "接机日期“昨天”不是有效的日期";
    QTest::newRow("arrival date") << "客户发货日期" << QVariant("2024-02-30") << "客户发货日期“2024-02-30”不是有效的日期";
}

// The rows before the refused one have serials with a wrong check digit: the whole sheet
// is checked before the clerk is asked about any of them.
void TestImport::refusedBeforeAnySerialIsQuestioned()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);

    // The bad cell is in the fourth data row, which is sheet row 5 once the heading row is
    // counted.
    const QString path = writeWorkbook({phone({{"串码", "860000000000001"}}), phone({{"串码", "860000000000002"}}),
                                        phone({{"串码", "860000000000003"}}), phone({{column, value}})});
    // If the serial callback were ever called, it would set `asked` and return true. The test
    // requires it never to run, so the Refusal has to come from checking the whole sheet first.
    bool asked = false;
    try {
        // Unlike importWorkbook, importRecords reports a refused sheet by throwing Refusal.
        // Returning normally is a test failure.
        ImportStore::importRecords(path, QStringLiteral("sheet1"), QStringLiteral("0001"),
                                   [&](const QList<Imei::WrongSerial> &) { return asked = true; });
        QFAIL("the workbook was taken");
    } catch (const Refusal &refusal) {
        QVERIFY2(refusal.message().contains(QStringLiteral("工作表第5行")), qPrintable(refusal.message()));
        QVERIFY2(refusal.message().contains(reason), qPrintable(refusal.message()));
    }
    QVERIFY(!asked);
    QCOMPARE(recordCount(), 0);
}

// In the "while reading" case, the stopping callback goes to Workbook::read. In the "while
// writing" case, it goes to store, so the stop comes after all 700 rows were read.
void TestImport::stoppedImportStoresNothing_data()
{
    QTest::addColumn<bool>("whileWriting");
    QTest::newRow("while reading") << false;
    QTest::newRow("while writing") << true;
}

// Stopped once several hundred rows are through: the rows already inserted go back, and the
// numbers continue as if the import had never started.
void TestImport::stoppedImportStoresNothing()
{
    QFETCH(bool, whileWriting);
    // The pre-existing row fixes the expected next numbers at 0000000006 and 0000000003 after the
    // rollback.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 编号1, 型号, 串码) values ('0000000005', '0000000002', 'X1', '861')"));
    QList<QVariantList> rows;
    // Each row gets a distinct 15-digit serial: "8612" followed by the row index padded to 11
    // digits.
    for (int row = 0; row < 700; ++row)
        rows << phone({{"串码", QStringLiteral("8612%1").arg(row, 11, 10, QLatin1Char('0'))}});
    const QString path = writeWorkbook(rows);
    qint64 furthest = 0;
    // The callback aborts the run if it is ever told of a total other than 700. It records the
    // furthest `done` reported and returns false from done = 500 on. So 499 continues and 500 asks
    // the import to stop.
    const ImportStore::Progress stopAtFiveHundred = [&](qint64 done, qint64 total) {
        if (total != 700)
            qFatal("told of %lld rows", total);
        furthest = std::max(furthest, done);
        return done < 500;
    };

    // When writing is the case under test, read gets an empty Progress and must return a workbook.
    // Otherwise the stop during reading must leave the optional empty.
    const std::optional<ImportStore::Workbook> workbook =
        ImportStore::Workbook::read(path, QStringLiteral("sheet1"), whileWriting ? ImportStore::Progress() : stopAtFiveHundred);
    QCOMPARE(bool(workbook), whileWriting);
    if (workbook) {
        QCOMPARE(workbook->rowCount(), 700);
        // store is expected to report a stop with a false result after rows were already inserted,
        // before the counts below confirm they were removed.
        QVERIFY(!workbook->store(QStringLiteral("0001"), stopAtFiveHundred));
    }
    // At least 500 rows were reported but not all 700, so the stop happened partway through.
    QVERIFY(furthest >= 500 && furthest < 700);
    QCOMPARE(recordCount(), 1);
    QCOMPARE(RecordNumber::nextRecord(), QStringLiteral("0000000006"));
    QCOMPARE(RecordNumber::nextBatch(), QStringLiteral("0000000003"));
    ProgramFixture::checkSerialIndex();
}

// Renaming the 价格 and 接机日期 headings leaves those two columns missing. The error must name both in
// quotes and must not name 型号, which is still present.
void TestImport::missingHeadingsAreNamed()
{
    QStringList headings = importHeadings();
    headings.replace(headings.indexOf("价格"), QStringLiteral("单价"));
    headings.replace(headings.indexOf("接机日期"), QStringLiteral("日期"));
    const QString path = writeWorkbook({phone()}, headings);
    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0001"));
    QVERIFY(!result.imported);
    QVERIFY2(result.error.contains(QStringLiteral("“价格”")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("“接机日期”")), qPrintable(result.error));
    QVERIFY2(!result.error.contains(QStringLiteral("“型号”")), qPrintable(result.error));
    QCOMPARE(recordCount(), 0);
}

void TestImport::quotesRoundTrip()
{
    // These texts contain single quotes, SQL statement text, a double quote, a percent sign, a
    // backslash and an underscore. Each must come back unchanged from all four columns, and the
    // table must still hold exactly four rows.
    const QStringList texts{"O'Brien", "''", "x'); delete from 流水记录; --", "\"%\\_"};
    QList<QVariantList> rows;
    for (const QString &text : texts)
        rows << phone({{"型号", text}, {"顾客名称", text}, {"接机备注", text}, {"串码", text}});
    const QString path = writeWorkbook(rows);
    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0001"));
    QVERIFY2(result.imported, qPrintable(result.error));
    QSqlQuery query(QStringLiteral("select 型号, 顾客名称, 接机备注, 串码 from 流水记录 order by 编号"));
    for (const QString &text : texts) {
        QVERIFY(query.next());
        for (int column = 0; column < 4; ++column)
            QCOMPARE(query.value(column).toString(), text);
    }
    QVERIFY(!query.next());
}

// A blank cell is stored as an empty text, as the intake stores an empty box: a search of
// the column that is then cleared lists the phone again.
void TestImport::blankCellsAreEmptyTexts()
{
    // Each listed column is overridden with a null QVariant, so the sheet cell is empty, not a
    // blank text.
    const QStringList columns{"串码", "颜色", "配件", "故障现象", "处理意见", "客户要求", "接机备注", "顾客名称", "电话"};
    QVariantHash blanks;
    for (const QString &column : columns)
        blanks.insert(column, QVariant());
    const QString path = writeWorkbook({phone(blanks)});
    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0001"));
    QVERIFY2(result.imported, qPrintable(result.error));
    for (const QString &column : columns) {
        // The check `= ''` fails for null, and so does `like '%%'`, which matches any non-null
        // text, the empty one included. Both counts being 1 shows the empty cells were stored as
        // empty texts.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where %1 = ''").arg(column)).toInt(), 1);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where %1 like ?").arg(column),
                                        {QStringLiteral("%%")}).toInt(), 1);
    }
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
