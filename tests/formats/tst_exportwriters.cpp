// The export files as other programs read them: every format is read back by an
// independent reader (exportreader.py: Python's csv and html.parser, a small RTF reader,
// xlrd for Excel).

#include "formats/exporttable.h"
#include "formats/xlsnumberformat.h"
#include "base/dateformat.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Registering ExportFormat lets it serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// Pairs a format with the file suffix that is used for three things: the data row's name, the
// exported file's name, and the argument telling the reader how to parse the file.
struct FormatName {
    ExportFormat format;
    const char *extension;
};

// These five entries are the formats that every per-format test runs over.
const FormatName formats[] = {
    {ExportFormat::Text, "txt"}, {ExportFormat::Csv, "csv"}, {ExportFormat::Html, "htm"},
    {ExportFormat::Rtf, "rtf"},  {ExportFormat::Xls, "xls"},
};

// Three phones of a pick-up list, with the characters each format has to take care of.
ExportTable sampleTable()
{
    // The cells mix in the characters each format must escape: quotes and a semicolon, < > &,
    // braces and a backslash, and a character outside the BMP.
    ExportTable table;
    table.titles = {QStringLiteral("单据编号"), QStringLiteral("机型"), QStringLiteral("故障现象"),
                    QStringLiteral("价格")};
    table.rows = {
        {QStringLiteral("0000000001"), QStringLiteral("诺基亚 N70"),
         QStringLiteral("不开机; \"死机\""), 12.5},
        {QStringLiteral("0000000002"), QStringLiteral("摩托罗拉 V3"),
         QStringLiteral("<屏幕> & 按键"), 0.0},
        {QStringLiteral("0000000003"), QStringLiteral("𠀀 机型"),
         QStringLiteral("{花括号} \\ 反斜杠"), 1234567.89},
    };
    // The footer's sum 1234580.39 is 12.5 + 0 + 1234567.89, and its count 3 is the number of rows;
    // the empty third cell must stay an empty cell.
    table.footer = {QStringLiteral("合计数量"), 3, QString(), 1234580.39};
    return table;
}

// The sample as the text formats show it.
QList<QStringList> sampleText()
{
    // Numbers appear as the grid shows them: 0.0 as "0", and 1234567.89 without any exponent.
    return {
        {QStringLiteral("单据编号"), QStringLiteral("机型"), QStringLiteral("故障现象"),
         QStringLiteral("价格")},
        {QStringLiteral("0000000001"), QStringLiteral("诺基亚 N70"),
         QStringLiteral("不开机; \"死机\""), QStringLiteral("12.5")},
        {QStringLiteral("0000000002"), QStringLiteral("摩托罗拉 V3"),
         QStringLiteral("<屏幕> & 按键"), QStringLiteral("0")},
        {QStringLiteral("0000000003"), QStringLiteral("𠀀 机型"),
         QStringLiteral("{花括号} \\ 反斜杠"), QStringLiteral("1234567.89")},
        {QStringLiteral("合计数量"), QStringLiteral("3"), QString(), QStringLiteral("1234580.39")},
    };
}

// QJsonValue::toString gives an empty string for anything that is not a string, so numeric cells
// must be turned into text before they reach this function.
QList<QStringList> textRows(const QJsonArray &rows)
{
    QList<QStringList> result;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        result.append(cells);
    }
    return result;
}

// Gives an empty array when the file cannot be opened, so the byte comparisons fail instead of
// crashing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestExportWriters : public QObject {
    Q_OBJECT

private:
    // Every file the slots write lives in m_dir, which is shared by the whole test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes `table` and reads the file back with the independent reader.
    QJsonObject exportAndRead(const ExportTable &table, ExportFormat format,
                              const QString &extension);
    // Adds one data row per entry of formats, named by its extension.
    void addFormatRows();

    // Files in this directory keep their fixed names between slots, so a slot may read the file an
    // earlier call just wrote, as rtfDeclaresChineseText does with export.rtf.
    QTemporaryDir m_dir;

private slots:
    void everyFormatKeepsEveryCell_data();
    void everyFormatKeepsEveryCell();
    void emptyTableKeepsTitlesAndFooter_data();
    void emptyTableKeepsTitlesAndFooter();
    void lineBreakInCell_data();
    void lineBreakInCell();
    void csvQuotesEveryCell();
    void chineseTextIsGb18030_data();
    void chineseTextIsGb18030();
    void numbersAsTheGridShowsThem_data();
    void numbersAsTheGridShowsThem();
    void htmlIsATablePage();
    void rtfDeclaresChineseText();
    void rtfWideListStaysReadable_data();
    void rtfWideListStaysReadable();
    void xlsKeepsTextNumbersAndBoldRows();
    void xlsLongSharedStrings();
    void xlsContinuesOnFurtherSheets_data();
    void xlsContinuesOnFurtherSheets();
    void xlsCutsTextAtCellLimit();
    void xlsColumnLimit_data();
    void xlsColumnLimit();
    void xlsPrintsLandscapeOnePageWideWithTitles();
    void xlsDatesAreDateCells();
    void xlsWideListPrintsAtNormalSize_data();
    void xlsWideListPrintsAtNormalSize();
    void xlsBeyondTheSharedStringTable();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void existingFileIsReplaced();
};

