/*
 * Reads operators, names and permissions from the database and compares passwords. A password is
 * compared as GB18030 bytes with only the bytes a to z upper-cased, so "abc" matches "ABC" while
 * every other byte must match exactly. The administrator number holds every permission without a
 * query; any other operator holds the names found in 权限清单, returned in the fixed order of
 * permissionNames.
 */
#include "loginstore.h"

#include "session.h"
#include "platform/gb18030.h"
#include "platform/sql.h"

namespace LoginStore {
namespace {

QByteArray upperAsciiBytes(const QString &text)
{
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
    QSqlQuery query = Sql::exec(QStringLiteral("select 操作员, 密码 from 操作员 order by rowid"));
    while (query.next())
        list << Operator{Sql::text(query.value(0)), Sql::text(query.value(1))};
    return list;
}

QString operatorName(const QString &number)
{
    return Sql::text(Sql::scalar(QStringLiteral("select 姓名 from 操作员 where 操作员 = ?"), {number}));
}

QStringList permissionNames()
{
    return {QStringLiteral("操作人员设置"), QStringLiteral("店铺名称设置"), QStringLiteral("数据库备份"),
            QStringLiteral("数据库恢复"),   QStringLiteral("数据初始化"),   QStringLiteral("售后接机"),
            QStringLiteral("维修领机"),     QStringLiteral("手机维修报价"), QStringLiteral("手机返回"),
            QStringLiteral("报表查询"),     QStringLiteral("备用手机档案管理"),
            QStringLiteral("备用手机领用"), QStringLiteral("备用手机使用情况（返还）"),
            QStringLiteral("提醒")};
}

QStringList permissionsOf(const QString &number)
{
    if (number == QLatin1String(Session::AdministratorNumber))
        return permissionNames();
    QStringList held;
    // distinct drops duplicate rows, and a row whose xuhao is null counts as not held.
    QSqlQuery query = Sql::exec(
        QStringLiteral("select distinct quanxianming from 权限清单 where bianhao = ? and xuhao is not null"),
        {number});
    while (query.next())
        held << query.value(0).toString();
    // The result follows permissionNames' order rather than the table's, and a stored name not in
    // that list is dropped.
    QStringList ordered;
    for (const QString &name : permissionNames()) {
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
