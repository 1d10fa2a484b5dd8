#include "sql.h"

#include "dialect.h"

#include <QThread>

#include <cmath>

namespace {

// A price beyond this is a slip of the keyboard, not an amount a service desk charges.
constexpr double priceLimit = 100000000.0;
// The smallest amount of money other than nothing: one fen.
constexpr double smallestPrice = 0.01;

QSqlQuery newQuery()
{
    QSqlQuery query(Sql::connection());
    // A server's forward-only query reads its rows one at a time from the connection, and
    // another statement run meanwhile breaks it: there the whole result is read at once.
    query.setForwardOnly(Sql::dialect().engine() == Engine::SQLite);
    return query;
}

} // namespace

SqlError::SqlError(const QString &message, Kind kind, const QString &code)
    : Failure(message), m_kind(kind), m_code(code)
{
}

SqlError SqlError::fromDatabase(const QSqlError &error) { return Sql::dialect().error(error); }

namespace Sql {

QSqlDatabase connection() { return QSqlDatabase::database(); }

const Dialect &dialect() { return Dialect::of(connection()); }

QSqlQuery exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = newQuery();
    // A statement without values runs as it is: a server prepares only queries and changes
    // of rows, not the statements that define tables.
    if (values.isEmpty()) {
        if (!query.exec(statement))
            throw SqlError::fromDatabase(query.lastError());
        return query;
    }
    if (!query.prepare(statement))
        throw SqlError::fromDatabase(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlError::fromDatabase(query.lastError());
    return query;
}

QVariant scalar(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = exec(statement, values);
    return query.next() ? query.value(0) : QVariant();
}

Prepared::Prepared(const QString &statement) : m_query(newQuery())
{
    if (!m_query.prepare(statement))
        throw SqlError::fromDatabase(m_query.lastError());
}

void Prepared::exec(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw SqlError::fromDatabase(m_query.lastError());
}

namespace {

// Transaction statements run as statements of their own, not through QSqlDatabase's
// transaction(), which begins with a plain BEGIN.
void runTransactionStatement(const QString &statement)
{
    QSqlQuery query(connection());
    if (!query.exec(statement))
        throw SqlError::fromDatabase(query.lastError());
}

} // namespace

void reopenIfLost()
{
    QSqlDatabase db = connection();
    const Dialect &engine = Dialect::of(db);
    if (!engine.isConnectionLost(db))
        return;
    db.close();
    if (!db.open())
        throw engine.error(db.lastError());
    engine.prepareSession(db);
}

Transaction::Transaction()
{
    reopenIfLost();
    // On SQLite a plain BEGIN takes the write lock only at the first write, after the reads
    // of the transaction; if another program holds it then, SQLite gives up at once instead
    // of waiting, to rule out a deadlock. Taken first, the lock is waited for.
    runTransactionStatement(dialect().beginStatement());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    // A server ends a transaction whose statement failed with a rollback, even when asked to
    // commit: a caller that went on after the failure must not be told it was saved.
    if (dialect().hasFailedTransaction(connection()))
        throw SqlError(QStringLiteral("保存失败：事务中的语句出错，所有修改已撤销。"), SqlError::Kind::Statement);
    // A commit that fails (the file still busy, the disk full) leaves the transaction open,
    // for the destructor to roll back.
    runTransactionStatement(QStringLiteral("COMMIT"));
    m_open = false;
}

namespace {
int retriedTransactions = 0;
} // namespace

int retries() { return retriedTransactions; }

void inTransaction(const std::function<void()> &work)
{
    constexpr int Retries = 3;
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction transaction;
            work();
            transaction.commit();
            return;
        } catch (const SqlError &error) {
            if (attempt == Retries || !dialect().isContention(error))
                throw;
        }
        // The other desk's transaction is given a moment to end.
        ++retriedTransactions;
        QThread::msleep(20 * (attempt + 1));
    }
}

QString text(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }
bool yesNo(const QVariant &value) { return !value.isNull() && value.toLongLong() != 0; }
double number(const QVariant &value) { return value.isNull() ? 0.0 : value.toDouble(); }

QDate date(const QVariant &value)
{
    return value.isNull() ? QDate() : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant yesNoValue(bool yes) { return yes ? 1 : 0; }
QVariant textValue(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

double userNumber(const QString &text, const QString &what)
{
    QString plain = text.trimmed();
    for (QChar &c : plain) {
        // The full-width forms U+FF01 to U+FF5E of the printable ASCII characters.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    const double magnitude = std::fabs(value);
    if (!ok || !std::isfinite(value))
        throw Refusal(QStringLiteral("%1“%2”不是有效的数字").arg(what, text));
    if (magnitude > priceLimit)
        throw Refusal(QStringLiteral("%1“%2”不是有效的金额：正负都不能超过一亿（100000000）").arg(what, text));
    if (value != 0.0 && magnitude < smallestPrice)
        throw Refusal(QStringLiteral("%1“%2”不是有效的金额：不足一分（0.01）").arg(what, text));
    // Money is kept to the fen on every engine; a server would round a third decimal away.
    const double fen = value * 100.0;
    if (std::fabs(fen - std::round(fen)) > 1e-6)
        throw Refusal(QStringLiteral("%1“%2”不是有效的金额：最多只能有两位小数").arg(what, text));
    return value == 0.0 ? 0.0 : value;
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
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace Sql