// A failed export or a failed reader returns an empty object, so the caller's comparisons fail
// against missing keys.
QJsonObject TestExportWriters::exportAndRead(const ExportTable &table, ExportFormat format,
                                             const QString &extension)
{
    // Every call writes to export.<extension>, which replaces whatever an earlier call left there.
    const QString file = path(QStringLiteral("export.") + extension);
    QString error;
    if (!writeExportFile(table, format, file, &error)) {
        qWarning() << "export failed:" << error;
        return {};
    }
    QProcess reader;
    // The reader script is looked up under BRENVIK_SOURCE_DIR and receives the extension and the
    // file path.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/formats/exportreader.py"),
                  extension, file});
    // The five-minute limit leaves room for the largest sheets, which run to hundreds of thousands
    // of rows.
    if (!reader.waitForFinished(300000) || reader.exitCode() != 0) {
        qWarning() << "reader failed:" << reader.readAllStandardError();
        return {};
    }
    // The reader prints a single JSON object on standard output.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

void TestExportWriters::addFormatRows()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("extension");
    for (const FormatName &name : formats)
        QTest::newRow(name.extension) << name.format << QString::fromLatin1(name.extension);
}

void TestExportWriters::everyFormatKeepsEveryCell_data()
{
    addFormatRows();
}

void TestExportWriters::everyFormatKeepsEveryCell()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    const QJsonObject read = exportAndRead(sampleTable(), format, extension);
    // The Excel reader nests rows under a list of sheets, while the other formats give the rows
    // directly.
    const QJsonArray rows = format == ExportFormat::Xls
        ? read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray()
        : read[QLatin1String("rows")].toArray();
    if (format == ExportFormat::Xls) {
        // Numbers are numbers in a sheet; compare them as text the way the grid shows them.
        QJsonArray shown;
        for (const QJsonValue &row : rows) {
            QJsonArray cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.isDouble() ? QString::number(cell.toDouble(), 'g', 15)
                                             : cell.toString());
            shown.append(cells);
        }
        QCOMPARE(textRows(shown), sampleText());
    } else {
        QCOMPARE(textRows(rows), sampleText());
    }
}

void TestExportWriters::emptyTableKeepsTitlesAndFooter_data()
{
    addFormatRows();
}

void TestExportWriters::emptyTableKeepsTitlesAndFooter()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    // The table has no data rows, so the file must hold only the title row and the footer row.
    ExportTable table;
    table.titles = {QStringLiteral("单据编号"), QStringLiteral("机型")};
    table.footer = {QStringLiteral("合计数量"), QStringLiteral("共 0 台")};
    const QJsonObject read = exportAndRead(table, format, extension);
    const QJsonArray rows = format == ExportFormat::Xls
        ? read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray()
        : read[QLatin1String("rows")].toArray();
    // The footer's count cell here is already text, so all formats must keep it as "共 0 台".
    const QList<QStringList> expected = {table.titles,
                                         {QStringLiteral("合计数量"), QStringLiteral("共 0 台")}};
    QCOMPARE(textRows(rows), expected);
}

void TestExportWriters::lineBreakInCell_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // A plain text line cannot hold a line break: it would split the row.
    QTest::newRow("txt") << ExportFormat::Text << "txt" << "第一行 第二行";
    // CSV keeps the cell's CRLF inside the quoted cell.
    QTest::newRow("csv") << ExportFormat::Csv << "csv" << "第一行\r\n第二行";
    // HTML, RTF and Excel give back a single newline for the cell's CRLF.
    QTest::newRow("htm") << ExportFormat::Html << "htm" << "第一行\n第二行";
    QTest::newRow("rtf") << ExportFormat::Rtf << "rtf" << "第一行\n第二行";
    QTest::newRow("xls") << ExportFormat::Xls << "xls" << "第一行\n第二行";
}

void TestExportWriters::lineBreakInCell()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    ExportTable table;
    table.titles = {QStringLiteral("备注"), QStringLiteral("机型")};
    // The cell holds a CRLF line break, which each format must keep or flatten as the expected
    // column says.
    table.rows = {{QStringLiteral("第一行\r\n第二行"), QStringLiteral("N70")}};
    const QJsonObject read = exportAndRead(table, format, extension);
    const QJsonArray rows = format == ExportFormat::Xls
        ? read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray()
        : read[QLatin1String("rows")].toArray();
    const QList<QStringList> expectedRows = {table.titles, {expected, QStringLiteral("N70")}};
    QCOMPARE(textRows(rows), expectedRows);
}

