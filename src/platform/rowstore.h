#pragma once
// The rows of a statement kept compactly in memory: every field of every row packed into
// one buffer (a type tag and the value's bytes), with one offset per row. A list of a few
// hundred thousand records then takes tens of megabytes instead of a QVariant and a string
// allocation per field.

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

    int rowCount() const { return int(m_offsets.size()); }
    const QSqlRecord &record() const { return m_record; }
    // The position of `field` among the fields, -1 when there is none.
    int fieldIndex(const QString &field) const { return m_record.indexOf(field); }
    // The value as read from the database.
    QVariant value(int row, int field) const;

private:
    QSqlRecord m_record;
    QByteArray m_data;
    QList<qsizetype> m_offsets;
};
