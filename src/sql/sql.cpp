#include "sql.h"

#include <cmath>

namespace {

// SQLite's primary result codes of the faults a clerk can meet.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

// SQLite's result code of a failure reported through Qt, or 0 when there is none.
int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

QString sqliteText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// A price beyond this is a slip of the keyboard, not an amount a service desk charges.
constexpr double priceLimit = 100000000.0;
// The smallest amount of money other than nothing: one fen.
constexpr double smallestPrice = 0.01;

} // namespace

SqlError::SqlError(const QString &message, Kind kind) : Failure(message), m_kind(kind) {}

SqlError SqlError::fromDatabase(int code, const QString &text)
{
    return SqlError(Sql::errorText(code, text), Sql::isDatabaseFault(code) ? Kind::Database : Kind::Statement);
}

SqlError SqlError::fromDatabase(const QSqlError &error)
{
    return fromDatabase(sqliteCode(error), sqliteText(error));
}

namespace Sql {

bool isDatabaseFault(int code)
{
    switch (code & 0xFF) {  // an extended code carries the primary one in its low byte
    case Busy:
    case Locked:
    case ReadOnly:
    case IoError:
    case Corrupt:
    case Full:
    case CantOpen:
    case NotADatabase:
        return true;
    default:
        return false;
    }
}

QString errorText(int code, const QString &text)
{
    QString explanation;
    switch (code & 0xFF) {
    case Busy:
    case Locked:
        explanation = QStringLiteral("数据库正忙：另一个程序正在写入数据库。请稍候片刻再试一次。");
        break;
    case ReadOnly:
        explanation = QStringLiteral("数据库文件是只读的，无法保存。请检查数据库文件及其文件夹的写入权限。");
        break;
    case Full:
        explanation = QStringLiteral("磁盘已满，无法保存。请腾出磁盘空间后再试一次。");
        break;
    case Corrupt:
    case NotADatabase:
        explanation = QStringLiteral("数据库文件已损坏，无法读写。请从备份恢复数据库。");
        break;
    case IoError:
    case CantOpen:
        explanation = QStringLiteral("读写数据库文件时出错。请检查磁盘和数据库文件是否可用。");
        break;
    default:
        return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
    }
    return text.isEmpty() ? explanation : QStringLiteral("%1\n（%2）").arg(explanation, text);
}

QSqlDatabase connection() { return QSqlDatabase::database(); }

QSqlQuery exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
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

Prepared::Prepared(const QString &statement) : m_query(connection())
{
    m_query.setForwardOnly(true);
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

Transaction::Transaction()
{
    // A plain BEGIN takes the write lock only at the first write, after the reads of the
    // transaction; if another program holds it then, SQLite gives up at once instead of
    // waiting, to rule out a deadlock. Taken first, the lock is waited for.
    runTransactionStatement(QStringLiteral("BEGIN IMMEDIATE"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    // A commit that fails (the file still busy, the disk full) leaves the transaction open,
    // for the destructor to roll back.
    runTransactionStatement(QStringLiteral("COMMIT"));
    m_open = false;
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
    if (!ok || !std::isfinite(value) || magnitude > priceLimit || (value != 0.0 && magnitude < smallestPrice))
        throw Refusal(QStringLiteral("%1“%2”不是有效的数字").arg(what, text));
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