void TestExportWriters::csvQuotesEveryCell()
{
    ExportTable table;
    // The titles hold a separator, quotes and a newline, and the row holds a number and an empty
    // text.
    table.titles = {QStringLiteral("a;b"), QStringLiteral("say \"hi\""), QStringLiteral("x\ny")};
    table.rows = {{12.5, QString(), QStringLiteral("plain")}};
    const QString file = path(QStringLiteral("quoted.csv"));
    QString error;
    QVERIFY2(writeExportFile(table, ExportFormat::Csv, file, &error), qPrintable(error));
    // Every cell is quoted, including the number and the empty one; inner quotes are doubled, the
    // inner newline stays inside its quotes, cells are separated by semicolons, and rows end with
    // CRLF.
    QCOMPARE(fileBytes(file),
             QByteArray("\"a;b\";\"say \"\"hi\"\"\";\"x\ny\"\r\n\"12.5\";\"\";\"plain\"\r\n"));
}

void TestExportWriters::chineseTextIsGb18030_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("expected");
    // 中 is D6 D0 as in GBK; U+20000, beyond GBK, takes the four bytes 95 32 82 36.
    QTest::newRow("txt") << ExportFormat::Text << "txt"
                         << QByteArray::fromHex("d6d0" "95328236" "0d0a");
    // The CSV bytes are the text's bytes inside the cell's quotes, followed by the CRLF line end.
    QTest::newRow("csv") << ExportFormat::Csv << "csv"
                         << QByteArray::fromHex("22" "d6d0" "95328236" "22" "0d0a");
}

void TestExportWriters::chineseTextIsGb18030()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    QFETCH(QByteArray, expected);
    ExportTable table;
    // A title-only table, so the file holds just this one row of text.
    table.titles = {QStringLiteral("中𠀀")};
    const QString file = path(QStringLiteral("chinese.") + extension);
    QString error;
    QVERIFY2(writeExportFile(table, format, file, &error), qPrintable(error));
    QCOMPARE(fileBytes(file), expected);
}

void TestExportWriters::numbersAsTheGridShowsThem_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("fraction") << QVariant(12.5) << QByteArray("12.5");
    QTest::newRow("zero") << QVariant(0.0) << QByteArray("0");
    // A whole double prints without a decimal point.
    QTest::newRow("whole") << QVariant(3.0) << QByteArray("3");
    QTest::newRow("negative") << QVariant(-2.75) << QByteArray("-2.75");
    QTest::newRow("large") << QVariant(1234567.89) << QByteArray("1234567.89");
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and the grid shows it as 0.3.
    QTest::newRow("rounding noise") << QVariant(0.1 + 0.2) << QByteArray("0.3");
    // An integer QVariant must print just as a whole double does.
    QTest::newRow("count") << QVariant(42) << QByteArray("42");
}

void TestExportWriters::numbersAsTheGridShowsThem()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, shown);
    ExportTable table;
    table.titles = {QStringLiteral("n")};
    table.rows = {{value}};
    const QString file = path(QStringLiteral("number.txt"));
    QString error;
    QVERIFY2(writeExportFile(table, ExportFormat::Text, file, &error), qPrintable(error));
    // A text export is the title line and then the value, each line ending in CRLF.
    QCOMPARE(fileBytes(file), "n\r\n" + shown + "\r\n");
}

void TestExportWriters::htmlIsATablePage()
{
    const QJsonObject read = exportAndRead(sampleTable(), ExportFormat::Html, QStringLiteral("htm"));
    QCOMPARE(read[QLatin1String("charset")].toString(), QStringLiteral("gb18030"));
    const QStringList sections = read[QLatin1String("sections")].toVariant().toStringList();
    // The titles sit in thead, each of the three data rows has a tbody of its own, and the footer
    // sits in tfoot.
    QCOMPARE(sections, QStringList({"thead", "tbody", "tbody", "tbody", "tfoot"}));
    // Browsers choose Chinese faces for a page in Chinese, and a wide list keeps each
    // cell on one line instead of squeezing it to a character per line.
    QCOMPARE(read[QLatin1String("lang")].toString(), QStringLiteral("zh-CN"));
    // The reader lists the elements that the page styles not to wrap; both header and data cells
    // must be among them.
    const QStringList nowrap = read[QLatin1String("nowrap")].toVariant().toStringList();
    QVERIFY2(nowrap.contains(QStringLiteral("td")) && nowrap.contains(QStringLiteral("th")),
             qPrintable(nowrap.join(QLatin1Char(' '))));
}

void TestExportWriters::rtfWideListStaysReadable_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("landscape");
    // In half points, so 20 is 10 point and 16 is 8 point.
    QTest::addColumn<int>("fontSize");  // half points
    QTest::addColumn<int>("parts");
    // Four columns fit across a portrait page at 10 point in a single table.
    QTest::newRow("four columns, portrait") << 4 << QStringLiteral("屏幕碎裂更换屏幕") << false << 20 << 1;
    QTest::newRow("twelve short columns, landscape") << 12 << QStringLiteral("N70-") << true << 20 << 1;
    // A thirteenth column brings the text down to 8 point, but everything still fits in one
    // landscape table.
    QTest::newRow("thirteen columns at 8 point") << 13 << QStringLiteral("N70-12") << true << 16 << 1;
    // 37 columns at the 8-point floor do not fit, so the list is split into 6 tables.
    QTest::newRow("the history's 37 columns") << 37 << QStringLiteral("屏幕碎裂更换屏幕") << true << 16 << 6;
}

