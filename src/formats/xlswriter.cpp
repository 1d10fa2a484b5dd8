// The libgsf headers come first: glib names struct members after words that Qt's headers
// define as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "xlswriter.h"

#include "biffrecords.h"
#include "xlsnumberformat.h"

#include "base/dateformat.h"

#include <QDir>
#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

using namespace Biff;

constexpr int maxRecordData = 8224;
constexpr int maxSheetRows = 65536;
constexpr int maxColumns = 256;
constexpr int maxCellText = 32767;
// A LABEL record holds a text of at most this many characters; longer ones are shared.
constexpr int maxLabelText = 255;
// The shared string table takes texts until it holds this many; later texts are written
// in their cells, so the table's memory stays bounded however many rows there are.
constexpr int maxSharedStrings = 200000;
// Record types the writer uses beyond those it reads.
constexpr quint16 ExternSheet = 0x0017;
constexpr quint16 NameRecord = 0x0018;
constexpr quint16 VerticalPageBreaks = 0x001A;
constexpr quint16 LeftMargin = 0x0026;
constexpr quint16 RightMargin = 0x0027;
constexpr quint16 Setup = 0x00A1;
constexpr quint16 MergedCells = 0x00E5;
constexpr quint16 SupBook = 0x01AE;
constexpr quint16 Blank = 0x0201;
constexpr quint16 RowRecord = 0x0208;
// Cell formats: 0-14 are the style formats every workbook carries, 15 and on the looks
// of the cells (CellLooks).
constexpr quint16 firstCellXf = 15;
// Font indexes skip 4, which BIFF reserves.
constexpr quint16 boldFont = 5;
// The first number format index a workbook may define.
constexpr quint16 dateFormat = 164;
// Left and right page margins, inches.
constexpr double sideMargin = 0.5;
// The height of a line of 10-point text, in twentieths of a point.
constexpr int lineHeight = 285;
// A MERGEDCELLS record holds at most this many ranges.
constexpr int maxMergedPerRecord = 1026;

