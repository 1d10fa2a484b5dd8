/*
 * Reads the operators, their names and their permissions for the login through the Sql helpers,
 * and compares passwords by the login's rule. Permission lists come back in the fixed order of
 * Permissions::names(), whatever order the rows are stored in.
 */
#include "loginstore.h"

#include "permissions.h"
#include "session.h"
#include "base/gb18030.h"
#include "sql/sql.h"

namespace LoginStore {
namespace {

QByteArray upperAsciiBytes(const QString &text)
{
    // Works on GB18030 bytes, not characters: any byte from 'a' to 'z' is raised, including one
    // inside a multi-byte character. For example, "abc" matches "ABC", but "abc" does not match
    // "abcd".
    QByteArray bytes = Gb18030::encode(text);
    for (char &byte : bytes) {
        if (byte >= 'a' && byte <= 'z')
            byte = char(byte - 'a' + 'A');
    }
    return bytes;
}

} // namespace

QList<Operator> operators()
{
    QList<Operator> list;
    // Ordered by 序号, so operators come back in the order they were added.
    QSqlQuery query = Sql::exec(QStringLiteral("select 操作员, 密码 from 操作员 order by 序号"));
    while (query.next())
        list << Operator{Sql::text(query.value(0)), Sql::text(query.value(1))};
    return list;
}

QString operatorName(const QString &number)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 姓名 from 操作员 where 操作员 = ?"), {number}));
}

QStringList permissionsOf(const QString &number)
{
    // The administrator gets every permission without a query, even when 权限清单 holds no row for
    // that number.
    if (number == QLatin1String(Session::AdministratorNumber))
        return Permissions::names();
    QStringList held;
    QSqlQuery query = Sql::exec(
        QStringLiteral("select distinct quanxianming from 权限清单 where bianhao = ? and xuhao is not null"),
        {number});
    while (query.next())
        held << query.value(0).toString();
    QStringList ordered;
    // The result is rebuilt in the order of Permissions::names(), which also drops any stored name
    // that is not on the fixed list.
    for (const QString &name : Permissions::names()) {
        if (held.contains(name))
            ordered << name;
    }
    return ordered;
}

bool passwordsMatch(const QString &typed, const QString &stored)
{
    return upperAsciiBytes(typed) == upperAsciiBytes(stored);
}

} // namespace LoginStore
