/*
 * Reads one worksheet of an Excel 97-2003 (BIFF8) file into a list of cells sorted by a
 * row-and-column key. workbookStream pulls the Workbook stream out of the compound file with
 * libgsf. readGlobals gathers the workbook-wide records (date mode, number formats, XF formats,
 * shared strings, sheet offsets) into a Workbook. SheetReader walks the chosen sheet's substream
 * and turns each cell record into a QVariant. XlsReader::open then takes the first row as headings
 * and serves later rows by binary search on the keys; each call to open replaces what an earlier
 * one read.
 */
#include "xlsreader.h"

#include "biffrecords.h"
#include "xlsnumberformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr quint16 biff8 = 0x0600;
constexpr quint16 globalsSubstream = 0x0005;
constexpr quint16 worksheetSubstream = 0x0010;
// Columns A to IV; a cell claiming a column beyond them is damage, and ignored.
constexpr quint16 columnLimit = 256;
// No sensible workbook stream comes near this; a larger claim is a damaged file.
constexpr gsf_off_t streamLimit = gsf_off_t(1) << 30;
// Doubles hold every whole number up to 2^53 exactly; those are written out in full, so
// that a 15-digit serial code stays a row of digits.
constexpr double exactWholeLimit = 9007199254740992.0;
// An RK record: header, row, column, XF and value; a guide to how many cells a stream holds.
constexpr qsizetype smallestCellRecord = 14;

// Drops the GObject reference, so every libgsf object is released on each return path.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

// The "Workbook" stream of the compound file at `path`; false when there is none.
bool workbookStream(const QString &path, QByteArray *bytes)
{
    // The static initialiser runs gsf_init once, on the first call.
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    GError *error = nullptr;
    GsfPtr<GsfInput> file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    // Error details are discarded; a null result alone signals failure.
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
        // The stream name is matched without regard to case.
        if (name && qstricmp(name, "Workbook") == 0)
            stream.reset(gsf_infile_child_by_index(container.get(), i));
    }
    if (!stream)
        return false;
    const gsf_off_t size = gsf_input_size(stream.get());
    // An empty stream, or one over streamLimit, is refused before any buffer is allocated.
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

    // An XF index past the XF records reads as a plain number. A format index without its own
    // FORMAT record falls back to the built-in list.
    XlsNumberFormat::Kind kindOfXf(quint16 xf) const
    {
        if (xf >= xfFormats.size())
            return XlsNumberFormat::Kind::Number;
        const quint16 format = xfFormats.at(xf);
        return formats.value(format, XlsNumberFormat::ofBuiltIn(format));
    }
};

bool isBof(const Biff::Record &record, quint16 substream)
{
    Biff::DataReader data(record.data);
    quint16 version = 0;
    quint16 type = 0;
    // Both the BIFF version and the substream type must match, so older BIFF versions are refused.
    return record.type == Biff::Bof && data.u16(&version) && data.u16(&type) && version == biff8
           && type == substream;
}

void readSharedStrings(const QList<QByteArrayView> &segments, QStringList *strings)
{
    Biff::DataReader data(segments);
    quint32 total = 0;
    quint32 unique = 0;
    if (!data.u32(&total) || !data.u32(&unique))
        return;
    QString text;
    // Stops at the declared number of unique strings or when the data runs out, continuation
    // records included, whichever comes first. LabelSst indexes beyond the strings read are
    // ignored later.
    while (quint32(strings->size()) < unique && data.richString(&text))
        strings->append(text);
}

