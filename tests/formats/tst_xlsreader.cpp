// The worksheet reader on a workbook saved by LibreOffice Calc, on workbooks put together
// record by record here for the cases Calc does not write, and on files that are no
// workbook at all.

#include "formats/xlsreader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>

namespace {

// Path to the workbook saved by Calc, under the source directory named in the environment; the
// damaged fixtures are looked up beside it.
QString calcWorkbook()
{
    return qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/records/data/import_calc.xls");
}

// BIFF stores every integer little-endian, so all the builders below go through these helpers.
QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The double's bit pattern is split into two little-endian 32-bit halves, low half first. Together
// they give the 8 bytes of a little-endian IEEE double.
QByteArray f64(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(quint32(bits)) + u32(quint32(bits >> 32));
}

// Only UTF-16 code units, with no length or option byte; unicodeString adds those.
QByteArray wide(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes += u16(c.unicode());
    return bytes;
}

// An XLUnicodeString with 16-bit characters.
QByteArray unicodeString(const QString &text) { return u16(quint16(text.size())) + '\x01' + wide(text); }

// A BIFF record: 16-bit type, 16-bit body length, then the body.
QByteArray record(quint16 type, const QByteArray &data) { return u16(type) + u16(quint16(data.size())) + data; }

// BOF: version (0x0600 here, 0x0500 for the BIFF5 case) and substream type (0x0005 globals, 0x0010
// worksheet, 0x0020 chart in this file), padded to a 16-byte body.
QByteArray bof(quint16 version, quint16 substream) { return record(0x0809, u16(version) + u16(substream) + QByteArray(12, '\0')); }

QByteArray cell(quint16 type, quint16 row, quint16 column, quint16 xf, const QByteArray &value)
{
    return record(type, u16(row) + u16(column) + u16(xf) + value);
}

// LABEL record with XF index 0, the plain format.
QByteArray label(quint16 row, quint16 column, const QString &text) { return cell(0x0204, row, column, 0, unicodeString(text)); }

// XF records: index 0 plain, 1 the built-in date format 14, 2 the custom format 164.
QByteArray xfRecords()
{
    // Each XF body is 20 bytes: a font index of 0, the format index, then 16 zero bytes. The
    // format index is what ties a cell's XF index to a number format.
    const QByteArray rest(16, '\0');
    return record(0x00E0, u16(0) + u16(0) + rest) + record(0x00E0, u16(0) + u16(14) + rest)
           + record(0x00E0, u16(0) + u16(164) + rest);
}

// A shared string table of three strings spread over an SST record and two CONTINUE records.
QByteArray continuedStrings()
{
    // The SST head counts 3 strings in total and 3 unique. The second string declares 5 characters
    // with 8-bit option 0, but only "abc" fits before the record ends.
    const QByteArray sst = record(0x00FC, u32(3) + u32(3) + unicodeString("型号") + u16(5) + '\0' + "abc");
    // The CONTINUE starts with a fresh option byte 0x01, so the remaining 2 characters are read
    // 16-bit, giving "abc中文". The third string has option 0x09, count 2 and "xy", followed by 2
    // runs of 4 bytes; 5 of those 8 bytes are here.
    const QByteArray continue1 = record(0x003C, '\x01' + wide("中文") + u16(2) + QByteArray("\x09", 1) + u16(2)
                                                        + wide("xy") + QByteArray(5, 'r'));
    // The other 3 run bytes, which complete the third string's 8.
    const QByteArray continue2 = record(0x003C, QByteArray(3, 'r'));
    return sst + continue1 + continue2;
}

// A workbook stream: the globals, then one sheet named `sheetName` of type `sheetType`
// (0 worksheet, 2 chart) holding `cells`.
QByteArray workbookStream(const QByteArray &globals, const QByteArray &cells,
                          const QString &sheetName = QStringLiteral("Sheet1"), quint8 sheetType = 0,
                          quint16 version = 0x0600)
{
    // The sheet name as a short string: an 8-bit character count, option byte 0x01 for 16-bit
    // characters, then the characters.
    const QByteArray sheetNameBytes = QByteArray(1, char(sheetName.size())) + '\x01' + wide(sheetName);
    // BOUNDSHEET body: a 4-byte stream offset, a visibility byte, a sheet type byte and the name,
    // hence 6 plus the name.
    const QByteArray boundSheetHead = u16(0x0085) + u16(quint16(6 + sheetNameBytes.size()));
    QByteArray head = bof(version, 0x0005) + globals;
    // This is the spot of the BOUNDSHEET offset field, just past its 4-byte record head. The field
    // is written as 0 and patched below, because it holds the position of the sheet's BOF, known
    // only once the globals' EOF is appended.
    const qsizetype offsetAt = head.size() + 4;
    head += boundSheetHead + u32(0) + '\0' + char(sheetType) + sheetNameBytes + record(0x000A, {});
    // For example, with no globals and "Sheet1": BOF 20 + BOUNDSHEET 4+6+14 = 24 + EOF 4 puts the
    // sheet's BOF at 48.
    qToLittleEndian(quint32(head.size()), head.data() + offsetAt);
    return head + bof(version, 0x0010) + cells + record(0x000A, {});
}

void writeCompoundFile(const QString &path, const QByteArray &stream)
{
    // gsf_init runs once per process, on the first call, through this static's initialiser.
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    GsfOutput *file = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    QVERIFY(file);
    GsfOutfile *container = gsf_outfile_msole_new(file);
    // The BIFF8 records go into a stream named "Workbook" inside the compound file.
    GsfOutput *child = gsf_outfile_new_child(container, "Workbook", FALSE);
    QVERIFY(gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData())));
    // The child is closed before the container that holds it, and references are dropped only
    // after both closes.
    QVERIFY(gsf_output_close(child));
    QVERIFY(gsf_output_close(GSF_OUTPUT(container)));
    g_object_unref(child);
    g_object_unref(container);
    g_object_unref(file);
}

} // namespace