// However wide the list, its text is at least 8 point and its cells are no narrower than
// about a centimetre; what does not fit the page goes on in further tables, each
// beginning with the list's first column.
void TestExportWriters::rtfWideListStaysReadable()
{
    QFETCH(int, columns);
    QFETCH(QString, text);
    QFETCH(bool, landscape);
    QFETCH(int, fontSize);
    QFETCH(int, parts);
    ExportTable table;
    for (int c = 0; c < columns; ++c)
        table.titles << QStringLiteral("字段%1").arg(c);
    for (int r = 0; r < 3; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << text + QString::number(r * 1000 + c);
        table.rows << row;
    }
    const QJsonObject read = exportAndRead(table, ExportFormat::Rtf, QStringLiteral("rtf"));
    QCOMPARE(read[QLatin1String("landscape")].toBool(), landscape);
    const QJsonObject page = read[QLatin1String("page")].toObject();
    const int width = page[QLatin1String("paperw")].toInt();
    // Landscape must mean the paper is wider than it is high.
    QCOMPARE(width > page[QLatin1String("paperh")].toInt(), landscape);
    // The width available for the table is the paper width minus the left and right margins.
    const int textWidth = width - page[QLatin1String("margl")].toInt() - page[QLatin1String("margr")].toInt();

    // Every font size the reader finds in the document must equal the expected size.
    for (const QJsonValue size : read[QLatin1String("font_sizes")].toArray())
        QCOMPARE(size.toInt(), fontSize);
    // Each row lists its cells' right edges in twips from the text margin, so consecutive edges
    // differ by one cell's width.
    for (const QJsonValue row : read[QLatin1String("row_edges")].toArray()) {
        int previous = 0;
        for (const QJsonValue edge : row.toArray()) {
            // 567 twips is one centimetre, the narrowest cell allowed.
            QVERIFY2(edge.toInt() - previous >= 567, qPrintable(QStringLiteral("a cell of %1 twips").arg(edge.toInt() - previous)));
            previous = edge.toInt();
        }
        // The last edge marks the row's full width, which must fit inside the margins.
        QVERIFY2(previous <= textWidth, qPrintable(QStringLiteral("cell edge %1 beyond the text width %2")
                                                       .arg(previous).arg(textWidth)));
    }

    // Each part: its title row, then every data row; together they hold every column once
    // beside the first, which opens every row of every part.
    const QList<QStringList> rows = textRows(read[QLatin1String("rows")].toArray());
    // Each part holds one title row and the 3 data rows, so 6 parts make 24 rows.
    QCOMPARE(rows.size(), parts * 4);
    QStringList columnsSeen;
    for (int part = 0; part < parts; ++part) {
        // The rows of each part are read as the block of 4 starting at part * 4.
        const QList<QStringList> partRows = rows.mid(part * 4, 4);
        QCOMPARE(partRows.at(0).first(), table.titles.first());
        for (int r = 1; r < 4; ++r) {
            QCOMPARE(partRows.at(r).first(), table.rows.at(r - 1).first().toString());
            QCOMPARE(partRows.at(r).size(), partRows.at(0).size());
        }
        // The first part counts all its titles; later parts drop their repeated first column, so
        // joining them must give each title once, in order.
        columnsSeen << (part == 0 ? partRows.at(0) : partRows.at(0).mid(1));
    }
    QCOMPARE(columnsSeen, table.titles);
    const QStringList paragraphs = read[QLatin1String("paragraphs")].toVariant().toStringList();
    // When the list is split, each part carries a heading paragraph with this part-of-total text,
    // so there are 6 of them for 6 parts; a list in a single table has none.
    QCOMPARE(paragraphs.filter(QStringLiteral("部分，共 %1 部分").arg(parts)).size(), parts > 1 ? parts : 0);
}

void TestExportWriters::rtfDeclaresChineseText()
{
    const QJsonObject read = exportAndRead(sampleTable(), ExportFormat::Rtf, QStringLiteral("rtf"));
    QVERIFY(read[QLatin1String("ansicpg936")].toBool());
    QVERIFY(read[QLatin1String("cjk_font")].toBool());
    const QByteArray bytes = fileBytes(path(QStringLiteral("export.rtf")));
    // Every byte must be below 0x80, so each Chinese character appears only as an escape.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    QVERIFY2(ascii, "text beyond ASCII must be written as escapes");
}