void readGlobal(const Biff::Record &record, Biff::RecordCursor &cursor, Workbook *book)
{
    Biff::DataReader data(record.data);
    switch (record.type) {
    case Biff::DateMode: {
        quint16 mode = 0;
        book->from1904 = data.u16(&mode) && mode == 1;
        break;
    }
    case Biff::Format: {
        quint16 index = 0;
        QString code;
        if (data.u16(&index) && data.unicodeString(&code))
            book->formats.insert(index, XlsNumberFormat::ofCode(code));
        break;
    }
    case Biff::Xf: {
        quint16 font = 0;
        quint16 format = 0;
        // A damaged XF still takes its place, so that the later ones keep their indexes.
        book->xfFormats << ((data.u16(&font) && data.u16(&format)) ? format : 0);
        break;
    }
    case Biff::BoundSheet: {
        quint32 offset = 0;
        quint8 visibility = 0;
        quint8 type = 0;
        QString name;
        if (data.u32(&offset) && data.u8(&visibility) && data.u8(&type)
            && data.unicodeString(&name, true) && type == 0)
            book->worksheets.append({name, offset});
        break;
    }
    case Biff::Sst:
        // The shared string table can spill into CONTINUE records, which withContinues joins to
        // it.
        readSharedStrings(cursor.withContinues(record), &book->strings);
        break;
    default:
        break;
    }
}

// False when the stream does not start as a BIFF8 workbook.
bool readGlobals(QByteArrayView stream, Workbook *book)
{
    Biff::RecordCursor cursor(stream, 0);
    Biff::Record record;
    if (!cursor.next(&record) || !isBof(record, globalsSubstream))
        return false;
    // Reading stops at the globals' EOF; worksheet substreams are reached later through their
    // offsets.
    while (cursor.next(&record) && record.type != Biff::Eof) {
        if (record.type == Biff::FilePass) {
            book->encrypted = true;  // everything after it is encrypted
            return true;
        }
        readGlobal(record, cursor, book);
    }
    return true;
}

