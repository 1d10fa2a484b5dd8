/*
 * Holds the SQL behind the operator screens, run through Sql, and keeps the administrator's number
 * out of the listing, removal and permission functions. remove and setPermissions check that the
 * operator exists inside the same Sql::Transaction that writes, so a missing operator returns or
 * throws before anything is written. add and setPassword pass the boxes through storedText, so the
 * text columns get the empty text rather than null. signedIn asks the dialect for the server's
 * desks and falls back to this desk alone.
 */
#include "operatorstore.h"

#include "core/loginstore.h"
#include "core/permissions.h"
#include "core/session.h"
#include "sql/sql.h"

#include <algorithm>

namespace OperatorStore {
namespace {

// An empty box is stored as the empty text, not as null.
QVariant storedText(const QString &text)
{
    // Only a null text is replaced; an empty but non-null text passes through as it is.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

bool isReserved(const QString &number)
{
    return number == QLatin1String(Session::AdministratorNumber);
}

bool exists(const QString &number)
{
    // Presence is read from whether the scalar result is valid; the selected 1 itself is never
    // looked at.
    return Sql::scalar(QStringLiteral("select 1 from 操作员 where 操作员 = ?"), {number}).isValid();
}

QStringList numbers()
{
    QStringList list;
    QSqlQuery query = Sql::exec(
        QStringLiteral("select 操作员 from 操作员 where 操作员 <> ?"),
        {QString::fromLatin1(Session::AdministratorNumber)});
    while (query.next())
        list << Sql::text(query.value(0));
    return list;
}

ListQuery list()
{
    return {QStringLiteral("select 操作员, 姓名, 密码 from 操作员 where 操作员 <> ?"),
            {QString::fromLatin1(Session::AdministratorNumber)}};
}

// max(序号) of an empty table is null, so coalesce makes the first operator 1; with 序号 3 and 7
// present, the new row gets 8.
void add(const QString &number, const QString &name, const QString &password)
{
    // 序号 keeps the order operators were added in, which the login lists them in.
    Sql::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码, 序号)"
                             " select ?, ?, ?, coalesce(max(序号), 0) + 1 from 操作员"),
              {number, storedText(name), storedText(password)});
}

bool remove(const QString &number)
{
    if (isReserved(number))
        return false;
    // The transaction opens before the existence check, so the check and both deletes form one
    // unit, and the early return leaves nothing committed.
    Sql::Transaction transaction;
    if (!exists(number))
        return false;
    Sql::exec(QStringLiteral("delete from 权限清单 where bianhao = ?"), {number});
    Sql::exec(QStringLiteral("delete from 操作员 where 操作员 = ?"), {number});
    transaction.commit();
    return true;
}

QStringList granted(const QString &number)
{
    return isReserved(number) ? QStringList{} : LoginStore::permissionsOf(number);
}

void setPermissions(const QString &number, const QStringList &names)
{
    if (isReserved(number))
        throw Refusal(QStringLiteral("系统管理员拥有全部权限，不需要设置！"));
    Sql::Transaction transaction;
    if (!exists(number))
        throw Refusal(QStringLiteral("操作员编号“%1”不存在，权限没有修改！").arg(number));
    // Read before the delete, so this operator's old rows still count toward the highest. Example:
    // highest 40, with the names at positions 0 and 3 ticked, gives xuhao 41 and 44.
    const qint64 highest =
        qint64(Sql::number(Sql::scalar(QStringLiteral("select max(xuhao) from 权限清单"))));
    Sql::exec(QStringLiteral("delete from 权限清单 where bianhao = ?"), {number});
    Sql::Prepared insert(
        QStringLiteral("insert into 权限清单(xuhao, bianhao, quanxianming) values (?, ?, ?)"));
    const QStringList all = Permissions::names();
    // Walks Permissions::names() rather than `names`, so rows follow that order, names outside it
    // are dropped and a name given twice gets one row.
    for (int position = 0; position < all.size(); ++position) {
        if (names.contains(all.at(position)))
            insert.exec({highest + position + 1, number, all.at(position)});
    }
    transaction.commit();
}

QString password(const QString &number)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 密码 from 操作员 where 操作员 = ?"), {number}));
}

void setPassword(const QString &number, const QString &password)
{
    Sql::exec(QStringLiteral("update 操作员 set 密码 = ? where 操作员 = ?"), {storedText(password), number});
}

QList<DeskSession> signedIn()
{
    QList<DeskSession> desks = Sql::dialect().desks(Sql::connection());
    // A dialect that reports no desks yields this desk alone, marked as its own; otherwise
    // stable_partition moves own desks to the front and keeps the server's order among the rest.
    if (desks.isEmpty())
        return {DeskSession{Session::desk(), Session::currentOperator(), true}};
    std::stable_partition(desks.begin(), desks.end(), [](const DeskSession &desk) { return desk.own; });
    return desks;
}

} // namespace OperatorStore
