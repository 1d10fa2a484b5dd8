#pragma once
// The SQL of a data grid: a window's own SELECT with its bound values, wrapped so that
// the same rows can be sorted, read a page at a time, totalled, searched and read again.
// Sorting re-runs the statement with an ORDER BY instead of sorting fetched rows, so it
// always covers every row; every read wraps the statement the same way, so pages, searches
// and exports see the rows in one order.

#include "rowstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

struct GridColumn;

class GridQuery {
public:
    struct SortKey {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    // How many rows findRow looks at between two reports of its progress.
    static constexpr int StepRows = 4096;

    GridQuery() = default;
    // `statement` is one SELECT; a trailing semicolon is dropped.
    GridQuery(const QString &statement, const QVariantList &values);

    bool isNull() const { return m_statement.isEmpty(); }
    QList<SortKey> sort() const { return m_sort; }
    void setSort(const QList<SortKey> &keys) { m_sort = keys; }

    // Every row of the statement in the grid's order, to be read forwards.
    // Throws SqlError.
    std::unique_ptr<RowCursor> rows() const;
    // Up to `count` rows from row `first` on, in the grid's order; the statement is done
    // with when this returns. Throws SqlError.
    RowStore page(int first, int count) const;
    // One aggregate over every row: count(*) first, then the sum of each of `sumFields`
    // (0 when there are no rows). Throws SqlError.
    QVariantList totals(const QStringList &sumFields) const;

    // The first row after `after` (or, `backwards`, the last one before it) for which
    // `condition` holds: an SQL expression over the statement's fields with its own values
    // bound to its "?". -1 when there is none, or when `progress` (told the rows looked
    // at so far, every StepRows rows) returns false. A sorted list's rows are looked at
    // twice at most: in the database's order, then in the grid's. Throws SqlError.
    int findRow(const QString &condition, const QVariantList &conditionValues, int after,
                bool backwards, const std::function<bool(qint64)> &progress = {}) const;

    // An SQL expression giving the text a grid shows for `column`'s field, as far as SQL
    // can write it: numbers with up to 15 significant digits, dates in the program's
    // format. Yes/no columns are left to the caller. When `sought` has a character that
    // neither a shown nor a stored number or date holds, a NULL text: the search finds
    // nothing there either way, and no text need be made for every row.
    static QString shownText(const GridColumn &column, const QString &sought = QString());
    static QString quotedName(const QString &name);

private:
    QString ordered() const;

    // `statement` without an order by at its end.
    static QString withoutTrailingOrder(const QString &statement);

    QString m_statement;
    QString m_unordered;  // m_statement without its own order, for a chosen sort
    QVariantList m_values;
    QList<SortKey> m_sort;
};
