/*
 * Rows are stored as tagged fields packed end to end in one byte array, with a start offset per
 * row. RowBuilder appends the fields, and RowStore::read has the dialect fill a builder, then
 * takes its field names, bytes and offsets. RowStore::value walks from a row's offset past the
 * earlier fields before decoding one. RowCursor instead streams rows from a source the dialect
 * opens, and drops that source once it runs out.
 */
#include "rowstore.h"

#include "dialect.h"
#include "sql.h"

#include <cstring>

namespace {

// A field is a tag byte followed by: nothing (null), 8 bytes (integer, real), or a 4-byte
// length and that many bytes (UTF-8 text, blob).
enum Tag : char { Null, Integer, Real, Text, Blob };

// Copies the value's raw bytes in host byte order; for qint64 and double that is the 8 bytes
// fieldSize expects.
template <typename T>
void put(QByteArray &data, Tag tag, const T &value)
{
    data.append(tag);
    data.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

void putBytes(QByteArray &data, Tag tag, const void *bytes, qint32 length)
{
    const qsizetype at = data.size();
    // Grows once by tag, length and payload: a 3-byte text adds 8 bytes.
    data.resize(at + 1 + 4 + length);
    char *out = data.data() + at;
    *out = tag;
    std::memcpy(out + 1, &length, 4);
    // An empty text or blob keeps only its 5-byte header.
    if (length > 0)
        std::memcpy(out + 1 + 4, bytes, size_t(length));
}

template <typename T>
T take(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Gives the bytes a field spans from its tag, e.g. a 5-byte text spans 1 + 4 + 5 = 10.
qsizetype fieldSize(const char *at)
{
    switch (Tag(*at)) {
    case Null:
        return 1;
    case Integer:
    case Real:
        return 1 + 8;
    case Text:
    case Blob:
        return 1 + 4 + take<qint32>(at + 1);
    }
    return 1;
}

} // namespace

void RowBuilder::addNull() { m_data.append(Null); }
void RowBuilder::addInteger(qint64 value) { put(m_data, Integer, value); }
void RowBuilder::addReal(double value) { put(m_data, Real, value); }
void RowBuilder::addText(const char *utf8, qint32 size) { putBytes(m_data, Text, utf8, size); }
void RowBuilder::addBlob(const void *bytes, qint32 size) { putBytes(m_data, Blob, bytes, size); }

void RowStore::read(const QString &statement, const QVariantList &values)
{
    RowBuilder rows;
    Sql::dialect().readRows(statement, values, rows);
    // Replaces every earlier result with the builder's.
    m_fields = std::move(rows.m_fields);
    m_data = std::move(rows.m_data);
    m_offsets = std::move(rows.m_offsets);
}

QVariant RowStore::value(int row, int field) const
{
    if (row < 0 || row >= m_offsets.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    const char *at = m_data.constData() + m_offsets.at(row);
    // Fields vary in length, so reaching field n means stepping over the n fields before it.
    for (int i = 0; i < field; ++i)
        at += fieldSize(at);
    switch (Tag(*at)) {
    case Null:
        // A null field gives a null QVariant typed as QString, unlike the untyped QVariant for an
        // index out of range.
        return QVariant(QMetaType::fromType<QString>());
    case Integer:
        return take<qlonglong>(at + 1);
    case Real:
        return take<double>(at + 1);
    case Text:
        return QString::fromUtf8(at + 1 + 4, take<qint32>(at + 1));
    case Blob:
        return QByteArray(at + 1 + 4, take<qint32>(at + 1));
    }
    return QVariant();
}

RowCursor::RowCursor(const QString &statement, const QVariantList &values)
    : m_source(Sql::dialect().openRows(statement, values)), m_fields(m_source->fields())
{
}

RowCursor::~RowCursor() = default;

int RowCursor::fieldIndex(const QString &field) const { return int(m_fields.indexOf(field)); }

bool RowCursor::next()
{
    // After the end m_source is reset, so this keeps later calls off it.
    if (m_done)
        return false;
    if (m_source->next())
        return true;
    // Done: let go at once, so that the statement holds nothing on the connection.
    m_done = true;
    m_source.reset();
    return false;
}

QVariant RowCursor::value(int field) const
{
    if (m_done || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_source->value(field);
}

// Gives 0 once the rows are done.
qint64 RowCursor::integer(int field) const { return m_done ? 0 : m_source->integer(field); }