void TestExportWriters::xlsKeepsTextNumbersAndBoldRows()
{
    const QJsonObject read = exportAndRead(sampleTable(), ExportFormat::Xls, QStringLiteral("xls"));
    // The reader's check of the extended string table must report "ok".
    QCOMPARE(read[QLatin1String("extsst")].toString(), QStringLiteral("ok"));
    const QJsonArray sheets = read[QLatin1String("sheets")].toArray();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0][QLatin1String("name")].toString(), QStringLiteral("Sheet1"));
    const QJsonArray rows = sheets[0][QLatin1String("rows")].toArray();
    // The 5 rows are the title, the 3 data rows and the footer.
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[1][0], QJsonValue(QStringLiteral("0000000001")));  // text stays text
    QCOMPARE(rows[1][3], QJsonValue(12.5));
    QCOMPARE(rows[2][3], QJsonValue(0.0));
    QCOMPARE(rows[3][3], QJsonValue(1234567.89));
    // The footer's integer count 3 is stored as a number, which the reader returns as 3.0.
    QCOMPARE(rows[4][1], QJsonValue(3.0));
    // The empty footer cell reads back as an empty string.
    QCOMPARE(rows[4][2], QJsonValue(QString()));
    QCOMPARE(rows[4][3], QJsonValue(1234580.39));
    const QVariantList bold = sheets[0][QLatin1String("bold")].toArray().toVariantList();
    // Only the title row and the footer row are bold.
    QCOMPARE(bold, QVariantList({true, false, false, false, true}));
}

void TestExportWriters::xlsLongSharedStrings()
{
    // Thousands of long texts, wide and narrow, many repeated: the string table runs over
    // many CONTINUE records, with strings cut at record ends.
    ExportTable table;
    table.titles = {QStringLiteral("编号"), QStringLiteral("故障现象"), QStringLiteral("备注"),
                    QStringLiteral("机型"), QStringLiteral("价格")};
    const QString cjk = QStringLiteral("手机不开机屏幕破裂按键失灵进水");
    // 3000 rows give thousands of long strings, which push the shared string table across many
    // records.
    for (int i = 0; i < 3000; ++i) {
        QString wide;
        // The wide text holds 1 to 997 characters taken in turn from the 15-character string, so
        // lengths and starting points vary from row to row.
        for (int k = 0; k < 1 + i % 997; ++k)
            wide += cjk.at((i + k) % cjk.size());
        // The narrow text repeats one letter up to 1300 times and then adds the row number, so
        // each one is distinct.
        const QString narrow = QString(i % 1301, QChar(u'a' + i % 26)) + QString::number(i);
        // Only 5 distinct models appear, so most model cells must reuse an existing shared entry.
        const QString model = QStringLiteral("型号%1").arg(i % 5);
        // The number is padded to ten digits so it stays text, and the price i * 0.25 is a number.
        table.rows.append({QString::number(i).rightJustified(10, u'0'), wide, narrow, model,
                           i * 0.25});
    }
    table.footer = {QStringLiteral("合计数量"), 3000};
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    QCOMPARE(read[QLatin1String("extsst")].toString(), QStringLiteral("ok"));
    const QJsonArray rows = read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray();
    // 3002 rows are the title, the 3000 data rows and the footer.
    QCOMPARE(rows.size(), 3002);
    for (int i = 0; i < table.rows.size(); ++i) {
        const QJsonArray cells = rows[i + 1].toArray();
        const QVariantList &row = table.rows.at(i);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(cells[column].toString(), row.at(column).toString());
        QCOMPARE(cells[4].toDouble(), row.at(4).toDouble());
    }
    // The footer's count 3000 is the second cell of the last row.
    QCOMPARE(rows[3001][1], QJsonValue(3000.0));
}

void TestExportWriters::xlsContinuesOnFurtherSheets_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<QList<int>>("sheetRows");
    // Each sheet: the title row, then up to 65535 rows of data and footer.
    QTest::newRow("footer fills the sheet") << 65534 << QList<int>{65536};
    // 65535 data rows fill the first sheet, so the footer goes on a second sheet, which holds just
    // its title row and the footer: 2 rows.
    QTest::newRow("footer on a second sheet") << 65535 << QList<int>{65536, 2};
    // 140000 data rows: two full sheets take 2 × 65535 = 131070 of them, which leaves 8930 data
    // rows plus the footer plus the title row, 8932 rows on the third sheet.
    QTest::newRow("three sheets") << 140000 << QList<int>{65536, 65536, 8932};
}

void TestExportWriters::xlsContinuesOnFurtherSheets()
{
    QFETCH(int, dataRows);
    QFETCH(QList<int>, sheetRows);
    ExportTable table;
    table.titles = {QStringLiteral("编号"), QStringLiteral("价格")};
    for (int i = 0; i < dataRows; ++i)
        table.rows.append({QStringLiteral("R%1").arg(i), double(i)});
    table.footer = {QStringLiteral("合计数量"), dataRows};
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonArray sheets = read[QLatin1String("sheets")].toArray();
    QCOMPARE(sheets.size(), sheetRows.size());
    int next = 0;
    for (int s = 0; s < sheets.size(); ++s) {
        const QJsonArray rows = sheets[s][QLatin1String("rows")].toArray();
        // Sheets are named Sheet1, Sheet2 and so on, in order.
        QCOMPARE(sheets[s][QLatin1String("name")].toString(), QStringLiteral("Sheet%1").arg(s + 1));
        QCOMPARE(rows.size(), sheetRows.at(s));
        // Every sheet repeats the title row as its first row.
        QCOMPARE(textRows({rows[0]}).first(), table.titles);
        // next runs on across sheets, so the data rows must continue without gap or repeat; the
        // footer row is not checked by this loop because next has already reached dataRows.
        for (int r = 1; r < rows.size() && next < dataRows; ++r, ++next) {
            if (rows[r][0].toString() != QStringLiteral("R%1").arg(next) || rows[r][1].toDouble() != next)
                QFAIL(qPrintable(QStringLiteral("sheet %1 row %2 is not data row %3").arg(s + 1).arg(r).arg(next)));
        }
    }
    // Reaching dataRows proves that every data row was seen exactly once.
    QCOMPARE(next, dataRows);
    // The footer is the last row of the last sheet, with its count as a number.
    const QJsonArray last = sheets.last()[QLatin1String("rows")].toArray();
    QCOMPARE(last.last()[0], QJsonValue(QStringLiteral("合计数量")));
    QCOMPARE(last.last()[1], QJsonValue(double(dataRows)));
}

