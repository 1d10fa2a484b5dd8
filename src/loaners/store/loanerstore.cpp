/*
 * Holds the SQL for the spare-phone stock (备用机库) and the loans (领用记录). List statements come back
 * as a ListQuery of statement, bound values and sort field for a grid to run. Look-ups and writes
 * run at once through Sql. Lending and returning each change both tables inside one transaction.
 * Each update is conditioned on the phone's or the loan's current state, and when it matches no
 * row, a Refusal is thrown before commit.
 */
#include "loanerstore.h"

#include "core/serialindex.h"
#include "sql/dialect.h"
#include "sql/sql.h"

namespace LoanerStore {
namespace {

const QString stockFields = QStringLiteral("串码, 品牌, 型号, 颜色, 配件, 领用, 顾客姓名, 领用日期");
const QString loanFields = QStringLiteral(
    "序号, 顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码, 备用机品牌, 备用机型号, 备用机颜色,"
    " 备用机配件, 已返还, 返还日期, 返还说明");
// The lists also show, for an open loan, when the customer's own phone went back to them:
// the return date of its service record, if that return came on or after the loan date (an
// earlier one is a repair before this loan). A spare phone still out then is overdue. Read
// through the returned phones' index (流水记录_已返回串码).
const QString listFields = loanFields + QStringLiteral(
    ", case when 已返还 = 0 and 故障机串码 <> '' then (select max(r.返回日期) from 流水记录 r"
    " where r.串码 = 领用记录.故障机串码 and r.已返回 = 1 and r.返回日期 >= 领用记录.领用日期) end as 原机已返回");
// This sort field is returned with every loan list, and the list window sorts the column of that
// name.
const QString loanOrder = QStringLiteral("领用日期");

QString stockStatement(const QString &condition)
{
    // %2 is an optional where clause that must begin with a space; %3 is the dialect's ordering
    // clause for 串码. noStock, for example, passes " where 0 = 1".
    return QStringLiteral("select %1 from 备用机库%2%3").arg(stockFields, condition, Sql::dialect().inTableOrder(QStringLiteral("串码")));
}

QStringList distinctValues(const char *column)
{
    // The column name is placed into the statement text and comes only from the four constant
    // names below. "order by 1" sorts by the single selected column. Empty values are left out,
    // and so are nulls, since <> '' is not true for them.
    QSqlQuery query = Sql::exec(QStringLiteral("select distinct \"%1\" from 备用机库 where \"%1\" <> '' order by 1")
                                    .arg(QString::fromUtf8(column)));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QString phoneColumn(PhoneField field)
{
    // Accessories, and any value outside the enum, fall through to 配件, so a column name is always
    // returned.
    switch (field) {
    case PhoneField::Brand:
        return QStringLiteral("品牌");
    case PhoneField::Model:
        return QStringLiteral("型号");
    case PhoneField::Colour:
        return QStringLiteral("颜色");
    case PhoneField::Accessories:
        break;
    }
    return QStringLiteral("配件");
}

} // namespace

QStringList stockSearchFields()
{
    return {QStringLiteral("串码"), QStringLiteral("品牌"), QStringLiteral("型号"),
            QStringLiteral("颜色"), QStringLiteral("配件"), QStringLiteral("顾客姓名")};
}

ListQuery stock() { return {stockStatement(QString()), {}, {}}; }

std::optional<ListQuery> searchStock(const QString &field, const QString &text)
{
    // Only names in stockSearchFields are accepted, because the field goes into the statement
    // text. Any other name returns nullopt.
    if (!stockSearchFields().contains(field))
        return std::nullopt;
    return ListQuery{stockStatement(QStringLiteral(" where ") + Sql::dialect().contains(QStringLiteral("\"%1\"").arg(field))),
                     {Sql::containsPattern(text)}, {}};
}

// 0 = 1 matches no row, so the result has the stock's columns and no rows.
ListQuery noStock() { return {stockStatement(QStringLiteral(" where 0 = 1")), {}, {}}; }

QStringList brands() { return distinctValues("品牌"); }
QStringList models() { return distinctValues("型号"); }
QStringList colours() { return distinctValues("颜色"); }
QStringList accessories() { return distinctValues("配件"); }

std::optional<SparePhone> phone(const QString &serial)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select 串码, 品牌, 型号, 颜色, 配件, 领用 from 备用机库 where 串码 = ?"),
                                {Sql::textValue(serial)});
    if (!query.next())
        return std::nullopt;
    return SparePhone{Sql::text(query.value(0)), Sql::text(query.value(1)), Sql::text(query.value(2)),
                      Sql::text(query.value(3)), Sql::text(query.value(4)), Sql::yesNo(query.value(5))};
}

bool serialExists(const QString &serial)
{
    return Sql::scalar(QStringLiteral("select 1 from 备用机库 where 串码 = ?"), {Sql::textValue(serial)}).isValid();
}

void addPhone(const SparePhone &phone)
{
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral("insert into 备用机库(串码, 品牌, 型号, 颜色, 配件) values (?, ?, ?, ?, ?)"),
              {Sql::textValue(phone.serial), Sql::textValue(phone.brand), Sql::textValue(phone.model), Sql::textValue(phone.colour),
               Sql::textValue(phone.accessories)});
    transaction.commit();
}