class TestXlsReader : public QObject {
    Q_OBJECT

private slots:
    void readsHeadingsAndCells();
    void readsDatesTimesAndFormulas();
    void findsSheetWhateverItsCase_data();
    void findsSheetWhateverItsCase();
    void readsNumberEncodings();
    void readsFormulaResults();
    void readsDatesOfEitherEpoch_data();
    void readsDatesOfEitherEpoch();
    void readsSharedStringsAcrossContinueRecords();
    void skipsEmbeddedChart();
    void takesCellsInAnyOrder();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void refusesDamagedWorkbooks_data();
    void refusesDamagedWorkbooks();

private:
    // Writes `stream` as a workbook and opens its sheet "Sheet1"; fails the test otherwise.
    void openBuilt(const QByteArray &stream, XlsReader *reader);

    // Holds every file the tests write; shared by all test slots and removed with the object.
    QTemporaryDir m_dir;
};

void TestXlsReader::openBuilt(const QByteArray &stream, XlsReader *reader)
{
    // Every built workbook goes to the same name, replacing the previous case's file.
    const QString path = m_dir.filePath(QStringLiteral("built.xls"));
    writeCompoundFile(path, stream);
    QString error;
    // Opens "sheet1" while workbookStream names the sheet "Sheet1", so each built case also leans
    // on the case-blind lookup.
    QVERIFY2(reader->open(path, QStringLiteral("sheet1"), &error), qPrintable(error));
}

void TestXlsReader::readsHeadingsAndCells()
{
    XlsReader reader;
    QString error;
    QVERIFY2(reader.open(calcWorkbook(), QStringLiteral("Sheet1"), &error), qPrintable(error));

    const QStringList headings{"顾客名称", "型号",   "接机日期", "价格",         "串码",     "内部备注", "颜色",
                               "电话",     "故障现象", "配件",     "客户发货日期", "处理意见", "客户要求", "接机备注"};
    QCOMPARE(reader.headings(), headings);
    // rowCount counts rows under the heading row, so row(0) is the sheet's second row.
    QCOMPARE(reader.rowCount(), 5);

    const QVariantList first = reader.row(0);
    QCOMPARE(first.size(), headings.size());
    QCOMPARE(first.at(0).toString(), QStringLiteral("华强北通讯店"));
    QCOMPARE(first.at(1).toString(), QStringLiteral("红米Note 12"));
    QCOMPARE(first.at(2).metaType().id(), QMetaType::QDate);
    QCOMPARE(first.at(2).toDate(), QDate(2024, 3, 5));
    // Numbers come back as text in shortest form.
    QCOMPARE(first.at(3).toString(), QStringLiteral("120.5"));
    // A 15-digit number cell comes out as its digits, not in exponent form.
    QCOMPARE(first.at(4).toString(), QStringLiteral("861234567890123"));
    QCOMPARE(first.at(10).toDate(), QDate(2024, 3, 1));
    QCOMPARE(first.at(13).toString(), QStringLiteral("客户说'摔过'一次"));

    const QVariantList second = reader.row(1);
    // Texts keep their leading and trailing spaces, even text made only of spaces.
    QCOMPARE(second.at(1).toString(), QStringLiteral("小米13 "));
    // Empty cells come out as invalid QVariants, not empty strings.
    QVERIFY(!second.at(2).isValid());
    QVERIFY(!second.at(3).isValid());
    // A phone number stored as a number stays plain digits.
    QCOMPARE(second.at(7).toString(), QStringLiteral("13800138000"));

    QCOMPARE(reader.row(2).at(1).toString(), QStringLiteral("   "));
    QVERIFY(!reader.row(3).at(1).isValid());
    const QVariantList last = reader.row(4);
    QCOMPARE(last.at(3).toString(), QStringLiteral("0"));
    QVERIFY(!last.at(10).isValid());
}

