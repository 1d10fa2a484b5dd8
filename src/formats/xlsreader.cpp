#include "xlsreader.h"

#include "biffrecords.h"
#include "xlsnumberformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr quint16 biff8 = 0x0600;
constexpr quint16 globalsSubstream = 0x0005;
constexpr quint16 worksheetSubstream = 0x0010;
// Columns A to IV; a cell claiming a column beyond them is damage.
constexpr quint16 columnLimit = 256;
// The size of an XF record in BIFF8.
constexpr qsizetype xfSize = 20;
// No sensible workbook stream comes near this; a larger claim is a damaged file.
constexpr gsf_off_t streamLimit = gsf_off_t(1) << 30;
// Doubles hold every whole number up to 2^53 exactly; those are written out in full, so
// that a 15-digit serial code stays a row of digits.
constexpr double exactWholeLimit = 9007199254740992.0;
// An RK record: header, row, column, XF and value; a guide to how many cells a stream holds.
constexpr qsizetype smallestCellRecord = 14;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

// The "Workbook" stream of the compound file at `path`; false when there is none.
bool workbookStream(const QString &path, QByteArray *bytes)
{
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    GError *error = nullptr;
    GsfPtr<GsfInput> file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    g_clear_error(&error);
    if (!file)
        return false;
    GsfPtr<GsfInfile> container(gsf_infile_msole_new(file.get(), &error));
    g_clear_error(&error);
    if (!container)
        return false;
    GsfPtr<GsfInput> stream;
    for (int i = 0; i < gsf_infile_num_children(container.get()) && !stream; ++i) {
        const char *name = gsf_infile_name_by_index(container.get(), i);
        if (name && qstricmp(name, "Workbook") == 0)
            stream.reset(gsf_infile_child_by_index(container.get(), i));
    }
    if (!stream)
        return false;
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size <= 0 || size > streamLimit)
        return false;
    bytes->resize(qsizetype(size));
    return gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8 *>(bytes->data()));
}

// What the workbook-wide records say that the cells of a sheet need.
struct Workbook {
    bool from1904 = false;
    bool encrypted = false;
    QHash<quint16, XlsNumberFormat::Kind> formats;  // by format index
    QList<quint16> xfFormats;                       // the format index of each XF
    QStringList strings;                            // the shared string table
    QList<std::pair<QString, quint32>> worksheets;  // name, stream offset

    XlsNumberFormat::Kind kindOfXf(quint16 xf) const
    {
        const quint16 format = xfFormats.at(xf);
        return formats.value(format, XlsNumberFormat::ofBuiltIn(format));
    }
};

// Record types of BIFF2 to BIFF4 that have no place in a BIFF8 stream: one found there is a
// damaged type field, which may hide a cell.
bool isOlderBiffRecord(quint16 type)
{
    switch (type) {
    case 0x0000: case 0x0001: case 0x0002: case 0x0003: case 0x0004: case 0x0005:
    case 0x0007: case 0x0008: case 0x0009: case 0x0206: case 0x0209: case 0x0406: case 0x0409:
        return true;
    default:
        return false;
    }
}

// Whether an end-of-file record at `offset` truly ends its substream: the stream ends after
// it, or the next substream begins, or only zeros pad the rest. A record damaged into an
// end-of-file record would otherwise end the reading early.
bool endsSubstream(QByteArrayView stream, qsizetype offset)
{
    const QByteArrayView rest = stream.sliced(offset);
    if (rest.size() >= 2 && qFromLittleEndian<quint16>(rest.data()) == Biff::Bof)
        return true;
    return std::all_of(rest.cbegin(), rest.cend(), [](char byte) { return byte == 0; });
}

bool isBof(const Biff::Record &record, quint16 substream)
{
    Biff::DataReader data(record.data);
    quint16 version = 0;
    quint16 type = 0;
    // BIFF8's BOF holds 16 bytes; a few writers add four.
    return record.type == Biff::Bof && record.data.size() >= 16 && record.data.size() <= 20 && data.u16(&version)
           && data.u16(&type) && version == biff8 && type == substream;
}

