#pragma once
// The rows of a statement kept compactly in memory: every field of every row packed into
// one buffer (a type tag and the value's bytes, texts in UTF-8), with one offset per row.
// A list of a few hundred thousand records then takes tens of megabytes instead of a
// QVariant and a string allocation per field.

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QVariant>

class QSqlQuery;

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