void TestXlsReader::readsDatesTimesAndFormulas()
{
    XlsReader reader;
    QString error;
    QVERIFY2(reader.open(calcWorkbook(), QStringLiteral("类型"), &error), qPrintable(error));
    QCOMPARE(reader.headings(), QStringList({"日期", "日期时间", "时间", "公式数字", "小数"}));
    QCOMPARE(reader.rowCount(), 1);
    const QVariantList values = reader.row(0);
    // The cell's format decides the type: Date gives QDate, DateTime gives QDateTime, Time gives
    // QTime. A formula's number result and a small decimal become strings, the latter without
    // exponent form.
    QCOMPARE(values.at(0), QVariant(QDate(1999, 12, 31)));
    QCOMPARE(values.at(1), QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))));
    QCOMPARE(values.at(2), QVariant(QTime(8, 30)));
    QCOMPARE(values.at(3), QVariant(QStringLiteral("42")));
    QCOMPARE(values.at(4), QVariant(QStringLiteral("-0.000125")));
}

void TestXlsReader::findsSheetWhateverItsCase_data()
{
    QTest::addColumn<QString>("sheet");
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

void TestXlsReader::readsNumberEncodings()
{
    // RK values: bit 1 set means the upper 30 bits are a signed integer, and bit 0 set means
    // divide by 100; so -7, and 1234 / 100 = 12.34. With both bits clear, the 30 bits are the top
    // of a double whose low 32 bits are zero, which is exact for 0.5.
    const quint32 rkInteger = (quint32(-7) << 2) | 0x02;
    const quint32 rkHundredths = (1234u << 2) | 0x03;
    quint64 half = 0;
    const double halfValue = 0.5;
    std::memcpy(&half, &halfValue, sizeof half);
    const quint32 rkFloat = quint32(half >> 32);
    // MULRK: row 1, first column 0, three (XF, RK) pairs, then last column 2, so the three values
    // fill columns 0 to 2.
    const QByteArray mulRk = record(0x00BD, u16(1) + u16(0) + u16(0) + u32(rkInteger) + u16(0) + u32(rkHundredths)
                                                + u16(0) + u32(rkFloat) + u16(2));
    const QByteArray cells = label(0, 0, "a") + label(0, 1, "b") + label(0, 2, "c") + label(0, 3, "d") + mulRk
                             + cell(0x0203, 1, 3, 0, f64(861234567890123.0))
                             + cell(0x0205, 2, 0, 0, QByteArray("\x01\x00", 2))
                             + cell(0x0205, 2, 1, 0, QByteArray("\x07\x01", 2));
    XlsReader reader;
    openBuilt(workbookStream(xfRecords(), cells), &reader);
    QCOMPARE(reader.rowCount(), 2);
    QCOMPARE(reader.row(0), QVariantList({"-7", "12.34", "0.5", "861234567890123"}));
    QCOMPARE(reader.row(1), QVariantList({"TRUE", QVariant(), QVariant(), QVariant()}));
}

void TestXlsReader::readsFormulaResults()
{
    // Option flags, 4 reserved bytes and a formula of length 0; only the 8-byte result in front is
    // read for the value.
    const QByteArray formulaTail = u16(0) + u32(0) + u16(0);
    // A result ending in 0xFFFF is no number, and its first byte gives the kind: 0 is text, found
    // in the STRING record right after; 1 is Boolean, with the value in the third byte; 3 is
    // empty.
    const QByteArray textResult = QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8);
    const QByteArray boolResult = QByteArray("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8);
    const QByteArray emptyResult = QByteArray("\x03\x00\x00\x00\x00\x00\xFF\xFF", 8);
    const QByteArray cells = label(0, 0, "数") + label(0, 1, "文") + label(0, 2, "真") + label(0, 3, "空")
                             + cell(0x0006, 1, 0, 0, f64(84) + formulaTail)
                             + cell(0x0006, 1, 1, 0, textResult + formulaTail) + record(0x0207, unicodeString("小米13"))
                             + cell(0x0006, 1, 2, 0, boolResult + formulaTail)
                             + cell(0x0006, 1, 3, 0, emptyResult + formulaTail);
    XlsReader reader;
    openBuilt(workbookStream(xfRecords(), cells), &reader);
    QCOMPARE(reader.row(0), QVariantList({"84", "小米13", "TRUE", QVariant()}));
}

void TestXlsReader::readsDatesOfEitherEpoch_data()
{
    QTest::addColumn<QByteArray>("dateMode");
    QTest::addColumn<double>("serial");
    QTest::addColumn<quint16>("xf");
    QTest::addColumn<QVariant>("value");

    // DATEMODE 1 switches to the 1904 system. customDate defines format 164, which XF 2 points to.
    const QByteArray mode1904 = record(0x0022, u16(1));
    const QByteArray customDate = record(0x041E, u16(164) + unicodeString(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")));
    // 2024-05-06 is serial 45418 in the 1900 system and 43956 in 1904, 1462 days less.
    QTest::newRow("1900, built-in format") << QByteArray() << 45418.0 << quint16(1) << QVariant(QDate(2024, 5, 6));
    // Serials 59 and 61 lie on either side of 60, the phantom 29 Feb.
    QTest::newRow("before the leap day that never was") << QByteArray() << 59.0 << quint16(1) << QVariant(QDate(1900, 2, 28));
    QTest::newRow("after it") << QByteArray() << 61.0 << quint16(1) << QVariant(QDate(1900, 3, 1));
    QTest::newRow("1904") << mode1904 << 43956.0 << quint16(1) << QVariant(QDate(2024, 5, 6));
    // Under a Date format the time of day (.75) is dropped.
    QTest::newRow("custom Chinese format") << customDate << 45418.75 << quint16(2) << QVariant(QDate(2024, 5, 6));
    // XF 0 has format 0, so the serial stays a number.
    QTest::newRow("plain format stays a number") << QByteArray() << 45418.0 << quint16(0) << QVariant("45418");
    // A negative serial is no date, so it stays number text even under a date format.
    QTest::newRow("date format, negative number") << QByteArray() << -3.5 << quint16(1) << QVariant("-3.5");
}

void TestXlsReader::readsDatesOfEitherEpoch()
{
    QFETCH(QByteArray, dateMode);
    QFETCH(double, serial);
    QFETCH(quint16, xf);
    QFETCH(QVariant, value);

    XlsReader reader;
    openBuilt(workbookStream(dateMode + xfRecords(), label(0, 0, "日期") + cell(0x0203, 1, 0, xf, f64(serial))), &reader);
    QCOMPARE(reader.row(0).value(0), value);
}

void TestXlsReader::readsSharedStringsAcrossContinueRecords()
{
    // The second string's characters begin 8-bit in the SST record and go on 16-bit in the
    // first CONTINUE; the third string's formatting runs straddle the second CONTINUE.
    const QByteArray cells = cell(0x00FD, 0, 0, 0, u32(0)) + cell(0x00FD, 1, 0, 0, u32(1)) + cell(0x00FD, 3, 0, 0, u32(2));
    XlsReader reader;
    openBuilt(workbookStream(xfRecords() + continuedStrings(), cells), &reader);
    QCOMPARE(reader.headings(), QStringList{"型号"});
    // Sheet row 2 has no cell but still counts, so there are 3 rows and row(1) is empty.
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.row(0).value(0), QVariant("abc中文"));
    QVERIFY(!reader.row(1).value(0).isValid());
    QCOMPARE(reader.row(2).value(0), QVariant("xy"));
}

void TestXlsReader::skipsEmbeddedChart()
{
    // A chart substream, from its BOF to its own EOF, sits between the sheet's cells; its EOF must
    // not end the sheet.
    const QByteArray chart = bof(0x0600, 0x0020) + record(0x1002, QByteArray(16, '\0')) + record(0x000A, {});
    XlsReader reader;
    openBuilt(workbookStream(xfRecords(), label(0, 0, "型号") + chart + label(1, 0, "小米13")), &reader);
    QCOMPARE(reader.rowCount(), 1);
    QCOMPARE(reader.row(0).value(0), QVariant("小米13"));
}

void TestXlsReader::takesCellsInAnyOrder()
{
    // Rows and columns backwards, and a position written twice: the later value counts.
    const QByteArray cells = label(2, 1, "旧") + label(2, 1, "新") + label(2, 0, "c") + label(1, 0, "b")
                             + label(0, 1, "串码") + label(0, 0, "型号");
    XlsReader reader;
    openBuilt(workbookStream(xfRecords(), cells), &reader);
    // Columns are placed by index, not by arrival order. row(0) is padded to the width of the
    // headings.
    QCOMPARE(reader.headings(), QStringList({"型号", "串码"}));
    QCOMPARE(reader.rowCount(), 2);
    QCOMPARE(reader.row(0), QVariantList({"b", QVariant()}));
    QCOMPARE(reader.row(1), QVariantList({"c", "新"}));
}

void TestXlsReader::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << "missing.xls" << "sheet1" << "找不到文件";
    QTest::newRow("text file named .xls") << "text.xls" << "sheet1" << "不是Excel 97-2003工作簿";
    QTest::newRow("empty file") << "empty.xls" << "sheet1" << "不是Excel 97-2003工作簿";
    QTest::newRow("Excel 95 records") << "biff5.xls" << "sheet1" << "不是Excel 97-2003工作簿";
    QTest::newRow("password") << "password.xls" << "sheet1" << "设有密码";
    QTest::newRow("chart sheet of that name") << "chart.xls" << "sheet1" << "没有名为“sheet1”的工作表";
    QTest::newRow("missing worksheet") << "calc" << "Sheet2" << "没有名为“Sheet2”的工作表";
    QTest::newRow("sheet name is a prefix") << "calc" << "Sheet" << "没有名为“Sheet”的工作表";
    QTest::newRow("empty worksheet") << "calc" << "空表" << "没有标题行";
}

void TestXlsReader::refusesWhatItCannotRead()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, error);

    // All fixtures are rewritten on each data row, though each run reads only one of them.
    QFile text(m_dir.filePath(QStringLiteral("text.xls")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("型号,价格\n小米13,100\n");
    text.close();
    QFile empty(m_dir.filePath(QStringLiteral("empty.xls")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QByteArray cells = label(0, 0, "型号");
    writeCompoundFile(m_dir.filePath(QStringLiteral("biff5.xls")), workbookStream({}, cells, "Sheet1", 0, 0x0500));
    writeCompoundFile(m_dir.filePath(QStringLiteral("password.xls")),
                      workbookStream(record(0x002F, QByteArray(54, '\x01')), cells));
    // Sheet type 2 names a chart sheet, so a sheet called Sheet1 exists but is no worksheet.
    writeCompoundFile(m_dir.filePath(QStringLiteral("chart.xls")), workbookStream({}, cells, "Sheet1", 2));

    // "calc" stands for the Calc fixture; other names are files in m_dir.
    const QString path = file == QLatin1String("calc") ? calcWorkbook() : m_dir.filePath(file);
    XlsReader reader;
    QString message;
    QVERIFY(!reader.open(path, sheet, &message));
    QVERIFY2(message.contains(error), qPrintable(message));
    // A refused open leaves neither headings nor rows behind.
    QVERIFY(reader.headings().isEmpty());
    QCOMPARE(reader.rowCount(), 0);
}

void TestXlsReader::refusesDamagedWorkbooks_data()
{
    // A workbook stream, or the name of a fixture: the Calc workbook with one byte changed.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error");

    const QByteArray heading = label(0, 0, "型号");
    const QByteArray good = workbookStream(xfRecords(), heading + label(1, 0, "小米13"));
    const QString records = QStringLiteral("记录无法完整读到结尾");
    const QString strings = QStringLiteral("引用了字符串表中没有的文字");
    const QString globals = QStringLiteral("公共记录");
    // These two rows name fixtures instead of streams; the test tells the two apart by the .xls
    // ending.
    QTest::newRow("record length in the sheet changed") << QByteArray("import_damaged_record.xls") << records;
    QTest::newRow("string index past the table") << QByteArray("import_damaged_string.xls") << strings;
    // chopped(4) drops the sheet's EOF, a bare 4-byte head. chopped(7) also cuts 3 bytes off the
    // last label's body.
    QTest::newRow("sheet without its end") << good.chopped(4) << records;
    QTest::newRow("sheet cut inside a record") << good.chopped(7) << records;
    QTest::newRow("string index past a continued table")
        << workbookStream(xfRecords() + continuedStrings(), cell(0x00FD, 0, 0, 0, u32(0)) + cell(0x00FD, 1, 0, 0, u32(3)))
        << strings;
    QTest::newRow("table shorter than it says")
        << workbookStream(xfRecords() + record(0x00FC, u32(2) + u32(2) + unicodeString("型号")), cell(0x00FD, 0, 0, 0, u32(0)))
        << globals;
    // BOF 20 bytes plus three 24-byte XF records, then 10 bytes into the BOUNDSHEET record.
    QTest::newRow("globals without their end") << workbookStream(xfRecords(), heading).left(20 + 3 * 24 + 10) << globals;
    // Two bytes beyond the 14-byte NUMBER body.
    QTest::newRow("number cell too long") << workbookStream(xfRecords(), heading + cell(0x0203, 1, 0, 0, f64(1) + "xx")) << records;
    QTest::newRow("text cell longer than its text") << workbookStream(xfRecords(), heading + cell(0x0204, 1, 0, 0, unicodeString("a") + QByteArray(1, '\0'))) << records;
    // Claims 5 characters but holds 2.
    QTest::newRow("text cell shorter than its text")
        << workbookStream(xfRecords(), heading + cell(0x0204, 1, 0, 0, u16(5) + '\x01' + wide("ab"))) << records;
    // BIFF8 columns run from 0 to 255, that is A to IV.
    QTest::newRow("column beyond IV") << workbookStream(xfRecords(), heading + label(1, 256, "坏")) << records;
    QTest::newRow("multiple numbers beyond IV")
        << workbookStream(xfRecords(), heading + record(0x00BD, u16(1) + u16(255) + u16(0) + u32(2) + u16(0) + u32(2) + u16(256)))
        << records;
    QTest::newRow("multiple numbers, wrong last column")
        << workbookStream(xfRecords(), heading + record(0x00BD, u16(1) + u16(0) + u16(0) + u32(2) + u16(0) + u32(2) + u16(5)))
        << records;
    QTest::newRow("cell type damaged into an older BIFF's")
        << workbookStream(xfRecords(), heading + record(0x0000, u16(1) + u16(0) + u16(0) + u32(0))) << records;
    QTest::newRow("end-of-file record inside the sheet")
        << workbookStream(xfRecords(), heading + record(0x000A, {}) + label(1, 0, "小米13")) << records;
    QTest::newRow("second dimensions record")
        << workbookStream(xfRecords(), heading + record(0x0200, QByteArray(14, '\0')) + record(0x0200, QByteArray(14, '\0')))
        << records;
    QTest::newRow("number with a format the workbook lacks")
        << workbookStream(xfRecords(), heading + cell(0x0203, 1, 0, 3, f64(1))) << QStringLiteral("没有的格式");
    // A date mode may only be 0 or 1.
    QTest::newRow("date mode neither 1900 nor 1904") << workbookStream(record(0x0022, u16(2)) + xfRecords(), heading) << globals;
    QTest::newRow("text formula without its text")
        << workbookStream(xfRecords(), heading + cell(0x0006, 1, 0, 0, QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + u16(0) + u32(0) + u16(0))
                                           + label(2, 0, "a"))
        << records;
}

// A damaged workbook reads no rows at all, rather than the rows before the damage.
void TestXlsReader::refusesDamagedWorkbooks()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);

    QString path = m_dir.filePath(QStringLiteral("damaged.xls"));
    if (stream.endsWith(".xls"))
        path = QFileInfo(calcWorkbook()).dir().filePath(QString::fromLatin1(stream));
    else
        writeCompoundFile(path, stream);
    XlsReader reader;
    QString message;
    QVERIFY(!reader.open(path, QStringLiteral("sheet1"), &message));
    // The message must carry both the general damage wording and the row's specific text.
    QVERIFY2(message.contains(QStringLiteral("已损坏")) && message.contains(error), qPrintable(message));
    QVERIFY(reader.headings().isEmpty());
    QCOMPARE(reader.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