// False when the table holds fewer strings than it says.
bool readSharedStrings(const QList<QByteArrayView> &segments, QStringList *strings)
{
    Biff::DataReader data(segments);
    quint32 total = 0;
    quint32 unique = 0;
    if (!data.u32(&total) || !data.u32(&unique))
        return false;
    QString text;
    while (quint32(strings->size()) < unique && data.richString(&text))
        strings->append(text);
    return quint32(strings->size()) == unique;
}

// False when a record the cells depend on does not read as its type says.
bool readGlobal(const Biff::Record &record, Biff::RecordCursor &cursor, Workbook *book)
{
    Biff::DataReader data(record.data);
    switch (record.type) {
    case Biff::DateMode: {
        quint16 mode = 0;
        if (!data.u16(&mode) || mode > 1)
            return false;
        book->from1904 = mode == 1;
        return true;
    }
    case Biff::Format: {
        quint16 index = 0;
        QString code;
        if (!data.u16(&index) || !data.unicodeString(&code))
            return false;
        book->formats.insert(index, XlsNumberFormat::ofCode(code));
        return true;
    }
    case Biff::Xf: {
        quint16 font = 0;
        quint16 format = 0;
        if (record.data.size() != xfSize || !data.u16(&font) || !data.u16(&format))
            return false;
        book->xfFormats << format;
        return true;
    }
    case Biff::BoundSheet: {
        quint32 offset = 0;
        quint8 visibility = 0;
        quint8 type = 0;
        QString name;
        if (!data.u32(&offset) || !data.u8(&visibility) || !data.u8(&type) || !data.unicodeString(&name, true))
            return false;
        if (type == 0)
            book->worksheets.append({name, offset});
        return true;
    }
    case Biff::Sst:
        return readSharedStrings(cursor.withContinues(record), &book->strings);
    default:
        return true;
    }
}

enum class Reading { Read, NotBiff8, Damaged };

// The workbook-wide records, up to their end-of-file record.
Reading readGlobals(QByteArrayView stream, Workbook *book)
{
    Biff::RecordCursor cursor(stream, 0);
    Biff::Record record;
    if (!cursor.next(&record) || !isBof(record, globalsSubstream))
        return Reading::NotBiff8;
    while (cursor.next(&record)) {
        if (record.type == Biff::Eof)
            return endsSubstream(stream, cursor.offset()) ? Reading::Read : Reading::Damaged;
        if (record.type == Biff::FilePass) {
            book->encrypted = true;  // everything after it is encrypted
            return Reading::Read;
        }
        if (isOlderBiffRecord(record.type) || !readGlobal(record, cursor, book))
            return Reading::Damaged;
    }
    return Reading::Damaged;
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::trunc(value) == value && std::fabs(value) < exactWholeLimit)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double rkNumber(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof bits);
    }
    return (rk & 0x01) ? value / 100 : value;
}

quint32 cellKey(quint16 row, quint16 column) { return (quint32(row) << 16) | column; }

// Collects the cells of one worksheet substream. Every cell record must read exactly as
// its type says and the substream must reach its end-of-file record: a record that does
// not is damage, and a damaged sheet is refused whole rather than read in part.
class SheetReader {
public:
    explicit SheetReader(const Workbook &book) : m_book(book) {}

    Reading read(QByteArrayView stream, quint32 offset);
    // The cells sorted by position, the last one written at a position winning.
    std::vector<XlsReader::Cell> takeCells();
    // Why the sheet was refused as damaged.
    enum class Fault { Records, MissingString, MissingFormat };
    Fault fault() const { return m_fault; }

private:
    bool readCell(const Biff::Record &record, Biff::RecordCursor &cursor);
    bool readMulRk(Biff::DataReader &data, quint16 row, quint16 firstColumn, qsizetype size);
    bool readFormula(Biff::DataReader &data, quint16 row, quint16 column, quint16 xf, qsizetype size);
    bool readFormulaString(const Biff::Record &record, Biff::RecordCursor &cursor);
    bool put(quint16 row, quint16 column, const QVariant &value);
    bool putNumber(quint16 row, quint16 column, double value, quint16 xf);

