// The libgsf headers come first: glib names struct members after words that Qt's headers
// define as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "xlswriter.h"

#include "biffrecords.h"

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
constexpr quint16 Setup = 0x00A1;
constexpr quint16 SupBook = 0x01AE;
// Cell formats: 0-14 are the style formats every workbook carries, 15 the plain cell.
constexpr quint16 plainXf = 15;
constexpr quint16 boldXf = 16;
// Font indexes skip 4, which BIFF reserves.
constexpr quint16 boldFont = 5;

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

QByteArray xf(quint16 font, bool style)
{
    QByteArray data;
    put16(data, font);
    put16(data, 0);                      // format "General"
    put16(data, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent
    put8(data, 0x20);                    // bottom aligned
    put8(data, 0);
    put8(data, 0);
    put8(data, style ? 0 : (font == boldFont ? 0x08 : 0));  // a cell's own font
    put32(data, 0);                      // no borders
    put32(data, 0);
    put16(data, 0x20C0);                 // default pattern colours
    return data;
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
BiffStream globals(const QStringList &sheetNames, const SharedStrings &strings,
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
    for (int i = 0; i < 15; ++i)
        stream.record(Xf, xf(0, true));
    stream.record(Xf, xf(0, false));
    stream.record(Xf, xf(boldFont, false));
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

QByteArray colInfo(quint16 column, int width)
{
    QByteArray data;
    put16(data, column);
    put16(data, column);
    put16(data, quint16(std::clamp(width + 2, 6, 100) * 256));
    put16(data, plainXf);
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

// Landscape A4, scaled to one page wide and as many pages tall as the rows need.
QByteArray setup()
{
    QByteArray data;
    put16(data, 9);    // A4
    put16(data, 100);  // scale, unused while fitting to the page
    put16(data, 1);    // first page number
    put16(data, 1);    // one page wide
    put16(data, 0);    // as many pages tall as needed
    put16(data, 0);    // landscape; the fields above are valid
    put16(data, 600);
    put16(data, 600);
    putDouble(data, 0.5);  // header and footer margins, inches
    putDouble(data, 0.5);
    put16(data, 1);    // one copy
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
    explicit Workbook(QFileDevice *file) : m_target(file) {}

    void begin(int columns, const QList<int> &widths) override
    {
        if (columns > maxColumns) {
            m_failure = QStringLiteral("表格有 %1 列，超过 Excel 工作表的 %2 列上限")
                            .arg(columns)
                            .arg(maxColumns);
            return;
        }
        m_columns = columns;
        m_widths = widths.mid(0, columns);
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
        BiffStream stream = globals(names, m_strings, &sheetStarts);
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
        m_sheets.record(WsBool, u16(0x05C1));  // as before, and fit to the page
        m_sheets.record(Setup, setup());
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
        m_sheets.record(Eof, {});
    }

    void writeRow(const QVariantList &cells, bool bold)
    {
        const quint16 row = quint16(m_sheetRows++);
        const qsizetype count = std::min<qsizetype>(cells.size(), maxColumns);
        for (qsizetype column = 0; column < count; ++column)
            writeCell(row, quint16(column), cells.at(column), bold);
    }

    void writeCell(quint16 row, quint16 column, const QVariant &cell, bool bold)
    {
        char data[16];
        qToLittleEndian(row, data);
        qToLittleEndian(column, data + 2);
        qToLittleEndian(bold ? boldXf : plainXf, data + 4);
        if (ExportCell::isNumber(cell)) {
            const double value = cell.toDouble();
            quint64 bits;
            std::memcpy(&bits, &value, sizeof bits);
            qToLittleEndian(bits, data + 6);
            m_sheets.record(Number, data, 14);
            return;
        }
        QString text = ExportCell::text(cell);
        if (text.isEmpty())
            return;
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
    RecordFile m_sheets;
    SharedStrings m_strings;
    QList<Sheet> m_sheetList;
    QVariantList m_titles;
    QList<int> m_widths;
    int m_columns = 0;
    int m_sheetRows = 0;
    QString m_failure;
};

} // namespace

namespace XlsWriter {

std::unique_ptr<ExportWriter> writer(QFileDevice *file)
{
    return std::make_unique<Workbook>(file);
}

} // namespace XlsWriter