void TestExportWriters::xlsCutsTextAtCellLimit()
{
    // A sheet cell holds at most 32767 UTF-16 units; a character of two is not split.
    ExportTable table;
    // The first title is longer than a cell can hold; the second ends with a character of two
    // UTF-16 units that starts at unit 32767, one past the limit.
    table.titles = {QString(40000, QChar(u'长')), QString(32766, QChar(u'a')) + QStringLiteral("𠀀")};
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonArray rows = read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray();
    // The over-long text is cut to exactly 32767 characters.
    QCOMPARE(rows[0][0].toString(), QString(32767, QChar(u'长')));
    // The character that would straddle the limit is dropped whole, leaving 32766 units.
    QCOMPARE(rows[0][1].toString(), QString(32766, QChar(u'a')));
}

void TestExportWriters::xlsColumnLimit_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("written");
    QTest::newRow("256 columns fit") << 256 << true;
    // One column past 256 must make the export fail.
    QTest::newRow("257 columns do not") << 257 << false;
}

void TestExportWriters::xlsColumnLimit()
{
    QFETCH(int, columns);
    QFETCH(bool, written);
    ExportTable table;
    for (int c = 0; c < columns; ++c)
        table.titles.append(QStringLiteral("列%1").arg(c));
    table.rows = {{QStringLiteral("first")}};
    // The data row is padded with null cells up to the column count, and its last cell is set to a
    // number so the far edge can be checked.
    table.rows.first().resize(columns);
    table.rows.first().last() = double(columns);
    if (!written) {
        const QString file = path(QStringLiteral("wide.xls"));
        QString error;
        QVERIFY(!writeExportFile(table, ExportFormat::Xls, file, &error));
        // The error message must name the 256-column limit.
        QVERIFY2(error.contains(QStringLiteral("256")), qPrintable(error));
        // A refused export must not leave even a partial file behind.
        QVERIFY(!QFile::exists(file));
        return;
    }
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonArray rows = read[QLatin1String("sheets")][0][QLatin1String("rows")].toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toArray().size(), columns);
    QCOMPARE(rows[0][columns - 1], QJsonValue(QStringLiteral("列%1").arg(columns - 1)));
    QCOMPARE(rows[1][columns - 1], QJsonValue(double(columns)));
}

void TestExportWriters::xlsPrintsLandscapeOnePageWideWithTitles()
{
    ExportTable table;
    table.titles = {QStringLiteral("编号"), QStringLiteral("价格")};
    // 70000 rows with no footer need two sheets, so the setup of the second sheet is checked as
    // well.
    for (int i = 0; i < 70000; ++i)
        table.rows.append({QStringLiteral("R%1").arg(i), double(i)});
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonArray sheets = read[QLatin1String("sheets")].toArray();
    QCOMPARE(sheets.size(), 2);
    for (int s = 0; s < sheets.size(); ++s) {
        const QJsonObject sheet = sheets[s].toObject();
        const QJsonObject setup = sheet[QLatin1String("setup")].toObject();
        QVERIFY2(!setup.isEmpty(), "a SETUP record in every sheet");
        QCOMPARE(setup[QLatin1String("landscape")].toBool(), true);
        QCOMPARE(setup[QLatin1String("paper")].toInt(), 9);  // A4
        // A fit width of 1 with a fit height of 0 scales the columns to one page wide and lets the
        // rows run over as many pages as they need.
        QCOMPARE(setup[QLatin1String("fit_width")].toInt(), 1);
        QCOMPARE(setup[QLatin1String("fit_height")].toInt(), 0);
        QCOMPARE(sheet[QLatin1String("fit_to_page")].toBool(), true);
        // Row 1, columns A to IV, of the sheet itself.
        QCOMPARE(sheet[QLatin1String("print_titles")].toArray(), QJsonArray({0, 0, 0, 255}));
    }
}

