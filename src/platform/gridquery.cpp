/*
 * Wraps a grid's SELECT as a subquery, so the same bound values serve the plain read, the sorted
 * read and the footer's aggregate. The sort keys set by the grid are the only state that changes
 * between calls.
 */
#include "gridquery.h"

#include "sql.h"


GridQuery::GridQuery(const QString &statement, const QVariantList &values)
    : m_statement(statement.trimmed()), m_values(values)
{
    // A semicolon would end the statement inside the parentheses it is wrapped in; "select 1;; "
    // becomes "select 1".
    while (m_statement.endsWith(QLatin1Char(';')))
        m_statement = m_statement.chopped(1).trimmed();
}

QSqlQuery GridQuery::rows() const
{
    if (m_sort.isEmpty())
        return Sql::exec(m_statement, m_values);
    QStringList terms;
    for (const SortKey &key : m_sort) {
        terms << quotedName(key.field)
                     + (key.order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC"));
    }
    return Sql::exec(QStringLiteral("SELECT * FROM (%1) ORDER BY %2")
                         .arg(m_statement, terms.join(QStringLiteral(", "))),
                     m_values);
}

QVariantList GridQuery::totals(const QStringList &sumFields) const
{
    QStringList terms{QStringLiteral("count(*)")};
    // SQLite's total() yields 0.0 over no rows, where sum() would yield NULL.
    for (const QString &field : sumFields)
        terms << QStringLiteral("total(%1)").arg(quotedName(field));
    QSqlQuery query = Sql::exec(
        QStringLiteral("SELECT %1 FROM (%2)").arg(terms.join(QStringLiteral(", ")), m_statement),
        m_values);
    QVariantList values;
    if (query.next()) {
        for (int i = 0; i < terms.size(); ++i)
            values << query.value(i);
    }
    return values;
}

QString GridQuery::quotedName(const QString &name)
{
    QString quoted = name;
    // Doubling inner quotes keeps any field name one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