    const Workbook &m_book;
    std::vector<XlsReader::Cell> m_cells;
    Fault m_fault = Fault::Records;
    bool m_dimensionsSeen = false;
    // A formula whose text result must follow in a STRING record.
    bool m_stringPending = false;
    quint16 m_stringRow = 0;
    quint16 m_stringColumn = 0;
};

Reading SheetReader::read(QByteArrayView stream, quint32 offset)
{
    m_cells.reserve(size_t(stream.size() / smallestCellRecord));
    Biff::RecordCursor cursor(stream, qsizetype(offset));
    Biff::Record record;
    if (!cursor.next(&record) || !isBof(record, worksheetSubstream))
        return Reading::NotBiff8;
    int nested = 0;  // embedded charts bring substreams of their own
    while (cursor.next(&record)) {
        if (isOlderBiffRecord(record.type))
            return Reading::Damaged;
        if (record.type == Biff::Bof) {
            ++nested;
        } else if (record.type == Biff::Eof) {
            if (nested == 0)
                return !m_stringPending && endsSubstream(stream, cursor.offset()) ? Reading::Read : Reading::Damaged;
            --nested;
        } else if (nested == 0 && !readCell(record, cursor)) {
            return Reading::Damaged;
        }
    }
    return Reading::Damaged;
}

