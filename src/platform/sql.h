#pragma once
// Statements on the program's one database connection, with bound values only.
// A failing statement throws SqlError carrying the database's own error text.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace Sql {

QSqlDatabase connection();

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

// Rolls back on destruction unless committed.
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

// Field readers: null reads as the empty text, false, 0 or an invalid date.
QString text(const QVariant &value);
bool yesNo(const QVariant &value);
double number(const QVariant &value);
QDate date(const QVariant &value);

// Values as stored: dates as yyyy-MM-dd text, yes/no as 0/1.
QVariant dateValue(const QDate &date);
QVariant yesNoValue(bool yes);

// A number typed by the operator. Throws SqlError naming `what` when the text is no number.
double userNumber(const QString &text, const QString &what);
// As userNumber, but an empty (or blank) text is 0.
double userNumberOrZero(const QString &text, const QString &what);

// The two bounds of a "between", earlier first, whatever order they were given in.
QVariantList between(const QDate &a, const QDate &b);

// A LIKE pattern finding `text` anywhere in a value; use with "like ? escape '\'".
QString containsPattern(const QString &text);

} // namespace Sql