QString numberText(double value)
{
    // Negative zero also compares equal here, so it prints as 0.
    if (value == 0.0)
        return QStringLiteral("0");
    // Whole numbers below 2^53 print in full, so 123456789012345 stays that rather than an
    // exponent form. Other values take the shortest form that reads back the same, such as 0.1.
    if (std::trunc(value) == value && std::fabs(value) < exactWholeLimit)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double rkNumber(quint32 rk)
{
    double value = 0;
    // Bit 1 marks a 30-bit signed integer; otherwise the top 30 bits are the high bits of a double
    // whose low 32 bits are zero. Bit 0 divides by 100: RK 503 has both bits set, 503 >> 2 = 125,
    // giving 1.25.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof bits);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Puts the row in the high half and the column in the low half. Row 3, column 2 gives 0x30002, so
// keys sort row by row.
quint32 cellKey(quint16 row, quint16 column) { return (quint32(row) << 16) | column; }

// Collects the cells of one worksheet substream.
class SheetReader {
public:
    explicit SheetReader(const Workbook &book) : m_book(book) {}

    // False when no worksheet starts at `offset`.
    bool read(QByteArrayView stream, quint32 offset);
    // The cells sorted by position, the last one written at a position winning.
    std::vector<XlsReader::Cell> takeCells();

private:
    void readCell(const Biff::Record &record, Biff::RecordCursor &cursor);
    void readMulRk(Biff::DataReader &data, quint16 row, quint16 firstColumn, qsizetype size);
    void readFormula(Biff::DataReader &data, quint16 row, quint16 column, quint16 xf);
    void put(quint16 row, quint16 column, const QVariant &value);
    QVariant number(double value, quint16 xf) const;

    const Workbook &m_book;
    std::vector<XlsReader::Cell> m_cells;
    // A formula whose text result follows in a STRING record.
    bool m_stringPending = false;
    quint16 m_stringRow = 0;
    quint16 m_stringColumn = 0;
};

bool SheetReader::read(QByteArrayView stream, quint32 offset)
{
    // A capacity guess: the whole stream's size divided by the size of an RK record.
    m_cells.reserve(size_t(stream.size() / smallestCellRecord));
    Biff::RecordCursor cursor(stream, qsizetype(offset));
    Biff::Record record;
    if (!cursor.next(&record) || !isBof(record, worksheetSubstream))
        return false;
    int nested = 0;  // embedded charts bring substreams of their own
    while (cursor.next(&record)) {
        // Records inside nested substreams are skipped; only the EOF that matches the worksheet's
        // own BOF ends reading.
        if (record.type == Biff::Bof) {
            ++nested;
        } else if (record.type == Biff::Eof) {
            if (nested == 0)
                break;
            --nested;
        } else if (nested == 0) {
            readCell(record, cursor);
        }
    }
    return true;
}

void SheetReader::readCell(const Biff::Record &record, Biff::RecordCursor &cursor)
{
    // STRING carries no row or column, so it is handled before those are parsed. It goes to the
    // formula cell recorded by readFormula and clears the pending mark either way.
    if (record.type == Biff::String) {
        Biff::DataReader data(cursor.withContinues(record));
        QString text;
        if (m_stringPending && data.unicodeString(&text))
            put(m_stringRow, m_stringColumn, text);
        m_stringPending = false;
        return;
    }
    Biff::DataReader data(record.data);
    quint16 row = 0;
    quint16 column = 0;
    quint16 xf = 0;
    if (!data.u16(&row) || !data.u16(&column))
        return;
    // MULRK has no single XF after its first column; readMulRk reads one XF per cell.
    if (record.type == Biff::MulRk) {
        readMulRk(data, row, column, record.data.size());
        return;
    }
    if (!data.u16(&xf))
        return;
    switch (record.type) {
    case Biff::LabelSst: {
        quint32 index = 0;
        if (data.u32(&index) && index < quint32(m_book.strings.size()))
            put(row, column, m_book.strings.at(qsizetype(index)));
        break;
    }
    case Biff::Label:
    case Biff::RString: {
        QString text;
        if (data.unicodeString(&text))
            put(row, column, text);
        break;
    }
    case Biff::Number: {
        double value = 0;
        if (data.f64(&value))
            put(row, column, number(value, xf));
        break;
    }
    case Biff::Rk: {
        quint32 rk = 0;
        if (data.u32(&rk))
            put(row, column, number(rkNumber(rk), xf));
        break;
    }
    case Biff::BoolErr: {
        quint8 value = 0;
        quint8 isError = 0;
        // Error values are dropped; truth values become the texts TRUE and FALSE.
        if (data.u8(&value) && data.u8(&isError) && !isError)
            put(row, column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    }
    case Biff::Formula:
        readFormula(data, row, column, xf);
        break;
    default:
        break;
    }
}

// MULRK: (XF, RK) pairs for consecutive columns, the last column number at the end.
void SheetReader::readMulRk(Biff::DataReader &data, quint16 row, quint16 firstColumn, qsizetype size)
{
    // Row, first column and the trailing last column take 6 bytes, and each pair takes 6 more, so
    // a 24-byte record holds 3 cells.
    const qsizetype count = (size - 6) / 6;
    for (qsizetype i = 0; i < count && firstColumn + i < columnLimit; ++i) {
        quint16 xf = 0;
        quint32 rk = 0;
        if (!data.u16(&xf) || !data.u32(&rk))
            return;
        put(row, quint16(firstColumn + i), number(rkNumber(rk), xf));
    }
}

// A formula's last result: a number, or (marked by 0xFFFF in its top bytes) a text that
// follows in a STRING record, a truth value, an error or an empty text.
void SheetReader::readFormula(Biff::DataReader &data, quint16 row, quint16 column, quint16 xf)
{
    quint32 low = 0;
    quint32 high = 0;
    if (!data.u32(&low) || !data.u32(&high))
        return;
    if ((high >> 16) != 0xFFFF) {
        // Otherwise the 8 bytes are the result's double itself.
        const quint64 bits = quint64(low) | (quint64(high) << 32);
        double value = 0;
        std::memcpy(&value, &bits, sizeof bits);
        put(row, column, number(value, xf));
        return;
    }
    // Type 0 defers to the next STRING record, and type 1 is a truth value held in the third byte.
    // Errors and empty results store nothing.
    switch (low & 0xFF) {
    case 0:
        m_stringPending = true;
        m_stringRow = row;
        m_stringColumn = column;
        break;
    case 1:
        put(row, column, ((low >> 16) & 0xFF) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    default:
        break;
    }
}

void SheetReader::put(quint16 row, quint16 column, const QVariant &value)
{
    // Empty texts are not stored, so an empty cell and an empty text read alike, as an invalid
    // QVariant.
    const bool empty = value.metaType().id() == QMetaType::QString && value.toString().isEmpty();
    if (!empty && column < columnLimit)
        m_cells.push_back({cellKey(row, column), value});
}

QVariant SheetReader::number(double value, quint16 xf) const
{
    const QVariant dated = XlsNumberFormat::value(value, m_book.kindOfXf(xf), m_book.from1904);
    // When XlsNumberFormat yields no value for the XF's kind, the number is kept as text.
    return dated.isValid() ? dated : QVariant(numberText(value));
}

std::vector<XlsReader::Cell> SheetReader::takeCells()
{
    const auto byKey = [](const XlsReader::Cell &a, const XlsReader::Cell &b) { return a.key < b.key; };
    // Excel and Calc write the cells row by row, so sorting is seldom needed.
    if (!std::is_sorted(m_cells.cbegin(), m_cells.cend(), byKey))
        std::stable_sort(m_cells.begin(), m_cells.end(), byKey);
    // The stable sort keeps write order among equal keys, so replacing the previous entry leaves
    // the last value written.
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

} // namespace

bool XlsReader::open(const QString &path, const QString &sheet, QString *error)
{
    // State is cleared first, so a failed open leaves no rows or headings.
    m_cells.clear();
    m_headings.clear();
    m_rowCount = 0;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QByteArray stream;
    Workbook book;
    if (!workbookStream(path, &stream) || !readGlobals(stream, &book)) {
        *error = notWorkbook(path);
        return false;
    }
    if (book.encrypted) {
        *error = QStringLiteral("工作簿“%1”设有密码，无法读取。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Sheet names are matched without regard to case, and the first match wins.
    const auto found = std::find_if(book.worksheets.cbegin(), book.worksheets.cend(), [&](const auto &worksheet) {
        return worksheet.first.compare(sheet, Qt::CaseInsensitive) == 0;
    });
    if (found == book.worksheets.cend()) {
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheet);
        return false;
    }
    SheetReader reader(book);
    if (!reader.read(stream, found->second)) {
        *error = notWorkbook(path);
        return false;
    }
    m_cells = reader.takeCells();

    int columns = 0;
    // The cells are sorted, so the last cell of row 0 sets the column count, and gaps in the
    // heading row give empty headings. When row 0 has no cells the loop never runs and the sheet
    // is refused.
    for (auto cell = m_cells.cbegin(); cell != m_cells.cend() && (cell->key >> 16) == 0; ++cell)
        columns = int(cell->key & 0xFFFF) + 1;
    if (columns == 0) {
        m_cells.clear();
        *error = QStringLiteral("工作表“%1”没有标题行（第一行应为列名）。").arg(sheet);
        return false;
    }
    for (const QVariant &heading : cells(0, columns))
        m_headings << heading.toString();
    // With row 0 as headings, the last key's row is both the last data row and the row count. A
    // last cell in row 5 gives rows 0 to 4, read from sheet rows 1 to 5.
    m_rowCount = int(m_cells.back().key >> 16);
    return true;
}

QVariantList XlsReader::row(int index) const
{
    // An index out of range yields one invalid value per heading rather than an empty list.
    if (index < 0 || index >= m_rowCount)
        return QVariantList(m_headings.size());
    return cells(quint32(index) + 1, int(m_headings.size()));
}

QVariantList XlsReader::cells(quint32 row, int columns) const
{
    QVariantList values(columns);
    // Finds the row's first cell by binary search for the key row << 16.
    auto cell = std::lower_bound(m_cells.cbegin(), m_cells.cend(), row << 16,
                                 [](const Cell &c, quint32 key) { return c.key < key; });
    for (; cell != m_cells.cend() && (cell->key >> 16) == row; ++cell) {
        const int column = int(cell->key & 0xFFFF);
        // Cells to the right of the last heading are dropped.
        if (column < columns)
            values[column] = cell->value;
    }
    return values;
}