void deletePhone(const QString &serial)
{
    // Deleting a stock row leaves any loan rows as they are; those rows keep their own copy of the
    // phone's serial, brand, model, colour and accessories.
    Sql::exec(QStringLiteral("delete from 备用机库 where 串码 = ?"), {Sql::textValue(serial)});
}

ListQuery freePhones(PhoneField field, const QString &text)
{
    // %1 is the dialect's contains test on the chosen column, bound to the pattern made from text.
    // Only phones with 领用 = 0 are listed.
    return {QStringLiteral("select 串码, 品牌, 型号, 颜色 from 备用机库 where %1 and 领用 = 0%2")
                .arg(Sql::dialect().contains(QStringLiteral("\"%1\"").arg(phoneColumn(field))),
                     Sql::dialect().inTableOrder(QStringLiteral("串码"))),
            {Sql::containsPattern(text)}, {}};
}

void lend(const Loan &loan)
{
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral("insert into 领用记录(顾客, 故障机串码, 故障机型号, 说明, 领用日期, 备用机串码, 备用机品牌,"
                             " 备用机型号, 备用机颜色, 备用机配件) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {Sql::textValue(loan.customer), Sql::textValue(loan.faultySerial), Sql::textValue(loan.faultyModel),
               Sql::textValue(loan.remark), Sql::dateValue(loan.date), Sql::textValue(loan.phone.serial),
               Sql::textValue(loan.phone.brand), Sql::textValue(loan.phone.model), Sql::textValue(loan.phone.colour),
               Sql::textValue(loan.phone.accessories)});
    // Only a phone still free: the look-up may be older than a loan or a deletion since.
    const QSqlQuery update = Sql::exec(
        QStringLiteral("update 备用机库 set 领用 = 1, 顾客姓名 = ?, 领用日期 = ? where 串码 = ? and 领用 = 0"),
        {Sql::textValue(loan.customer), Sql::dateValue(loan.date), Sql::textValue(loan.phone.serial)});
    // Zero rows means the phone was lent or deleted after it was looked up. serialExists tells
    // these two cases apart for the message, and the loan row inserted above is never committed.
    if (update.numRowsAffected() != 1) {
        throw Refusal(serialExists(loan.phone.serial) ? QStringLiteral("此串码的手机已经领用！")
                                                      : QStringLiteral("此串码不存在！"));
    }
    transaction.commit();
}

ListQuery loans(LoanState state, const std::optional<std::pair<QDate, QDate>> &dates)
{
    QStringList conditions;
    QVariantList values;
    // With All, no state condition is added. Otherwise 已返还 is compared with the yes/no value of
    // Returned.
    if (state != LoanState::All) {
        conditions << QStringLiteral("已返还 = ?");
        values << Sql::yesNoValue(state == LoanState::Returned);
    }
    if (dates) {
        conditions << QStringLiteral("领用日期 between ? and ?");
        // Values are appended in the same order as their conditions, so the placeholders line up:
        // the state first, then the from and to dates.
        values += Sql::between(dates->first, dates->second);
    }
    // With no conditions there is no where clause. For example, All with all dates lists every
    // loan.
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return {QStringLiteral("select %1 from 领用记录%2").arg(listFields, where), values, loanOrder};
}

ListQuery loansBySerial(const QString &text)
{
    // The search uses the dialect's piece test on the loans' serial index, which returns its SQL
    // and bound values together.
    const Condition found = Sql::dialect().holdsPiece(SerialIndex::loans(), text);
    return {QStringLiteral("select %1 from 领用记录 where %2").arg(listFields, found.sql), found.values, loanOrder};
}

QSqlRecord loan(qint64 id)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select %1 from 领用记录 where 序号 = ?").arg(loanFields), {id});
    // An unknown id gives an empty record, which the list window checks with isEmpty.
    return query.next() ? query.record() : QSqlRecord();
}

void returnLoan(qint64 id, const QDate &date, const QString &remark)
{
    Sql::Transaction transaction;
    // The serial is read before the loan is closed and inside the same transaction, so the phone
    // freed is the one lent on this loan.
    const QString serial = Sql::text(Sql::scalar(QStringLiteral("select 备用机串码 from 领用记录 where 序号 = ?"), {id}));
    // Only an open loan: closing one twice could free a phone that is out on a later loan.
    const QSqlQuery close = Sql::exec(
        QStringLiteral("update 领用记录 set 已返还 = 1, 返还日期 = ?, 返还说明 = ? where 序号 = ? and 已返还 = 0"),
        {Sql::dateValue(date), Sql::textValue(remark), id});
    if (close.numRowsAffected() != 1)
        throw Refusal(QStringLiteral("该条记录中使用的备用手机已经返还完毕！"));
    // This clears the lent flag and the holder's name and date. It runs only after this call has
    // closed the loan.
    Sql::exec(QStringLiteral("update 备用机库 set 领用 = 0, 顾客姓名 = null, 领用日期 = null where 串码 = ?"),
              {Sql::textValue(serial)});
    transaction.commit();
}

} // namespace LoanerStore
