// The libgsf headers come first: glib names struct members after words that Qt's headers
// define as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "xlswriter.h"

#include "biffrecords.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

using namespace Biff;

constexpr int maxRecordData = 8224;
constexpr int maxSheetRows = 65536;
constexpr int maxColumns = 256;
constexpr int maxCellText = 32767;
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
    quint32 index(const QString &text)
    {
        ++m_references;
        const auto found = m_indexes.constFind(text);
        if (found != m_indexes.cend())
            return *found;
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
    strings.write(stream);
    stream.record(Eof, {});
    return stream;
}

struct SheetRow {
    const QVariantList *cells;
    bool bold;
};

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

void writeCell(BiffStream &stream, quint16 row, quint16 column, const QVariant &cell, bool bold,
               SharedStrings &strings)
{
    QByteArray data;
    put16(data, row);
    put16(data, column);
    put16(data, bold ? boldXf : plainXf);
    if (ExportCell::isNumber(cell)) {
        putDouble(data, cell.toDouble());
        stream.record(Number, data);
        return;
    }
    // A line break inside an Excel cell is a lone line feed.
    const QString text = ExportCell::text(cell).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty())
        return;
    put32(data, strings.index(text));
    stream.record(LabelSst, data);
}

QByteArray sheet(const QList<SheetRow> &rows, const QList<int> &widths, bool first,
                 SharedStrings &strings)
{
    BiffStream stream;
    stream.record(Bof, bof(0x0010));
    stream.record(WsBool, u16(0x04C1));
    for (int column = 0; column < widths.size(); ++column)
        stream.record(ColInfo, colInfo(quint16(column), widths.at(column)));
    stream.record(Dimensions, dimensions(quint32(rows.size()), quint16(widths.size())));
    for (int row = 0; row < rows.size(); ++row) {
        const QVariantList &cells = *rows.at(row).cells;
        for (int column = 0; column < cells.size(); ++column)
            writeCell(stream, quint16(row), quint16(column), cells.at(column), rows.at(row).bold,
                      strings);
    }
    stream.record(Window2, window2(first));
    stream.record(Eof, {});
    return stream.bytes();
}

// The data rows and the footer row, cut into sheets below a title row each.
QList<QList<SheetRow>> sheetRows(const ExportTable &table, const QVariantList &titles)
{
    QList<SheetRow> body;
    body.reserve(table.rows.size() + 1);
    for (const QVariantList &row : table.rows)
        body.append({&row, false});
    if (!table.footer.isEmpty())
        body.append({&table.footer, true});
    QList<QList<SheetRow>> sheets;
    qsizetype next = 0;
    do {
        const qsizetype count = std::min<qsizetype>(maxSheetRows - 1, body.size() - next);
        QList<SheetRow> rows{{&titles, true}};
        rows.append(body.mid(next, count));
        sheets.append(rows);
        next += count;
    } while (next < body.size());
    return sheets;
}

QString gsfError(GsfOutput *output)
{
    const GError *error = gsf_output_error(output);
    return error ? QString::fromUtf8(error->message) : QStringLiteral("写入 Excel 文件失败");
}

// The Workbook stream, made of `parts` in order, inside an OLE2 compound file on `device`.
bool compoundFile(QList<QByteArray> parts, QIODevice *device, QString *error)
{
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *container = gsf_outfile_msole_new(memory);
    GsfOutput *stream = gsf_outfile_new_child(container, "Workbook", FALSE);
    bool ok = true;
    for (QByteArray &part : parts) {
        ok = ok && gsf_output_write(stream, size_t(part.size()),
                                    reinterpret_cast<const guint8 *>(part.constData()));
        part = QByteArray();  // the container holds its own copy now
    }
    if (!ok)
        *error = gsfError(stream);
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    if (!gsf_output_close(GSF_OUTPUT(container)) && ok) {
        *error = gsfError(GSF_OUTPUT(container));
        ok = false;
    }
    g_object_unref(container);
    if (ok) {
        const auto data = reinterpret_cast<const char *>(
            gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory)));
        const qint64 size = gsf_output_size(memory);
        ok = device->write(data, size) == size;
        if (!ok)
            *error = device->errorString();
    }
    g_object_unref(memory);
    return ok;
}

} // namespace

namespace XlsWriter {

bool write(const ExportTable &table, QIODevice *device, QString *error)
{
    if (table.columnCount() > maxColumns) {
        *error = QStringLiteral("表格有 %1 列，超过 Excel 工作表的 %2 列上限")
                     .arg(table.columnCount())
                     .arg(maxColumns);
        return false;
    }
    const QVariantList titles = table.titleRow();
    const QList<int> widths = table.columnWidths();
    SharedStrings strings;
    QList<QByteArray> sheets;
    QStringList names;
    for (const QList<SheetRow> &rows : sheetRows(table, titles)) {
        sheets.append(sheet(rows, widths, sheets.isEmpty(), strings));
        names.append(QStringLiteral("Sheet%1").arg(sheets.size()));
    }
    QList<qsizetype> sheetStarts;
    BiffStream stream = globals(names, strings, &sheetStarts);
    quint32 offset = quint32(stream.size());
    for (int i = 0; i < sheets.size(); ++i) {
        stream.patch32(sheetStarts.at(i) + 4, offset);
        offset += quint32(sheets.at(i).size());
    }
    sheets.prepend(stream.bytes());
    return compoundFile(std::move(sheets), device, error);
}

} // namespace XlsWriter
