// The worksheet reader on a workbook saved by LibreOffice Calc and on files that are no
// workbook at all.

#include "platform/xlsreader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// open() takes a path, a sheet name and an error out-parameter. After a successful open,
// headings() holds the first row, and rowCount() and row(i) give the rows below it, each with one
// value per heading.
class TestXlsReader : public QObject {
    Q_OBJECT

private slots:
    void readsHeadingsAndCells();
    void findsSheetWhateverItsCase_data();
    void findsSheetWhateverItsCase();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();

private:
    static QString calcWorkbook()
    {
        // The test workbook is found through this environment variable, so the tests cannot open
        // it when the variable is unset.
        return qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/import_calc.xls");
    }
};

void TestXlsReader::readsHeadingsAndCells()
{
    XlsReader reader;
    QString error;
    QVERIFY2(reader.open(calcWorkbook(), QStringLiteral("Sheet1"), &error), qPrintable(error));

    const QStringList headings{"顾客名称", "型号",   "接机日期", "价格",         "串码",     "内部备注", "颜色",
                               "电话",     "故障现象", "配件",     "客户发货日期", "处理意见", "客户要求", "接机备注"};
    QCOMPARE(reader.headings(), headings);
    // The count leaves out the heading row: five data rows.
    QCOMPARE(reader.rowCount(), 5);

    const QVariantList first = reader.row(0);
    QCOMPARE(first.size(), headings.size());
    QCOMPARE(first.at(0).toString(), QStringLiteral("华强北通讯店"));
    QCOMPARE(first.at(1).toString(), QStringLiteral("红米Note 12"));
    // A date cell comes back as a QDate, not as the number stored in the sheet.
    QCOMPARE(first.at(2).metaType().id(), QMetaType::QDate);
    QCOMPARE(first.at(2).toDate(), QDate(2024, 3, 5));
    QCOMPARE(first.at(3).toString(), QStringLiteral("120.5"));
    // A 15-digit number cell comes out as its digits, not in exponent form.
    QCOMPARE(first.at(4).toString(), QStringLiteral("861234567890123"));
    QCOMPARE(first.at(10).toDate(), QDate(2024, 3, 1));
    QCOMPARE(first.at(13).toString(), QStringLiteral("客户说'摔过'一次"));

    const QVariantList second = reader.row(1);
    QCOMPARE(second.at(1).toString(), QStringLiteral("小米13 "));
    // Empty cells come back as invalid QVariants, not as empty strings.
    QVERIFY(!second.at(2).isValid());
    QVERIFY(!second.at(3).isValid());
    QCOMPARE(second.at(7).toString(), QStringLiteral("13800138000"));

    // Texts are not trimmed: a cell of three spaces keeps them, and the model in the second row
    // keeps its trailing space.
    QCOMPARE(reader.row(2).at(1).toString(), QStringLiteral("   "));
    QVERIFY(!reader.row(3).at(1).isValid());
    const QVariantList last = reader.row(4);
    // A zero is read as the text 0, not as an empty cell.
    QCOMPARE(last.at(3).toString(), QStringLiteral("0"));
    QVERIFY(!last.at(10).isValid());
}

void TestXlsReader::findsSheetWhateverItsCase_data()
{
    QTest::addColumn<QString>("sheet");
    // The sheet name is matched whatever its case. The prefix row below shows that the match is of
    // the whole name.
    QTest::newRow("lower") << QStringLiteral("sheet1");
    QTest::newRow("upper") << QStringLiteral("SHEET1");
    QTest::newRow("as saved") << QStringLiteral("Sheet1");
}

void TestXlsReader::findsSheetWhateverItsCase()
{
    QFETCH(QString, sheet);
    XlsReader reader;
    QString error;
    QVERIFY2(reader.open(calcWorkbook(), sheet, &error), qPrintable(error));
    QCOMPARE(reader.headings().value(1), QStringLiteral("型号"));
}

void TestXlsReader::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << "missing.xls" << "sheet1" << "找不到文件";
    QTest::newRow("text file named .xls") << "text.xls" << "sheet1" << "不是Excel 97-2003工作簿";
    QTest::newRow("empty file") << "empty.xls" << "sheet1" << "不是Excel 97-2003工作簿";
    QTest::newRow("missing worksheet") << "calc" << "Sheet2" << "没有名为“Sheet2”的工作表";
    QTest::newRow("sheet name is a prefix") << "calc" << "Sheet" << "没有名为“Sheet”的工作表";
    QTest::newRow("empty worksheet") << "calc" << "空表" << "没有标题行";
}

void TestXlsReader::refusesWhatItCannotRead()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, error);

    // The text file and the empty file are written fresh for every row. The word calc selects the
    // real workbook instead.
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("text.xls")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("型号,价格\n小米13,100\n");
    text.close();
    QFile empty(dir.filePath(QStringLiteral("empty.xls")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const QString path = file == QLatin1String("calc") ? calcWorkbook() : dir.filePath(file);
    XlsReader reader;
    QString message;
    QVERIFY(!reader.open(path, sheet, &message));
    // The expected text only has to appear in the message, which may hold more, such as the file's
    // path.
    QVERIFY2(message.contains(error), qPrintable(message));
    // A failed open leaves no headings and no rows behind.
    QVERIFY(reader.headings().isEmpty());
    QCOMPARE(reader.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
