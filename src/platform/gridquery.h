#pragma once
// The SQL of a data grid: a window's own SELECT with its bound values, wrapped so that
// the same rows can be sorted, totalled and read again. Sorting re-runs the statement with
// an ORDER BY instead of sorting fetched rows, so it always covers every row.

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class GridQuery {
public:
    struct SortKey {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    GridQuery() = default;
    // `statement` is one SELECT; a trailing semicolon is dropped.
    GridQuery(const QString &statement, const QVariantList &values);

    bool isNull() const { return m_statement.isEmpty(); }
    QList<SortKey> sort() const { return m_sort; }
    void setSort(const QList<SortKey> &keys) { m_sort = keys; }

    // Every row of the statement in the grid's order, to be read forwards.
    // Throws SqlError.
    QSqlQuery rows() const;
    // One aggregate over every row: count(*) first, then the sum of each of `sumFields`
    // (0 when there are no rows). Throws SqlError.
    QVariantList totals(const QStringList &sumFields) const;

    static QString quotedName(const QString &name);

private:
    QString m_statement;
    QVariantList m_values;
    QList<SortKey> m_sort;
};
