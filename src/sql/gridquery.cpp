#include "gridquery.h"

#include "base/dateformat.h"
#include "dialect.h"
#include "gridcolumn.h"
#include "sql.h"

#include <QLocale>
#include <QRegularExpression>

GridQuery::GridQuery(const QString &statement, const QVariantList &values)
    : m_statement(statement.trimmed()), m_values(values)
{
    while (m_statement.endsWith(QLatin1Char(';')))
        m_statement = m_statement.chopped(1).trimmed();
    m_unordered = withoutTrailingOrder(m_statement);
}

QString GridQuery::withoutTrailingOrder(const QString &statement)
{
    // Only an order by plain names at the very end: one inside a subquery, a string or an
    // expression is the statement's own business.
    static const QRegularExpression trailingOrder(QStringLiteral("\\s+order\\s+by\\s+[^()'\"]+$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString unordered = statement;
    unordered.remove(trailingOrder);
    return unordered;
}

QString GridQuery::ordered() const
{
    if (m_sort.isEmpty())
        return QStringLiteral("SELECT * FROM (%1) AS listed").arg(m_statement);
    QStringList terms;
    for (const SortKey &key : m_sort) {
        terms << quotedName(key.field)
                     + (key.order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC"));
    }
    // The statement's own order gives way to the chosen one: kept inside, it would make the
    // server sort every row before the first page instead of reading the sort column's index.
    return QStringLiteral("SELECT * FROM (%1) AS listed ORDER BY %2").arg(m_unordered, terms.join(QStringLiteral(", ")));
}

std::unique_ptr<RowCursor> GridQuery::rows() const
{
    return std::make_unique<RowCursor>(ordered(), m_values);
}

RowStore GridQuery::page(int first, int count) const
{
    RowStore rows;
    rows.read(ordered() + QStringLiteral(" LIMIT ? OFFSET ?"), m_values + QVariantList{count, first});
    return rows;
}

QVariantList GridQuery::totals(const QStringList &sumFields) const
{
    QStringList terms{QStringLiteral("count(*)")};
    for (const QString &field : sumFields)
        terms << QStringLiteral("coalesce(sum(%1), 0)").arg(quotedName(field));
    // Without the statement's own order: a server sorts a subquery's rows even when only
    // their count and sums are asked for (SQLite leaves the order out by itself).
    QSqlQuery query = Sql::exec(
        QStringLiteral("SELECT %1 FROM (%2) AS listed").arg(terms.join(QStringLiteral(", ")), m_unordered),
        m_values);
    QVariantList values;
    if (query.next()) {
        for (int i = 0; i < terms.size(); ++i)
            values << query.value(i);
    }
    return values;
}

int GridQuery::findRow(const QString &condition, const QVariantList &conditionValues, int after,
                       bool backwards, const std::function<bool(qint64)> &progress) const
{
    if (backwards && after <= 0)
        return -1;
    // Each pass reads the rows as a stream that tells for each row whether it matches, so
    // that the progress is reported, and the search can be stopped, every StepRows rows.
    qint64 looked = 0;
    const auto scan = [&](const QString &statement, const QVariantList &values, bool untilLast) {
        RowCursor rows(statement, values);
        int found = -1;
        for (int row = 0; rows.next(); ++row) {
            if (rows.integer(0) != 0) {
                found = row;
                if (!untilLast)
                    break;
            }
            if (++looked % StepRows == 0 && progress && !progress(looked))
                return -2;
        }
        return found;
    };
    const QString matches = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END FROM (%2) AS searched");
    // A sorted list is sorted before its first row comes out. Whether any row matches at
    // all is first looked for in the database's own order, so that a search that finds
    // nothing ends without sorting.
    if (!m_sort.isEmpty() && scan(matches.arg(condition, m_statement), conditionValues + m_values, false) < 0)
        return -1;
    // Where it is: the rows in the grid's order from the one after `after` (backwards: the
    // rows before it, the last match wins).
    if (backwards) {
        const int found = scan(matches.arg(condition, ordered()) + QStringLiteral(" LIMIT ?"),
                               conditionValues + m_values + QVariantList{after}, true);
        return found < 0 ? -1 : found;
    }
    const int found = scan(matches.arg(condition, ordered()) + Sql::dialect().offsetOnly(),
                           conditionValues + m_values + QVariantList{after + 1}, false);
    return found < 0 ? -1 : after + 1 + found;
}

namespace {

QString quotedText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// A CASE choosing the name of `number` (1 to count) among the locale's `name(number)`.
template <typename Name>
QString names(const QString &number, int count, Name name)
{
    QString out = QStringLiteral("CASE ") + number;
    for (int i = 1; i <= count; ++i)
        out += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(quotedText(name(i)));
    return out + QStringLiteral(" END");
}

// The program's date format as an SQL expression over a stored date `stored`; empty when the
// format has parts it cannot write.
QString dateText(const QString &stored)
{
    const QLocale locale;
    const QString field = Sql::dialect().isoDateText(stored);
    const QString month = QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(field);
    const QString weekday = Sql::dialect().weekday(stored);
    const QString pattern = DateFormat::pattern();
    QStringList parts;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            parts << quotedText(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            literal += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        flushLiteral();
        const QString token(run, c);
        if (token == QLatin1String("yyyy"))
            parts << QStringLiteral("substr(%1, 1, 4)").arg(field);
        else if (token == QLatin1String("yy"))
            parts << QStringLiteral("substr(%1, 3, 2)").arg(field);
        else if (token == QLatin1String("MM"))
            parts << QStringLiteral("substr(%1, 6, 2)").arg(field);
        else if (token == QLatin1String("M"))
            parts << month;
        else if (token == QLatin1String("MMM") || token == QLatin1String("MMMM"))
            parts << names(month, 12, [&](int number) {
                return locale.monthName(number, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            });
        else if (token == QLatin1String("ddd") || token == QLatin1String("dddd"))
            parts << names(weekday, 7, [&](int number) {
                return locale.dayName(number, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            });
        else if (token == QLatin1String("dd"))
            parts << QStringLiteral("substr(%1, 9, 2)").arg(field);
        else if (token == QLatin1String("d"))
            parts << QStringLiteral("CAST(substr(%1, 9, 2) AS INTEGER)").arg(field);
        else
            return QString();
        i += run;
    }
    flushLiteral();
    return parts.join(QStringLiteral(" || "));
}

// The characters a number or a date can show or be stored with.
QString numberOrDateCharacters(GridColumn::Kind kind)
{
    QString characters = QStringLiteral("0123456789.+-eEinfaINFA");
    if (kind != GridColumn::Date)
        return characters;
    const QLocale locale;
    characters += DateFormat::pattern();
    for (int i = 1; i <= 12; ++i)
        characters += locale.monthName(i, QLocale::LongFormat) + locale.monthName(i, QLocale::ShortFormat);
    for (int i = 1; i <= 7; ++i)
        characters += locale.dayName(i, QLocale::LongFormat) + locale.dayName(i, QLocale::ShortFormat);
    return characters;
}

} // namespace

QString GridQuery::shownText(const GridColumn &column, const QString &sought)
{
    const QString field = quotedName(column.field);
    if (column.kind == GridColumn::Number || column.kind == GridColumn::Date) {
        const QString characters = numberOrDateCharacters(column.kind);
        // A character no number or date shows: no row can match, and no text need be made.
        for (const QChar c : sought) {
            if (!characters.contains(c, Qt::CaseInsensitive))
                return QStringLiteral("CAST(NULL AS text)");
        }
    }
    switch (column.kind) {
    case GridColumn::Number:
        return Sql::dialect().numberText(field);
    case GridColumn::Date: {
        const QString shown = dateText(field);
        if (shown.isEmpty())
            return field;
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
            .arg(Sql::dialect().isDate(field), shown, Sql::dialect().isoDateText(field));
    }
    case GridColumn::YesNo:
    case GridColumn::Text:
        break;
    }
    return field;
}

QString GridQuery::quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
