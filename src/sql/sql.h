#pragma once
// Statements on the program's one database connection, with bound values only.
// A failing statement throws SqlError carrying the database's own error text.

#include "base/failure.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class Dialect;

class SqlError : public Failure {
public:
    // A statement or a value the database refused, or the database itself unable to serve:
    // busy with another program's write, read-only, its disk full, its file damaged, its
    // server gone.
    enum class Kind { Statement, Database };

    explicit SqlError(const QString &message, Kind kind = Kind::Statement, const QString &code = QString());
    // A failure the driver of the program's connection reports, worded for the clerk by
    // the connection's dialect.
    static SqlError fromDatabase(const QSqlError &error);

    Kind kind() const { return m_kind; }
    // The engine's own code: SQLite's result code, a server's SQLSTATE; empty when none.
    QString code() const { return m_code; }

private:
    Kind m_kind;
    QString m_code;
};

namespace Sql {

QSqlDatabase connection();
// The dialect of the program's connection.
const Dialect &dialect();

// Prepares, binds in order and runs; the query is positioned before its first row.
QSqlQuery exec(const QString &statement, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is none.
QVariant scalar(const QString &statement, const QVariantList &values = {});

// One statement prepared once and run many times with fresh values, as a batch insert does.
class Prepared {
public:
    explicit Prepared(const QString &statement);
    // Binds `values` in order and runs the statement.
    void exec(const QVariantList &values);

private:
    QSqlQuery m_query;
};

// Opens the program's connection again when it was found lost (a server restarted): the
// server's side of the old one, and any transaction it held, is gone. Throws SqlError when
// it cannot be opened.
void reopenIfLost();

// A write transaction on the program's connection; rolls back on destruction unless
// committed. On SQLite it takes the write lock at once (BEGIN IMMEDIATE), waiting out another
// program's lock for the connection's busy timeout. A connection found lost is opened again
// first, so that the next save after a server went away works.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_open = false;
};

// Runs `work` in a Transaction and commits it. When another desk's work got in the way (the
// same number taken at the same moment, a deadlock, a lock waited for too long:
// Dialect::isContention), the whole of `work` runs again, up to three more times; then the
// refusal names the other desks as the cause. `work` must therefore start afresh each time.
void inTransaction(const std::function<void()> &work);
// How many times inTransaction ran a transaction again in this process, for the benchmarks.
int retries();

// Field readers: null reads as the empty text, false, 0 or an invalid date.
QString text(const QVariant &value);
bool yesNo(const QVariant &value);
double number(const QVariant &value);
QDate date(const QVariant &value);

// Values as stored: dates as yyyy-MM-dd text, yes/no as 0/1, a text never as null (an
// empty box is the empty text, which a search for "contains" still finds).
QVariant dateValue(const QDate &date);
QVariant yesNoValue(bool yes);
QVariant textValue(const QString &text);

// An amount of money typed by the operator, the one rule of every price box: blanks around
// it and full-width characters of a Chinese input method are taken as their plain forms
// ("１２．５" is 12.5); it must then be a decimal number, negative allowed, of at most
// 100,000,000 in magnitude, either 0 or at least 0.01 (one fen), and of whole fen (at most
// two decimals). Anything else throws a Refusal naming `what`, the text and why. -0 reads as 0.
double userNumber(const QString &text, const QString &what);
// As userNumber, but an empty (or blank) text is 0.
double userNumberOrZero(const QString &text, const QString &what);

// The two bounds of a "between", earlier first, whatever order they were given in.
QVariantList between(const QDate &a, const QDate &b);

// A LIKE pattern finding `text` anywhere in a value; use with "like ? escape '\'".
QString containsPattern(const QString &text);

} // namespace Sql
