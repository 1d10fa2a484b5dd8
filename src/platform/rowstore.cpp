/*
 * Keeps query rows compactly in one buffer. reset fixes the field list and empties the buffer.
 * append packs each field of the query's current row after the previous ones and records where the
 * row began. value jumps to the row's offset and skips the earlier fields by their tagged sizes.
 * Numbers are stored raw in host byte order, so the buffer only has meaning inside this process.
 */
#include "rowstore.h"

#include <QSqlQuery>

#include <cstring>

namespace {

// A field is a tag byte followed by: nothing (null), 8 bytes (integer, real), or a 4-byte
// length in UTF-16 units and the UTF-16 text.
enum Tag : char { Null, Integer, Real, Text };

// Appends the value's raw bytes in host order; it is used for the 8-byte qlonglong and double
// fields.
template <typename T>
void put(QByteArray &data, const T &value)
{
    data.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// Copies the value out with memcpy, since a field can start at any byte and need not be aligned
// for T.
template <typename T>
T take(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

void putText(QByteArray &data, const QString &text)
{
    const qint32 length = qint32(text.size());
    const qsizetype at = data.size();
    // Grows the buffer once for the tag, the length and the text: "ab" takes 1 + 4 + 4 = 9 bytes.
    data.resize(at + 1 + 4 + 2 * qsizetype(length));
    char *out = data.data() + at;
    *out = Text;
    std::memcpy(out + 1, &length, 4);
    std::memcpy(out + 1 + 4, text.constData(), 2 * size_t(length));
}

// Gives the size of the field starting at at, tag included, so that value can step over the
// earlier fields of a row.
qsizetype fieldSize(const char *at)
{
    switch (Tag(*at)) {
    case Null:
        return 1;
    case Integer:
    case Real:
        return 1 + 8;
    case Text:
        return 1 + 4 + 2 * qsizetype(take<qint32>(at + 1));
    }
    return 1;
}

} // namespace

void RowStore::reset(const QSqlRecord &record)
{
    m_record = record;
    m_data.clear();
    m_offsets.clear();
}

void RowStore::append(const QSqlQuery &query)
{
    // The offset is taken before any field is written, so it points at the row's first tag.
    m_offsets << m_data.size();
    for (int i = 0; i < m_record.count(); ++i) {
        const QVariant value = query.value(i);
        if (value.isNull()) {
            m_data.append(Null);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            m_data.append(Integer);
            put(m_data, value.toLongLong());
            break;
        case QMetaType::Double:
            m_data.append(Real);
            put(m_data, value.toDouble());
            break;
        case QMetaType::QString:
            // Reads the QString in place rather than converting it through toString.
            putText(m_data, *static_cast<const QString *>(value.constData()));
            break;
        // Any other type is kept as its text form and reads back as a QString.
        default:
            putText(m_data, value.toString());
        }
    }
}

QVariant RowStore::value(int row, int field) const
{
    if (row < 0 || row >= m_offsets.size() || field < 0 || field >= m_record.count())
        return QVariant();
    const char *at = m_data.constData() + m_offsets.at(row);
    // Skipping costs one step per earlier field: field 3 steps over fields 0, 1 and 2.
    for (int i = 0; i < field; ++i)
        at += fieldSize(at);
    switch (Tag(*at)) {
    case Null:
        // As the SQLite driver reads a null, whatever the column's type.
        return QVariant(QMetaType::fromType<QString>());
    case Integer:
        return take<qlonglong>(at + 1);
    case Real:
        return take<double>(at + 1);
    case Text:
        return QString(reinterpret_cast<const QChar *>(at + 1 + 4), take<qint32>(at + 1));
    }
    return QVariant();
}