bool SheetReader::readCell(const Biff::Record &record, Biff::RecordCursor &cursor)
{
    if (m_stringPending)
        return readFormulaString(record, cursor);
    Biff::DataReader data(record.data);
    const qsizetype size = record.data.size();
    quint16 row = 0;
    quint16 column = 0;
    quint16 xf = 0;
    switch (record.type) {
    case Biff::LabelSst: {
        quint32 index = 0;
        if (size != 10 || !data.u16(&row) || !data.u16(&column) || !data.u16(&xf) || !data.u32(&index))
            return false;
        if (index >= quint32(m_book.strings.size())) {
            m_fault = Fault::MissingString;
            return false;
        }
        return put(row, column, m_book.strings.at(qsizetype(index)));
    }
    case Biff::Label: {
        QString text;
        return data.u16(&row) && data.u16(&column) && data.u16(&xf) && data.unicodeString(&text) && data.atEnd()
               && put(row, column, text);
    }
    case Biff::RString: {
        // The text, then its formatting runs of four bytes each.
        QString text;
        quint16 runs = 0;
        return data.u16(&row) && data.u16(&column) && data.u16(&xf) && data.unicodeString(&text)
               && data.u16(&runs) && data.skip(quint64(runs) * 4) && data.atEnd() && put(row, column, text);
    }
    case Biff::Number: {
        double value = 0;
        return size == 14 && data.u16(&row) && data.u16(&column) && data.u16(&xf) && data.f64(&value)
               && putNumber(row, column, value, xf);
    }
    case Biff::Rk: {
        quint32 rk = 0;
        return size == 10 && data.u16(&row) && data.u16(&column) && data.u16(&xf) && data.u32(&rk)
               && putNumber(row, column, rkNumber(rk), xf);
    }
    case Biff::MulRk:
        return data.u16(&row) && data.u16(&column) && readMulRk(data, row, column, size);
    case Biff::BoolErr: {
        // Excel writes 8 bytes, older Calc 9.
        quint8 value = 0;
        quint8 isError = 0;
        if ((size != 8 && size != 9) || !data.u16(&row) || !data.u16(&column) || !data.u16(&xf)
            || !data.u8(&value) || !data.u8(&isError) || isError > 1)
            return false;
        return isError || put(row, column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    case Biff::Formula:
        return data.u16(&row) && data.u16(&column) && data.u16(&xf) && readFormula(data, row, column, xf, size);
    case Biff::Dimensions:  // one per sheet: a second is a cell record with a damaged type
        return size == 14 && !std::exchange(m_dimensionsSeen, true);
    default:
        return true;
    }
}

// MULRK: (XF, RK) pairs for consecutive columns, the last column number at the end.
bool SheetReader::readMulRk(Biff::DataReader &data, quint16 row, quint16 firstColumn, qsizetype size)
{
    if (size < 12 || (size - 6) % 6 != 0)
        return false;
    const qsizetype count = (size - 6) / 6;
    if (firstColumn + count > columnLimit)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        quint16 xf = 0;
        quint32 rk = 0;
        if (!data.u16(&xf) || !data.u32(&rk) || !putNumber(row, quint16(firstColumn + i), rkNumber(rk), xf))
            return false;
    }
    quint16 lastColumn = 0;
    return data.u16(&lastColumn) && lastColumn == firstColumn + count - 1;
}

// A formula's last result: a number, or (marked by 0xFFFF in its top bytes) a text that
// follows in a STRING record, a truth value, an error or an empty text. The parsed formula
// follows, its length first.
bool SheetReader::readFormula(Biff::DataReader &data, quint16 row, quint16 column, quint16 xf, qsizetype size)
{
    quint32 low = 0;
    quint32 high = 0;
    quint16 flags = 0;
    quint32 chain = 0;
    quint16 formulaSize = 0;
    if (!data.u32(&low) || !data.u32(&high) || !data.u16(&flags) || !data.u32(&chain) || !data.u16(&formulaSize)
        || size < 22 + qsizetype(formulaSize))
        return false;
    if ((high >> 16) != 0xFFFF) {
        const quint64 bits = quint64(low) | (quint64(high) << 32);
        double value = 0;
        std::memcpy(&value, &bits, sizeof bits);
        return putNumber(row, column, value, xf);
    }
    switch (low & 0xFF) {
    case 0:
        m_stringPending = true;
        m_stringRow = row;
        m_stringColumn = column;
        return column < columnLimit;
    case 1:
        return put(row, column, ((low >> 16) & 0xFF) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case 2:  // an error value
    case 3:  // an empty text
        return column < columnLimit;
    default:
        return false;
    }
}

// The record after a formula with a text result: its STRING, possibly after the shared or
// array formula the cell belongs to.
bool SheetReader::readFormulaString(const Biff::Record &record, Biff::RecordCursor &cursor)
{
    switch (record.type) {
    case Biff::SharedFormula:
    case Biff::Array:
    case Biff::Table:
        return true;
    case Biff::String: {
        m_stringPending = false;
        Biff::DataReader data(cursor.withContinues(record));
        QString text;
        return data.unicodeString(&text) && data.atEnd() && put(m_stringRow, m_stringColumn, text);
    }
    default:
        return false;
    }
}

// False for a column beyond IV.
bool SheetReader::put(quint16 row, quint16 column, const QVariant &value)
{
    if (column >= columnLimit)
        return false;
    const bool empty = value.metaType().id() == QMetaType::QString && value.toString().isEmpty();
    if (!empty)
        m_cells.push_back({cellKey(row, column), value});
    return true;
}

// A number is a date or a time by its cell's XF, which must exist: without it there is no
// telling.
bool SheetReader::putNumber(quint16 row, quint16 column, double value, quint16 xf)
{
    if (xf >= m_book.xfFormats.size()) {
        m_fault = Fault::MissingFormat;
        return false;
    }
    const QVariant dated = XlsNumberFormat::value(value, m_book.kindOfXf(xf), m_book.from1904);
    return put(row, column, dated.isValid() ? dated : QVariant(numberText(value)));
}

std::vector<XlsReader::Cell> SheetReader::takeCells()
{
    const auto byKey = [](const XlsReader::Cell &a, const XlsReader::Cell &b) { return a.key < b.key; };
    // Excel and Calc write the cells row by row, so sorting is seldom needed.
    if (!std::is_sorted(m_cells.cbegin(), m_cells.cend(), byKey))
        std::stable_sort(m_cells.begin(), m_cells.end(), byKey);
    std::vector<XlsReader::Cell> unique;
    unique.reserve(m_cells.size());
    for (XlsReader::Cell &cell : m_cells) {
        if (!unique.empty() && unique.back().key == cell.key)
            unique.back() = std::move(cell);
        else
            unique.push_back(std::move(cell));
    }
    m_cells.clear();
    return unique;
}

QString notWorkbook(const QString &path)
{
    return QStringLiteral("文件“%1”不是Excel 97-2003工作簿（.xls），无法读取。")
        .arg(QDir::toNativeSeparators(path));
}

QString damaged(const QString &path, const QString &where)
{
    return QStringLiteral("工作簿“%1”已损坏，无法读取：%2。")
        .arg(QDir::toNativeSeparators(path), where);
}

QString sheetFault(SheetReader::Fault fault, const QString &sheet)
{
    switch (fault) {
    case SheetReader::Fault::MissingString:
        return QStringLiteral("工作表“%1”的单元格引用了字符串表中没有的文字").arg(sheet);
    case SheetReader::Fault::MissingFormat:
        return QStringLiteral("工作表“%1”的单元格引用了工作簿中没有的格式").arg(sheet);
    case SheetReader::Fault::Records:
        break;
    }
    return QStringLiteral("工作表“%1”的记录无法完整读到结尾").arg(sheet);
}

// False, with the error, for a part of the workbook that was not read; `fault` describes
// the damage and is asked only when there is some.
template <typename Fault>
bool wasRead(Reading reading, const QString &path, QString *error, Fault fault)
{
    switch (reading) {
    case Reading::NotBiff8:
        *error = notWorkbook(path);
        return false;
    case Reading::Damaged:
        *error = damaged(path, fault());
        return false;
    case Reading::Read:
        break;
    }
    return true;
}

} // namespace

bool XlsReader::open(const QString &path, const QString &sheet, QString *error)
{
    m_cells.clear();
    m_headings.clear();
    m_rowCount = 0;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QByteArray stream;
    Workbook book;
    if (!workbookStream(path, &stream)) {
        *error = notWorkbook(path);
        return false;
    }
    if (!wasRead(readGlobals(stream, &book), path, error,
                 [] { return QStringLiteral("工作簿的公共记录（字符串表、格式、工作表目录）不完整"); }))
        return false;
    if (book.encrypted) {
        *error = QStringLiteral("工作簿“%1”设有密码，无法读取。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const auto found = std::find_if(book.worksheets.cbegin(), book.worksheets.cend(), [&](const auto &worksheet) {
        return worksheet.first.compare(sheet, Qt::CaseInsensitive) == 0;
    });
    if (found == book.worksheets.cend()) {
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheet);
        return false;
    }
    SheetReader reader(book);
    if (!wasRead(reader.read(stream, found->second), path, error,
                 [&] { return sheetFault(reader.fault(), found->first); }))
        return false;
    m_cells = reader.takeCells();

    int columns = 0;
    for (auto cell = m_cells.cbegin(); cell != m_cells.cend() && (cell->key >> 16) == 0; ++cell)
        columns = int(cell->key & 0xFFFF) + 1;
    if (columns == 0) {
        m_cells.clear();
        *error = QStringLiteral("工作表“%1”没有标题行（第一行应为列名）。").arg(sheet);
        return false;
    }
    for (const QVariant &heading : cells(0, columns))
        m_headings << heading.toString();
    m_rowCount = int(m_cells.back().key >> 16);
    return true;
}

QVariantList XlsReader::row(int index) const
{
    if (index < 0 || index >= m_rowCount)
        return QVariantList(m_headings.size());
    return cells(quint32(index) + 1, int(m_headings.size()));
}

QVariantList XlsReader::cells(quint32 row, int columns) const
{
    QVariantList values(columns);
    auto cell = std::lower_bound(m_cells.cbegin(), m_cells.cend(), row << 16,
                                 [](const Cell &c, quint32 key) { return c.key < key; });
    for (; cell != m_cells.cend() && (cell->key >> 16) == row; ++cell) {
        const int column = int(cell->key & 0xFFFF);
        if (column < columns)
            values[column] = cell->value;
    }
    return values;
}
