/*
 * Runs statements on the default Qt database connection and turns every failure into SqlError
 * carrying the driver's message. exec and Prepared bind values by position, and scalar reads one
 * value through exec. Transaction rolls back from its destructor unless commit succeeded. The
 * other helpers convert between stored forms (ISO date text, 0/1, null) and Qt values, parse
 * numbers typed by the operator, and build LIKE patterns.
 */
#include "sql.h"

#include <QSqlError>

SqlError::SqlError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace Sql {
namespace {

QString errorText(const QSqlError &error)
{
    // Prefers the database's own text, then Qt's text, then a fixed fallback message when both are
    // empty.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
}

} // namespace

QSqlDatabase connection() { return QSqlDatabase::database(); }

QSqlQuery exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(connection());
    // Forward-only lets the driver drop rows once they have been read.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw SqlError(errorText(query.lastError()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlError(errorText(query.lastError()));
    return query;
}

QVariant scalar(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = exec(statement, values);
    return query.next() ? query.value(0) : QVariant();
}

Prepared::Prepared(const QString &statement) : m_query(connection())
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement))
        throw SqlError(errorText(m_query.lastError()));
}

void Prepared::exec(const QVariantList &values)
{
    // Binds by index, replacing the values bound for the previous run.
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw SqlError(errorText(m_query.lastError()));
}

Transaction::Transaction()
{
    if (!connection().transaction())
        throw SqlError(errorText(connection().lastError()));
    m_open = true;
}

Transaction::~Transaction()
{
    // Also reached when commit threw, since m_open is cleared only after a successful commit.
    if (m_open)
        connection().rollback();
}

void Transaction::commit()
{
    if (!connection().commit())
        throw SqlError(errorText(connection().lastError()));
    m_open = false;
}

QString text(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }
bool yesNo(const QVariant &value) { return !value.isNull() && value.toLongLong() != 0; }
double number(const QVariant &value) { return value.isNull() ? 0.0 : value.toDouble(); }

QDate date(const QVariant &value)
{
    // Only the first ten characters are parsed, so a value with a time after the day reads as the
    // day alone.
    return value.isNull() ? QDate() : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QVariant dateValue(const QDate &date)
{
    // An invalid date binds as a null text, so the column stores NULL.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant yesNoValue(bool yes) { return yes ? 1 : 0; }

double userNumber(const QString &text, const QString &what)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Infinity and NaN parse, but they are rejected here like text that is no number.
    if (!ok || !qIsFinite(value))
        throw SqlError(QStringLiteral("%1“%2”不是有效的数字").arg(what, text));
    return value;
}

double userNumberOrZero(const QString &text, const QString &what)
{
    return text.trimmed().isEmpty() ? 0.0 : userNumber(text, what);
}

QVariantList between(const QDate &a, const QDate &b)
{
    return a <= b ? QVariantList{dateValue(a), dateValue(b)} : QVariantList{dateValue(b), dateValue(a)};
}

QString containsPattern(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first, so the escapes added for % and _ are not escaped again:
    // "5%_a" becomes "%5\%\_a%".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace Sql