void put8(QByteArray &out, quint8 value)
{
    out.append(char(value));
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putDouble(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

// A sequence of records as it goes into the Workbook stream.
class BiffStream {
public:
    // Appends a record; returns where it starts in the stream.
    qsizetype record(quint16 type, const QByteArray &data)
    {
        Q_ASSERT(data.size() <= maxRecordData);
        const qsizetype start = m_bytes.size();
        put16(m_bytes, type);
        put16(m_bytes, quint16(data.size()));
        m_bytes.append(data);
        return start;
    }
    void patch32(qsizetype at, quint32 value) { qToLittleEndian(value, m_bytes.data() + at); }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A text's characters as BIFF8 stores them: one byte each when every character fits
// (compressed), otherwise UTF-16LE.
struct BiffText {
    explicit BiffText(QString text)
    {
        if (text.size() > maxCellText) {
            text.truncate(maxCellText);
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        length = quint16(text.size());
        wide = std::any_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() > 0xFF; });
        if (wide) {
            chars.resize(text.size() * 2);
            qToLittleEndian<quint16>(text.utf16(), text.size(), chars.data());
        } else {
            chars = text.toLatin1();
        }
    }
    int charSize() const { return wide ? 2 : 1; }

    quint16 length = 0;
    bool wide = false;
    QByteArray chars;
};

// A font or sheet name: 8-bit length, flags, characters.
QByteArray shortString(const QString &text)
{
    const BiffText biff(text.left(255));
    QByteArray out;
    put8(out, quint8(biff.length));
    put8(out, biff.wide ? 1 : 0);
    return out + biff.chars;
}

// The workbook's shared string table: every text cell refers to its string by index.
class SharedStrings {
public:
    // The text's index in the table; none when the table is full and the text is short
    // enough to stand in its cell.
    std::optional<quint32> index(const QString &text)
    {
        const auto found = m_indexes.constFind(text);
        if (found != m_indexes.cend()) {
            ++m_references;
            return *found;
        }
        if (m_strings.size() >= maxSharedStrings && text.size() <= maxLabelText)
            return std::nullopt;
        ++m_references;
        const quint32 index = quint32(m_strings.size());
        m_indexes.insert(text, index);
        m_strings.append(text);
        return index;
    }

    // SST with as many CONTINUE records as it needs, then EXTSST, which tells where
    // every bucket's first string starts.
    void write(BiffStream &stream) const
    {
        const int bucket = std::max(8, int((m_strings.size() + 127) / 128));
        QByteArray extSst;
        put16(extSst, quint16(bucket));
        QByteArray record;
        put32(record, m_references);
        put32(record, quint32(m_strings.size()));
        quint16 type = Sst;
        const auto flush = [&] {
            stream.record(type, record);
            record.clear();
            type = Continue;
        };
        for (int i = 0; i < m_strings.size(); ++i) {
            const BiffText text(m_strings.at(i));
            // A string's header and first character never part.
            if (record.size() + 3 + std::min<qsizetype>(text.charSize(), text.chars.size()) > maxRecordData)
                flush();
            if (i % bucket == 0) {
                put32(extSst, quint32(stream.size() + 4 + record.size()));
                put16(extSst, quint16(4 + record.size()));
                put16(extSst, 0);
            }
            put16(record, text.length);
            put8(record, text.wide ? 1 : 0);
            qsizetype done = 0;
            for (;;) {
                const qsizetype room = (maxRecordData - record.size()) / text.charSize() * text.charSize();
                const qsizetype part = std::min(room, text.chars.size() - done);
                record.append(text.chars.constData() + done, part);
                done += part;
                if (done == text.chars.size())
                    break;
                // The rest of the characters go on in a CONTINUE that repeats the flags.
                flush();
                put8(record, text.wide ? 1 : 0);
            }
        }
        flush();
        stream.record(ExtSst, extSst);
    }

private:
    QHash<QString, quint32> m_indexes;
    QStringList m_strings;
    quint32 m_references = 0;
};

QByteArray bof(quint16 kind)
{
    QByteArray data;
    put16(data, 0x0600);  // BIFF8
    put16(data, kind);
    put16(data, 0x0DBB);  // build and year of the writing application, as Excel 97 writes
    put16(data, 0x07CC);
    put32(data, 0);
    put32(data, 0x06);
    return data;
}

QByteArray u16(quint16 value)
{
    QByteArray data;
    put16(data, value);
    return data;
}

QByteArray font(bool bold)
{
    QByteArray data;
    put16(data, 200);      // 10 point, in twentieths
    put16(data, bold ? 1 : 0);  // older readers take this bit, Excel the weight below
    put16(data, 0x7FFF);  // the window text colour
    put16(data, bold ? 700 : 400);
    put16(data, 0);
    put8(data, 0);
    put8(data, 0);
    put8(data, 134);  // GB2312 character set
    put8(data, 0);
    return data + shortString(QStringLiteral("宋体"));
}

// A style XF of the built-in styles, all alike.
QByteArray styleXf()
{
    QByteArray data;
    put16(data, 0);
    put16(data, 0);       // format "General"
    put16(data, 0xFFF5);  // locked; a style has no parent
    put8(data, 0x20);     // bottom aligned
    put8(data, 0);
    put8(data, 0);
    put8(data, 0);
    put32(data, 0);       // no borders
    put32(data, 0);
    put16(data, 0x20C0);  // default pattern colours
    return data;
}

// What sets a cell apart from a plain one.
enum Look : quint8 {
    LookBold = 0x01,
    LookDate = 0x02,
    LookBoxed = 0x04,
    LookCentred = 0x08,
    LookWrapped = 0x10,
};

// The cell XF of a look; the attribute flags tell what differs from the Normal style.
QByteArray cellXf(quint8 look)
{
    QByteArray data;
    put16(data, (look & LookBold) ? boldFont : 0);
    put16(data, (look & LookDate) ? dateFormat : 0);
    put16(data, 0x0001);  // locked, parent style XF 0
    if (look & LookWrapped)
        put8(data, 0x09);  // left, wrapped, top
    else if (look & LookCentred)
        put8(data, 0x12);  // centred both ways
    else
        put8(data, 0x20);  // bottom aligned
    put8(data, 0);
    put8(data, 0);
    put8(data, ((look & LookDate) ? 0x04 : 0) | ((look & LookBold) ? 0x08 : 0)
                   | ((look & (LookWrapped | LookCentred)) ? 0x10 : 0) | ((look & LookBoxed) ? 0x20 : 0));
    if (look & LookBoxed) {
        // Thin lines on all four sides in black (palette index 8).
        put32(data, 0x1111 | (8u << 16) | (8u << 23));
        put32(data, 8u | (8u << 7));
    } else {
        put32(data, 0);
        put32(data, 0);
    }
    put16(data, 0x20C0);
    return data;
}

// The looks the cells use, each one cell XF, numbered as they are first asked for.
class CellLooks {
public:
    quint16 xf(quint8 look)
    {
        qsizetype index = m_looks.indexOf(look);
        if (index < 0) {
            index = m_looks.size();
            m_looks.append(look);
        }
        return quint16(firstCellXf + index);
    }
    void write(BiffStream &stream) const
    {
        for (const quint8 look : m_looks)
            stream.record(Xf, cellXf(look));
    }

private:
    QList<quint8> m_looks{0};  // the plain cell first, the XF of empty columns
};

// The program's date format as the workbook's own number format.
QByteArray dateFormatRecord()
{
    const BiffText code(XlsNumberFormat::dateCode(DateFormat::pattern()));
    QByteArray data;
    put16(data, dateFormat);
    put16(data, code.length);
    put8(data, code.wide ? 1 : 0);
    return data + code.chars;
}

QByteArray window1()
{
    QByteArray data;
    put16(data, 0);
    put16(data, 0);
    put16(data, 15000);
    put16(data, 9000);
    put16(data, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
    put16(data, 0);       // the first sheet is active
    put16(data, 0);
    put16(data, 1);
    put16(data, 600);
    return data;
}

// The print titles of every sheet: its first row, repeated at the top of each printed
// page. They are the built-in name Print_Titles (code 7) of each sheet, a reference to
// rows 1:1 of that sheet through the workbook's own sheet list (SUPBOOK, EXTERNSHEET).
void printTitles(BiffStream &stream, int sheets)
{
    QByteArray supBook;
    put16(supBook, quint16(sheets));
    put16(supBook, 0x0401);  // this workbook's own sheets
    stream.record(SupBook, supBook);
    QByteArray externSheet;
    put16(externSheet, quint16(sheets));
    for (int sheet = 0; sheet < sheets; ++sheet) {
        put16(externSheet, 0);  // the SUPBOOK above
        put16(externSheet, quint16(sheet));
        put16(externSheet, quint16(sheet));
    }
    stream.record(ExternSheet, externSheet);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        QByteArray name;
        put16(name, 0x0020);  // built-in name
        put8(name, 0);        // no keyboard shortcut
        put8(name, 1);        // one character: the built-in code
        put16(name, 11);      // formula size
        put16(name, 0);
        put16(name, quint16(sheet + 1));  // local to this sheet
        put32(name, 0);       // no menu, description, help or status texts
        put8(name, 0);        // 8-bit characters
        put8(name, 0x07);     // Print_Titles
        put8(name, 0x3B);     // tArea3d: an absolute area of a sheet
        put16(name, quint16(sheet));  // EXTERNSHEET entry
        put16(name, 0);       // rows 1 to 1
        put16(name, 0);
        put16(name, 0);       // columns A to IV
        put16(name, 0xFF);
        stream.record(NameRecord, name);
    }
}

// The globals substream; `sheetStarts` receives where each sheet's BOUNDSHEET record is,
// to be told its sheet's offset once the globals' size is known.
BiffStream globals(const QStringList &sheetNames, const SharedStrings &strings, const CellLooks &looks,
                   QList<qsizetype> *sheetStarts)
{
    BiffStream stream;
    stream.record(Bof, bof(0x0005));
    stream.record(Codepage, u16(1200));  // UTF-16
    stream.record(Window1, window1());
    stream.record(DateMode, u16(0));
    for (int i = 0; i < 4; ++i)
        stream.record(Font, font(false));
    stream.record(Font, font(true));
    stream.record(Format, dateFormatRecord());
    for (int i = 0; i < 15; ++i)
        stream.record(Xf, styleXf());
    looks.write(stream);
    stream.record(Style, QByteArray::fromHex("0080" "00" "ff"));  // built-in "Normal" on XF 0
    for (const QString &name : sheetNames) {
        QByteArray data;
        put32(data, 0);
        put16(data, 0);  // visible worksheet
        sheetStarts->append(stream.record(BoundSheet, data + shortString(name)));
    }
    printTitles(stream, int(sheetNames.size()));
    strings.write(stream);
    stream.record(Eof, {});
    return stream;
}

// A column's width in the sheet, in characters, for its widest text in half-width ones.
int columnCharacters(int width) { return std::clamp(width + 2, 6, 100); }

QByteArray colInfo(quint16 column, int width)
{
    QByteArray data;
    put16(data, column);
    put16(data, column);
    put16(data, quint16(columnCharacters(width) * 256));
    put16(data, firstCellXf);
    put16(data, 0);
    put16(data, 0);
    return data;
}

QByteArray dimensions(quint32 rows, quint16 columns)
{
    QByteArray data;
    put32(data, 0);
    put32(data, rows);
    put16(data, 0);
    put16(data, columns);
    put16(data, 0);
    return data;
}

QByteArray window2(bool selected)
{
    QByteArray data;
    // Gridlines, headings, zero values, outline symbols, default gridline colour; the
    // first sheet is also the selected and shown one.
    put16(data, selected ? 0x06B6 : 0x00B6);
    put16(data, 0);
    put16(data, 0);
    put32(data, 0x40);
    put16(data, 0);
    put16(data, 0);
    put32(data, 0);
    return data;
}

// Landscape A4, either scaled to one page wide and as many pages tall as the rows need,
// or at its normal size, the pages of one band of rows printed left to right before the
// rows below.
QByteArray setup(bool fitted)
{
    QByteArray data;
    put16(data, 9);    // A4
    put16(data, 100);  // scale, unused while fitting to the page
    put16(data, 1);    // first page number
    put16(data, 1);    // one page wide
    put16(data, 0);    // as many pages tall as needed
    put16(data, fitted ? 0 : 1);  // landscape; the fields above are valid; the page order
    put16(data, 600);
    put16(data, 600);
    putDouble(data, 0.5);  // header and footer margins, inches
    putDouble(data, 0.5);
    put16(data, 1);    // one copy
    return data;
}

QByteArray margin(double inches)
{
    QByteArray data;
    putDouble(data, inches);
    return data;
}

// The columns that begin a new printed page of a list at its normal size: as many whole
// columns on a page as the landscape A4 between the margins holds. A column's width is
// taken as Excel shows it with 宋体 at 10 points (7 pixels a character and 5 more, at
// 96 pixels an inch), with a tenth to spare for readers that measure a little wider.
QList<quint16> pageBreaks(const QList<int> &widths)
{
    const double pageWidth = (297.0 / 25.4 - 2 * sideMargin) * 96.0 * 0.9;
    QList<quint16> breaks;
    double used = 0;
    for (int column = 0; column < widths.size(); ++column) {
        const double width = columnCharacters(widths.at(column)) * 7.0 + 5.0;
        if (used > 0 && used + width > pageWidth) {
            breaks.append(quint16(column));
            used = 0;
        }
        used += width;
    }
    return breaks;
}

QByteArray verticalPageBreaks(const QList<quint16> &breaks)
{
    QByteArray data;
    put16(data, quint16(breaks.size()));
    for (const quint16 column : breaks) {
        put16(data, column);
        put16(data, 0);  // from the first row to the last
        put16(data, 0xFFFF);
    }
    return data;
}

// A row of its own height: `lines` lines of text.
QByteArray rowHeight(quint16 row, quint16 columns, int lines)
{
    QByteArray data;
    put16(data, row);
    put16(data, 0);
    put16(data, columns);
    put16(data, quint16(std::clamp(lines * lineHeight, lineHeight, 8192)));
    put16(data, 0);
    put16(data, 0);
    put16(data, 0x0140);  // the height is the row's own, not fitted to its cells
    put16(data, firstCellXf);
    return data;
}

// Records on their way to a file, in large writes.
class RecordFile {
public:
    bool open()
    {
        m_file.setFileTemplate(QDir::temp().filePath(QStringLiteral("brenvik-xls-XXXXXX")));
        if (m_file.open())
            return true;
        m_failure = m_file.errorString();
        return false;
    }
    qint64 position() const { return m_written + m_buffer.size(); }
    void record(quint16 type, const char *data, qsizetype size)
    {
        char header[4];
        qToLittleEndian(type, header);
        qToLittleEndian(quint16(size), header + 2);
        m_buffer.append(header, 4);
        m_buffer.append(data, size);
        if (m_buffer.size() >= (1 << 20))
            flush();
    }
    void record(quint16 type, const QByteArray &data) { record(type, data.constData(), data.size()); }
    void flush()
    {
        if (m_failure.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            m_failure = m_file.errorString();
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    // Overwrites 32 bits at `at`, once everything is flushed.
    void patch32(qint64 at, quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        if (m_failure.isEmpty() && !(m_file.seek(at) && m_file.write(bytes, 4) == 4))
            m_failure = m_file.errorString();
    }
    QFile &file() { return m_file; }
    QString failure() const { return m_failure; }

private:
    QTemporaryFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    QString m_failure;
};

QString gsfError(GsfOutput *output)
{
    const GError *error = gsf_output_error(output);
    return error ? QString::fromUtf8(error->message) : QStringLiteral("写入 Excel 文件失败");
}

class Workbook : public ExportWriter {
public:
    Workbook(QFileDevice *file, const XlsWriter::Form &form) : m_target(file), m_form(form) {}

    void begin(int columns, const QList<int> &widths) override
    {
        if (columns > maxColumns) {
            m_failure = QStringLiteral("表格有 %1 列，超过 Excel 工作表的 %2 列上限")
                            .arg(columns)
                            .arg(maxColumns);
            return;
        }
        m_columns = columns;
        m_widths = (m_form.columnWidths.isEmpty() ? widths : m_form.columnWidths).mid(0, columns);
        m_fitted = columns <= XlsWriter::mostColumnsFitted;
        if (!m_fitted)
            m_breaks = pageBreaks(m_widths);
        if (!m_sheets.open())
            return;
        startSheet();
    }

    void row(const QVariantList &cells, RowKind kind) override
    {
        if (kind == RowKind::Title) {
            m_titles = cells;
        } else if (m_sheetRows == maxSheetRows) {
            endSheet();
            startSheet();
            writeRow(m_titles, true);
        }
        writeRow(cells, kind != RowKind::Data);
    }

    void finish() override
    {
        endSheet();
        m_sheets.flush();
        for (const Sheet &sheet : std::as_const(m_sheetList))
            m_sheets.patch32(sheet.dimensions + 8, sheet.rows);
        if (!m_sheets.failure().isEmpty())
            return;
        QStringList names;
        for (int i = 0; i < m_sheetList.size(); ++i)
            names.append(QStringLiteral("Sheet%1").arg(i + 1));
        QList<qsizetype> sheetStarts;
        BiffStream stream = globals(names, m_strings, m_looks, &sheetStarts);
        for (int i = 0; i < m_sheetList.size(); ++i)
            stream.patch32(sheetStarts.at(i) + 4, quint32(stream.size() + m_sheetList.at(i).start));
        compoundFile(stream.bytes());
    }

    QString failure() const override
    {
        return m_failure.isEmpty() ? m_sheets.failure() : m_failure;
    }

private:
    struct Sheet {
        qint64 start;       // in the sheets' file
        qint64 dimensions;  // where the DIMENSIONS record starts
        quint32 rows = 0;
    };

    void startSheet()
    {
        m_sheetList.append(Sheet{m_sheets.position(), 0});
        m_sheets.record(Bof, bof(0x0010));
        // Outline symbols and automatic page breaks shown; fitted to the page or not.
        m_sheets.record(WsBool, u16(m_fitted ? 0x05C1 : 0x04C1));
        if (!m_breaks.isEmpty())
            m_sheets.record(VerticalPageBreaks, verticalPageBreaks(m_breaks));
        m_sheets.record(LeftMargin, margin(sideMargin));
        m_sheets.record(RightMargin, margin(sideMargin));
        m_sheets.record(Setup, setup(m_fitted));
        for (int column = 0; column < m_widths.size(); ++column)
            m_sheets.record(ColInfo, colInfo(quint16(column), m_widths.at(column)));
        m_sheetList.last().dimensions = m_sheets.position();
        m_sheets.record(Dimensions, dimensions(0, quint16(m_columns)));
        m_sheetRows = 0;
    }

    void endSheet()
    {
        m_sheetList.last().rows = quint32(m_sheetRows);
        m_sheets.record(Window2, window2(m_sheetList.size() == 1));
        if (m_sheetList.size() == 1)
            writeMergedCells();
        m_sheets.record(Eof, {});
    }

    // The ranges a form merges, at most as many per record as a record holds.
    void writeMergedCells()
    {
        for (qsizetype first = 0; first < m_form.merged.size(); first += maxMergedPerRecord) {
            const QList<XlsWriter::CellRange> part = m_form.merged.mid(first, maxMergedPerRecord);
            QByteArray data;
            put16(data, quint16(part.size()));
            for (const XlsWriter::CellRange &range : part) {
                put16(data, quint16(range.firstRow));
                put16(data, quint16(range.lastRow));
                put16(data, quint16(range.firstColumn));
                put16(data, quint16(range.lastColumn));
            }
            m_sheets.record(MergedCells, data);
        }
    }

    // How a cell of the form looks at (row, column) of the first sheet.
    quint8 formLook(int row, int column) const
    {
        if (m_sheetList.size() != 1)
            return 0;
        quint8 look = 0;
        const auto within = [row, column](const QList<XlsWriter::CellRange> &ranges) {
            return std::any_of(ranges.cbegin(), ranges.cend(),
                               [row, column](const XlsWriter::CellRange &range) { return range.contains(row, column); });
        };
        if (row == m_form.wrappedRow)
            look |= LookWrapped;
        else if (within(m_form.merged))
            look |= LookCentred;
        if (within(m_form.boxed))
            look |= LookBoxed;
        return look;
    }

    void writeRow(const QVariantList &cells, bool bold)
    {
        const quint16 row = quint16(m_sheetRows++);
        const bool form = m_sheetList.size() == 1 && !(m_form.merged.isEmpty() && m_form.boxed.isEmpty());
        if (m_sheetList.size() == 1 && row == m_form.wrappedRow)
            m_sheets.record(RowRecord, rowHeight(row, quint16(m_columns), m_form.wrappedLines));
        // A form's empty cells are written too, so that their lines show.
        const qsizetype count = std::min<qsizetype>(form ? std::max<qsizetype>(cells.size(), m_columns) : cells.size(),
                                                    maxColumns);
        for (qsizetype column = 0; column < count; ++column) {
            const quint8 look = quint8((bold ? LookBold : 0) | formLook(row, int(column)));
            writeCell(row, quint16(column), column < cells.size() ? cells.at(column) : QVariant(), look);
        }
    }

    void writeCell(quint16 row, quint16 column, const QVariant &cell, quint8 look)
    {
        char data[16];
        qToLittleEndian(row, data);
        qToLittleEndian(column, data + 2);
        const double day = cell.typeId() == QMetaType::QDate ? XlsNumberFormat::serial(cell.toDate()) : -1;
        if (day >= 0 || ExportCell::isNumber(cell)) {
            qToLittleEndian(m_looks.xf(day >= 0 ? look | LookDate : look), data + 4);
            const double value = day >= 0 ? day : cell.toDouble();
            quint64 bits;
            std::memcpy(&bits, &value, sizeof bits);
            qToLittleEndian(bits, data + 6);
            m_sheets.record(Number, data, 14);
            return;
        }
        qToLittleEndian(m_looks.xf(look), data + 4);
        QString text = ExportCell::text(cell);
        if (text.isEmpty()) {
            if (look & (LookBoxed | LookCentred | LookWrapped))
                m_sheets.record(Blank, data, 6);
            return;
        }
        // A line break inside an Excel cell is a lone line feed.
        if (text.contains(QLatin1Char('\r')))
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (const std::optional<quint32> index = m_strings.index(text)) {
            qToLittleEndian(*index, data + 6);
            m_sheets.record(LabelSst, data, 10);
            return;
        }
        const BiffText biff(text);
        QByteArray label(data, 6);
        put16(label, biff.length);
        put8(label, biff.wide ? 1 : 0);
        m_sheets.record(Label, label + biff.chars);
    }

    // The Workbook stream, the globals followed by the sheets, in an OLE2 compound file
    // written straight into the target file.
    void compoundFile(const QByteArray &globalRecords)
    {
        static const bool initialised = (gsf_init(), true);
        Q_UNUSED(initialised);
        const int descriptor = dup(m_target->handle());
        FILE *target = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
        if (!target) {
            if (descriptor >= 0)
                close(descriptor);
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        GsfOutput *sink = gsf_output_stdio_new_FILE(
            QFile::encodeName(m_target->fileName()).constData(), target, TRUE);
        GsfOutfile *container = gsf_outfile_msole_new(sink);
        GsfOutput *stream = gsf_outfile_new_child(container, "Workbook", FALSE);
        bool ok = gsf_output_write(stream, size_t(globalRecords.size()),
                                   reinterpret_cast<const guint8 *>(globalRecords.constData()));
        QFile &sheets = m_sheets.file();
        ok = ok && sheets.seek(0);
        QByteArray piece;
        while (ok && !sheets.atEnd()) {
            piece = sheets.read(1 << 20);
            ok = !piece.isEmpty()
                && gsf_output_write(stream, size_t(piece.size()),
                                    reinterpret_cast<const guint8 *>(piece.constData()));
        }
        if (!ok)
            m_failure = sheets.error() != QFile::NoError ? sheets.errorString() : gsfError(stream);
        ok = gsf_output_close(stream) && ok;
        g_object_unref(stream);
        if (!gsf_output_close(GSF_OUTPUT(container)) && ok) {
            m_failure = gsfError(GSF_OUTPUT(container));
            ok = false;
        }
        g_object_unref(container);
        if (!gsf_output_is_closed(sink) && !gsf_output_close(sink) && ok)
            m_failure = gsfError(sink);
        g_object_unref(sink);
        if (std::fclose(target) != 0 && m_failure.isEmpty())
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
    }

    QFileDevice *m_target;
    XlsWriter::Form m_form;
    RecordFile m_sheets;
    SharedStrings m_strings;
    CellLooks m_looks;
    QList<quint16> m_breaks;
    bool m_fitted = true;
    QList<Sheet> m_sheetList;
    QVariantList m_titles;
    QList<int> m_widths;
    int m_columns = 0;
    int m_sheetRows = 0;
    QString m_failure;
};

} // namespace

namespace XlsWriter {

std::unique_ptr<ExportWriter> writer(QFileDevice *file, const Form &form)
{
    return std::make_unique<Workbook>(file, form);
}

} // namespace XlsWriter
