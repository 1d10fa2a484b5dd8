#pragma once
// The rows of a statement kept compactly in memory: every field of every row packed into
// one buffer (a type tag and the value's bytes, texts in UTF-8), with one offset per row.
// A list of a few hundred thousand records then takes tens of megabytes instead of a
// QVariant and a string allocation per field.

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QVariant>

#include <memory>

class QSqlQuery;
struct sqlite3_stmt;

class RowStore {
public:
    // Empties the store for rows with the fields of `record`.
    void reset(const QSqlRecord &record = QSqlRecord());
    // Appends the row `query` is positioned on.
    void append(const QSqlQuery &query);
    // Replaces the rows by every row of `statement`, values bound to its "?" in order,
    // read straight from SQLite on the program's connection: a whole list loads in a
    // fraction of the time QSqlQuery takes to convert every field. Throws SqlError; the
    // store is then unchanged.
    void read(const QString &statement, const QVariantList &values = {});

    int rowCount() const { return int(m_offsets.size()); }
    // The position of `field` among the fields, -1 when there is none.
    int fieldIndex(const QString &field) const { return m_record.indexOf(field); }
    // The value as the SQLite driver reads it (a null reads as a null text).
    QVariant value(int row, int field) const;

private:
    QSqlRecord m_record;
    QByteArray m_data;
    QList<qsizetype> m_offsets;
};

// The rows of one statement read forwards straight from SQLite on the program's
// connection, one at a time, without holding them: for reading every row of a long list
// (an export, a search) at the speed of the database.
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
    struct Statement;
    std::unique_ptr<Statement> m_statement;
};
