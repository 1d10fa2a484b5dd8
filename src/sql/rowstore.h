#pragma once
// The rows of a statement kept compactly in memory: every field of every row packed into
// one buffer (a type tag and the value's bytes, texts in UTF-8), with one offset per row.
// A list of a few hundred thousand records then takes tens of megabytes instead of a
// QVariant and a string allocation per field. The rows are read by the engine's own
// library (Dialect::readRows), at a fraction of the time QSqlQuery takes to convert every
// field.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

// Packs rows field by field, as an engine reads them.
class RowBuilder {
public:
    void setFields(const QStringList &names) { m_fields = names; }
    void beginRow() { m_offsets << m_data.size(); }
    void addNull();
    void addInteger(qint64 value);
    void addReal(double value);
    void addText(const char *utf8, qint32 size);
    void addBlob(const void *bytes, qint32 size);

private:
    friend class RowStore;
    QStringList m_fields;
    QByteArray m_data;
    QList<qsizetype> m_offsets;
};

class RowStore {
public:
    // Empties the store.
    void reset() { *this = RowStore(); }
    // Replaces the rows by every row of `statement`, values bound to its "?" in order, on
    // the program's connection. Throws SqlError; the store is then unchanged.
    void read(const QString &statement, const QVariantList &values = {});

    int rowCount() const { return int(m_offsets.size()); }
    // The position of `field` among the fields, -1 when there is none.
    int fieldIndex(const QString &field) const { return int(m_fields.indexOf(field)); }
    // The value as read: whole numbers as qlonglong, other numbers as double, texts and
    // dates as QString (dates yyyy-MM-dd), a null as a null QString.
    QVariant value(int row, int field) const;

private:
    QStringList m_fields;
    QByteArray m_data;
    QList<qsizetype> m_offsets;
};

// The rows of one statement as an engine hands them out, one at a time.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fields() const = 0;
    // Moves to the next row; false after the last one. Throws SqlError.
    virtual bool next() = 0;
    // A field of the current row as RowStore reads it.
    virtual QVariant value(int field) const = 0;
    virtual qint64 integer(int field) const = 0;
};

// The rows of one statement read forwards on the program's connection, one at a time,
// without holding them: for reading every row of a long list (an export, a search) at the
// speed of the database. A server's rows come on a reading connection of their own, so that
// the statements run meanwhile (a grid reading its page) do not disturb them; they see what
// is committed.
class RowCursor {
public:
    // Runs `statement` with `values` bound to its "?" in order. Throws SqlError.
    RowCursor(const QString &statement, const QVariantList &values = {});
    ~RowCursor();

    // The position of `field` among the fields, -1 when there is none.
    int fieldIndex(const QString &field) const;
    // Moves to the next row; false after the last one, when the statement is done with.
    // Throws SqlError.
    bool next();
    // A field of the current row as RowStore reads it (a null reads as a null text).
    QVariant value(int field) const;
    // A whole-number field of the current row.
    qint64 integer(int field) const;

private:
    std::unique_ptr<RowSource> m_source;
    QStringList m_fields;
    bool m_done = false;
};
