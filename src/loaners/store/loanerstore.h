#pragma once
// The SQL of the loaner phones: the stock of spare phones (备用机库), lending one to a
// customer and taking it back (领用记录). Each write is one transaction of its own, so a
// loan row and the stock row it marks are always written together or not at all.

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace LoanerStore {

// One SELECT with the values bound to its "?" in order, and the field its list is sorted
// by, when it has one. The sort is the grid's, not the statement's: the grid counts the
// rows of the statement for its footer, and SQLite counts a sorted statement only by
// reading every row of it.
struct ListQuery {
    QString statement;
    QVariantList values;
    QString sortField;
};

// One spare phone as the stock holds it.
struct SparePhone {
    QString serial;       // 串码
    QString brand;        // 品牌
    QString model;        // 型号
    QString colour;       // 颜色
    QString accessories;  // 配件
    bool lent = false;    // 领用
};

// --- The stock ---

// The columns the stock list can be searched in, in the order its drop-down offers them.
QStringList stockSearchFields();
// Every spare phone, in the order they were added.
ListQuery stock();
// The phones whose `field` contains `text`; nothing when `field` is not one of
// stockSearchFields(), so no typed name ever reaches the SQL. An empty text matches every
// stored value, but not a missing one: in 顾客姓名 it lists the phones lent out now.
std::optional<ListQuery> searchStock(const QString &field, const QString &text);
// A statement with the stock list's columns and no rows.
ListQuery noStock();

// The distinct non-empty values stored in a column of the stock, for the drop-downs.
QStringList brands();
QStringList models();
QStringList colours();
QStringList accessories();

// The phone with exactly this serial (no blanks trimmed), if there is one. Throws SqlError.
std::optional<SparePhone> phone(const QString &serial);
bool serialExists(const QString &serial);
// Adds a phone, not lent. Throws SqlError (also for a serial already in stock).
void addPhone(const SparePhone &phone);
// Removes a phone from the stock; its loan rows stay. Throws SqlError.
void deletePhone(const QString &serial);

// --- Lending ---

enum class PhoneField { Brand, Model, Colour, Accessories };
// The free phones whose brand, model, colour or accessories contain `text`, with the
// columns 串码, 品牌, 型号, 颜色.
ListQuery freePhones(PhoneField field, const QString &text);

struct Loan {
    QString customer;       // 顾客
    QString faultySerial;   // 故障机串码
    QString faultyModel;    // 故障机型号
    QString remark;         // 说明
    QDate date;             // 领用日期
    SparePhone phone;       // the spare phone's serial and the details written to the loan
};

// Writes the loan row and marks the phone lent to the customer, in one transaction. The
// details of `loan.phone` go into the loan row only; the stock keeps its own. Throws
// a Refusal, with nothing written, when the phone is no longer in stock or no longer free
// ("此串码不存在！", "此串码的手机已经领用！"), SqlError when a statement fails.
void lend(const Loan &loan);

// --- Loans and returns ---

enum class LoanState { Open, Returned, All };
// The loans in `state`, and when `dates` is given with a loan date between its two bounds
// (in either order), to be listed oldest loan first. Every row carries its identity 序号
// and 原机已返回: for an open loan whose faulty phone has gone back to the customer since the
// loan, the date of that return; null otherwise.
ListQuery loans(LoanState state, const std::optional<std::pair<QDate, QDate>> &dates);
// The loans of every state whose spare phone's serial contains `text`, to be listed oldest
// loan first, with the fields of loans(). Throws SqlError.
ListQuery loansBySerial(const QString &text);
// One loan row with every field; empty when there is none. Throws SqlError.
QSqlRecord loan(qint64 id);

// Closes the loan with its return date and remark and frees its spare phone, in one
// transaction. Throws a Refusal, with nothing written, when the loan is already closed
// ("该条记录中使用的备用手机已经返还完毕！"), SqlError when a statement fails. A phone no longer in stock
// is not looked for.
void returnLoan(qint64 id, const QDate &date, const QString &remark);

} // namespace LoanerStore