// A date is a number of days shown in the program's date format: a spreadsheet sorts and
// filters it as a date. A date Excel cannot hold stays the text the grid shows.
void TestExportWriters::xlsDatesAreDateCells()
{
    ExportTable table;
    table.titles = {QStringLiteral("编号"), QStringLiteral("接机日期")};
    table.rows = {{QStringLiteral("1"), QDate(2024, 3, 5)},
                  {QStringLiteral("2"), QDate(1999, 12, 31)},
                  {QStringLiteral("3"), QDate(1899, 1, 1)}};
    table.footer = {QStringLiteral("合计"), QDate(2024, 3, 6)};
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonObject sheet = read[QLatin1String("sheets")].toArray().at(0).toObject();
    const QJsonArray rows = sheet[QLatin1String("rows")].toArray();
    QCOMPARE(rows.size(), 5);
    // The expected number format comes from the program's own date pattern, so the test follows
    // whatever DateFormat uses.
    const QString code = XlsNumberFormat::dateCode(DateFormat::pattern());
    const auto dateCell = [&code](double serial) {
        return QJsonObject{{QStringLiteral("date"), serial}, {QStringLiteral("format"), code}};
    };
    // A date cell is read back as its day serial together with the format it is shown in.
    QCOMPARE(rows[1][1].toObject(), dateCell(45356));
    QCOMPARE(rows[2][1].toObject(), dateCell(36525));
    // The out-of-range date must be exactly the text that DateFormat gives for it.
    QCOMPARE(rows[3][1], QJsonValue(DateFormat::text(QDate(1899, 1, 1))));
    // The footer's date is the next day, so its serial is one more than the first row's.
    QCOMPARE(rows[4][1].toObject(), dateCell(45357));
    // The footer's date is bold like the rest of its row.
    QCOMPARE(sheet[QLatin1String("bold")].toArray().last().toBool(), true);
}

void TestExportWriters::xlsWideListPrintsAtNormalSize_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("two columns") << 2 << true;
    QTest::newRow("twelve columns") << 12 << true;
    // Thirteen columns is one past the fitting limit.
    QTest::newRow("thirteen columns") << 13 << false;
    QTest::newRow("the history's 37 columns") << 37 << false;
}

// Up to twelve columns a list is scaled to one page wide; a wider one keeps its size and
// breaks between columns, every page with the title row; all landscape.
void TestExportWriters::xlsWideListPrintsAtNormalSize()
{
    QFETCH(int, columns);
    QFETCH(bool, fitted);
    ExportTable table;
    QVariantList row;
    for (int c = 0; c < columns; ++c) {
        table.titles << QStringLiteral("字段%1").arg(c);
        row << QStringLiteral("屏幕碎裂%1").arg(c);
    }
    table.rows = {row, row};
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    const QJsonObject sheet = read[QLatin1String("sheets")].toArray().at(0).toObject();
    const QJsonObject setup = sheet[QLatin1String("setup")].toObject();
    QCOMPARE(setup[QLatin1String("landscape")].toBool(), true);
    QCOMPARE(setup[QLatin1String("paper")].toInt(), 9);
    QCOMPARE(sheet[QLatin1String("fit_to_page")].toBool(), fitted);
    QCOMPARE(sheet[QLatin1String("print_titles")].toArray(), QJsonArray({0, 0, 0, 255}));
    // Column breaks are only expected when the list is not fitted to the page.
    const QJsonArray breaks = sheet[QLatin1String("column_breaks")].toArray();
    if (fitted) {
        QCOMPARE(setup[QLatin1String("fit_width")].toInt(), 1);
        QVERIFY(breaks.isEmpty());
        return;
    }
    // An unfitted list prints at 100 percent and pages across before down.
    QCOMPARE(setup[QLatin1String("scale")].toInt(), 100);
    QCOMPARE(setup[QLatin1String("across_then_down")].toBool(), true);
    // Every page but the last holds as many whole columns as a landscape page has room for
    // at their normal size: about ten of these.
    QVERIFY(!breaks.isEmpty());
    int previous = 0;
    // Each break is a column index, so the difference between consecutive breaks is the number of
    // columns on one page.
    for (const QJsonValue column : breaks) {
        const int onPage = column.toInt() - previous;
        // 8 to 12 columns per page is the range allowed around the expected ten.
        QVERIFY2(onPage >= 8 && onPage <= 12, qPrintable(QStringLiteral("a page of %1 columns").arg(onPage)));
        previous = column.toInt();
    }
    // The last break must fall before the last column, so the final page holds the remaining
    // columns.
    QVERIFY(previous < columns);
}

