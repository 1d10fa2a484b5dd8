#include "permissions.h"

namespace Permissions {

const QList<Permission> &all()
{
    static const QList<Permission> table = {
        {QStringLiteral("操作人员设置"), {QStringLiteral("N2")}},
        {QStringLiteral("店铺名称设置"), {QStringLiteral("N7")}},
        {QStringLiteral("数据库备份"), {QStringLiteral("N3"), QStringLiteral("N33")}},
        {QStringLiteral("数据库恢复"), {QStringLiteral("N12")}},
        {QStringLiteral("数据初始化"), {QStringLiteral("N4")}},
        {QStringLiteral("售后接机"), {QStringLiteral("N10")}},
        {QStringLiteral("维修领机"), {QStringLiteral("N29")}},
        {QStringLiteral("手机维修报价"), {QStringLiteral("N30")}},
        {QStringLiteral("手机返回"), {QStringLiteral("N31")}},
        {QStringLiteral("报表查询"), {QStringLiteral("N5"), QStringLiteral("N32")}},
        {QStringLiteral("备用手机档案管理"), {QStringLiteral("N14")}},
        {QStringLiteral("备用手机领用"), {QStringLiteral("N15")}},
        // Full-width parentheses, as stored; the menu item's caption has a slash instead.
        {QStringLiteral("备用手机使用情况（返还）"), {QStringLiteral("N16")}},
        {QStringLiteral("提醒"), {QStringLiteral("N6")}},
    };
    return table;
}

QStringList names()
{
    QStringList list;
    for (const Permission &permission : all())
        list << permission.name;
    return list;
}

} // namespace Permissions
