#include "rowstore.h"

#include "sql.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// A field is a tag byte followed by: nothing (null), 8 bytes (integer, real), or a 4-byte
// length and that many bytes (UTF-8 text, blob).
enum Tag : char { Null, Integer, Real, Text, Blob };

template <typename T>
void put(QByteArray &data, Tag tag, const T &value)
{
    data.append(tag);
    data.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

void putBytes(QByteArray &data, Tag tag, const void *bytes, qint32 length)
{
    const qsizetype at = data.size();
    data.resize(at + 1 + 4 + length);
    char *out = data.data() + at;
    *out = tag;
    std::memcpy(out + 1, &length, 4);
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

sqlite3 *connectionHandle()
{
    const QVariant handle = Sql::connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw SqlError(QStringLiteral("数据库连接不可用"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

using PreparedStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

PreparedStatement prepare(sqlite3 *db, const QString &statement, const QVariantList &values)
{
    sqlite3_stmt *prepared = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK)
        throw SqlError::fromDatabase(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    PreparedStatement owned(prepared, sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        int result = SQLITE_OK;
        if (value.isNull()) {
            result = sqlite3_bind_null(prepared, i + 1);
        } else if (value.typeId() == QMetaType::Double) {
            result = sqlite3_bind_double(prepared, i + 1, value.toDouble());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            result = sqlite3_bind_blob(prepared, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
        } else if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::QString) {
            result = sqlite3_bind_int64(prepared, i + 1, value.toLongLong());
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            result = sqlite3_bind_text(prepared, i + 1, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK)
            throw SqlError::fromDatabase(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }
    return owned;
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
            put(m_data, Integer, value.toLongLong());
            break;
        case QMetaType::Double:
            put(m_data, Real, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            putBytes(m_data, Blob, bytes.constData(), qint32(bytes.size()));
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            putBytes(m_data, Text, utf8.constData(), qint32(utf8.size()));
        }
        }
    }
}

void RowStore::read(const QString &statement, const QVariantList &values)
{
    sqlite3 *db = connectionHandle();
    const PreparedStatement prepared = prepare(db, statement, values);
    sqlite3_stmt *rows = prepared.get();
    const int fields = sqlite3_column_count(rows);
    QSqlRecord record;
    for (int i = 0; i < fields; ++i)
        record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(rows, i))));
    QByteArray data;
    QList<qsizetype> offsets;
    int result;
    while ((result = sqlite3_step(rows)) == SQLITE_ROW) {
        offsets << data.size();
        for (int i = 0; i < fields; ++i) {
            switch (sqlite3_column_type(rows, i)) {
            case SQLITE_INTEGER:
                put(data, Integer, qlonglong(sqlite3_column_int64(rows, i)));
                break;
            case SQLITE_FLOAT:
                put(data, Real, sqlite3_column_double(rows, i));
                break;
            case SQLITE_TEXT:
                putBytes(data, Text, sqlite3_column_text(rows, i), sqlite3_column_bytes(rows, i));
                break;
            case SQLITE_BLOB:
                putBytes(data, Blob, sqlite3_column_blob(rows, i), sqlite3_column_bytes(rows, i));
                break;
            default:
                data.append(Null);
            }
        }
    }
    if (result != SQLITE_DONE)
        throw SqlError::fromDatabase(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    m_record = record;
    m_data = std::move(data);
    m_offsets = std::move(offsets);
}

QVariant RowStore::value(int row, int field) const
{
    if (row < 0 || row >= m_offsets.size() || field < 0 || field >= m_record.count())
        return QVariant();
    const char *at = m_data.constData() + m_offsets.at(row);
    for (int i = 0; i < field; ++i)
        at += fieldSize(at);
    switch (Tag(*at)) {
    case Null:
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

struct RowCursor::Statement {
    sqlite3 *db = nullptr;
    PreparedStatement prepared{nullptr, sqlite3_finalize};
    QStringList fields;
};

RowCursor::RowCursor(const QString &statement, const QVariantList &values)
    : m_statement(std::make_unique<Statement>())
{
    m_statement->db = connectionHandle();
    m_statement->prepared = prepare(m_statement->db, statement, values);
    sqlite3_stmt *rows = m_statement->prepared.get();
    for (int i = 0; i < sqlite3_column_count(rows); ++i)
        m_statement->fields << QString::fromUtf8(sqlite3_column_name(rows, i));
}

RowCursor::~RowCursor() = default;

int RowCursor::fieldIndex(const QString &field) const
{
    return int(m_statement->fields.indexOf(field));
}

bool RowCursor::next()
{
    if (!m_statement->prepared)
        return false;
    const int result = sqlite3_step(m_statement->prepared.get());
    if (result == SQLITE_ROW)
        return true;
    // Done: finalised at once, so that the statement holds nothing on the connection.
    m_statement->prepared.reset();
    if (result != SQLITE_DONE)
        throw SqlError::fromDatabase(result, QString::fromUtf8(sqlite3_errmsg(m_statement->db)));
    return false;
}

QVariant RowCursor::value(int field) const
{
    sqlite3_stmt *rows = m_statement->prepared.get();
    if (!rows || field < 0 || field >= m_statement->fields.size())
        return QVariant();
    switch (sqlite3_column_type(rows, field)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(rows, field));
    case SQLITE_FLOAT:
        return sqlite3_column_double(rows, field);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, field)),
                                 sqlite3_column_bytes(rows, field));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(rows, field)),
                          sqlite3_column_bytes(rows, field));
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

qint64 RowCursor::integer(int field) const
{
    sqlite3_stmt *rows = m_statement->prepared.get();
    return rows ? sqlite3_column_int64(rows, field) : 0;
}