void TestExportWriters::xlsBeyondTheSharedStringTable()
{
    // More distinct texts than the shared string table takes: the later ones stand in
    // their cells, repeated ones keep their shared entry, and a long one is shared still.
    ExportTable table;
    table.titles = {QStringLiteral("串码"), QStringLiteral("机型"), QStringLiteral("备注")};
    // 205000 rows: each serial is distinct, giving far more texts than the shared table takes.
    // With no footer, they span four sheets of up to 65535 data rows each.
    const int rows = 205000;
    for (int i = 0; i < rows; ++i) {
        // The serial is "86" followed by i padded to 13 digits, so no two rows share it.
        table.rows.append({QStringLiteral("86%1").arg(i, 13, 10, QLatin1Char('0')),
                           QStringLiteral("型号%1").arg(i % 7),
                           i % 50000 == 49999 ? QVariant(QString(400, QChar(u'长')) + QString::number(i))
                                              : QVariant(QString())});
    }
    const QJsonObject read = exportAndRead(table, ExportFormat::Xls, QStringLiteral("xls"));
    QCOMPARE(read[QLatin1String("extsst")].toString(), QStringLiteral("ok"));
    const QJsonArray sheets = read[QLatin1String("sheets")].toArray();
    int next = 0;
    for (const QJsonValue &sheet : sheets) {
        const QJsonArray sheetRows = sheet[QLatin1String("rows")].toArray();
        // Row 0 of each sheet is the title row, so the data runs from row 1, and next keeps
        // counting across sheets.
        for (int r = 1; r < sheetRows.size(); ++r, ++next) {
            const QJsonArray cells = sheetRows[r].toArray();
            const QVariantList &row = table.rows.at(next);
            for (int c = 0; c < 3; ++c) {
                if (cells[c].toString() != row.at(c).toString())
                    QFAIL(qPrintable(QStringLiteral("data row %1 column %2 differs").arg(next).arg(c)));
            }
        }
    }
    // Every data row must have been read back, once and in order.
    QCOMPARE(next, rows);
}

void TestExportWriters::cancelledExportLeavesNoFile_data()
{
    addFormatRows();
}

void TestExportWriters::cancelledExportLeavesNoFile()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    ExportTable table;
    table.titles = {QStringLiteral("编号")};
    // 5000 rows give the progress callback room to cancel well before the end.
    for (int i = 0; i < 5000; ++i)
        table.rows.append({QString::number(i)});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("export.") + extension);
    // A second target already holds content, which a cancelled export must not touch.
    const QString existing = dir.filePath(QStringLiteral("kept.") + extension);
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // The same cancelled export runs once onto a new name and once onto the existing file.
    for (const QString &file : {target, existing}) {
        ExportTableSource source(table);
        qint64 told = 0;
        bool cancelled = false;
        QString error;
        const bool written = writeExportFile(
            source, format, file, &error,
            [&](qint64 rows) {
                told = rows;
                // Returning false once 1000 rows are reported asks the writer to stop.
                return rows < 1000;
            },
            &cancelled);
        QVERIFY(!written);
        QVERIFY(cancelled);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // told between 1000 and 4999 shows the writer stopped soon after the request and never
        // reached the last row.
        QVERIFY(told >= 1000 && told < 5000);
    }
    // With hidden entries included, the folder must hold only the old file: no new export and no
    // leftover temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("kept.") + extension}));
    // The existing file must keep its old bytes.
    QCOMPARE(fileBytes(existing), QByteArray("old contents"));
}

void TestExportWriters::failedWriteLeavesNoFile_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("place");
    for (const FormatName &name : formats) {
        // Each format is tried against each of four places where the file cannot be written.
        for (const char *place : {"under a file", "missing folder", "onto a folder", "read-only folder"})
            QTest::addRow("%s %s", name.extension, place) << name.format << QString::fromLatin1(place);
    }
}

void TestExportWriters::failedWriteLeavesNoFile()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, place);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString target;
    if (place == QLatin1String("under a file")) {
        // A regular file named blocker stands where the target's folder should be.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        target = dir.filePath(QStringLiteral("blocker/export.out"));
    } else if (place == QLatin1String("missing folder")) {
        target = dir.filePath(QStringLiteral("missing/export.out"));
    } else if (place == QLatin1String("onto a folder")) {
        // The target path is itself an existing folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("export.out")));
        target = dir.filePath(QStringLiteral("export.out"));
    } else {
        // The superuser ignores folder permissions, so that case would not fail.
        if (geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        // Read and execute without write, so nothing can be created in the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        target = dir.filePath(QStringLiteral("export.out"));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString error;
    const bool written = writeExportFile(sampleTable(), format, target, &error);
    // Write permission is restored before any check can return early, so the temporary folder can
    // still be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // The target must not exist as a file, whether it is missing or is still the folder.
    QVERIFY(!QFileInfo(target).isFile());
    // No stray or temporary file may appear next to the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TestExportWriters::existingFileIsReplaced()
{
    const QString file = path(QStringLiteral("replaced.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 100000 bytes is far longer than the new export, so leftover old bytes would show in the
        // comparison.
        old.write(QByteArray(100000, 'x'));
    }
    ExportTable table;
    table.titles = {QStringLiteral("机型")};
    table.rows = {{QStringLiteral("N70")}};
    QString error;
    QVERIFY2(writeExportFile(table, ExportFormat::Text, file, &error), qPrintable(error));
    // The file must be exactly the new content, with the title's GB18030 bytes first and each line
    // ending in CRLF, so the old file was replaced rather than written over in place.
    QCOMPARE(fileBytes(file), QByteArray::fromHex("bbfad0cd") + "\r\nN70\r\n");
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "tst_exportwriters.moc"
