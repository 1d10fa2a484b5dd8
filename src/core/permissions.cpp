/*
 * Builds the permission list once: the command permissions in the editor's order, each followed by
 * the menu items of every child window whose table entry names that permission. Callers get the
 * list, or only its names in the same order.
 */
#include "permissions.h"

#include "childwindowtable.h"

namespace Permissions {
namespace {

// The permissions in the order the editor offers them, with the items of the commands they
// enable; the windows' items come from the child-window table.
QList<Permission> commandItems()
{
    return {
        {QStringLiteral("操作人员设置"), {}},
        {QStringLiteral("店铺名称设置"), {}},
        {QStringLiteral("数据库备份"), {QStringLiteral("N3"), QStringLiteral("N40")}},
        {QStringLiteral("数据库恢复"), {QStringLiteral("N12")}},
        {QStringLiteral("数据初始化"), {QStringLiteral("N4")}},
        {QStringLiteral("售后接机"), {}},
        {QStringLiteral("维修领机"), {}},
        {QStringLiteral("手机维修报价"), {}},
        {QStringLiteral("手机返回"), {}},
        {QStringLiteral("报表查询"), {}},
        {QStringLiteral("备用手机档案管理"), {}},
        {QStringLiteral("备用手机领用"), {}},
        {QStringLiteral("备用手机使用情况（返还）"), {}},
        {QStringLiteral("提醒"), {}},
    };
}

} // namespace

const QList<Permission> &all()
{
    // A lambda initialises the static on first use, so the join against the child-window table
    // runs only once.
    static const QList<Permission> table = [] {
        QList<Permission> permissions = commandItems();
        for (Permission &permission : permissions) {
            for (const ChildWindowEntry &window : ChildWindowTable::all()) {
                // Windows with a null permission join nothing, and neither does a permission text
                // missing from commandItems(), so those items stay open to everyone. For example,
                // 报表查询 collects N5 then N32, in the table's order.
                if (window.permission && permission.name == QString::fromUtf8(window.permission))
                    permission.items << QString::fromLatin1(window.item);
            }
        }
        return permissions;
    }();
    return table;
}

QStringList names()
{
    // Same order as all(), which the login and the editor depend on.
    QStringList list;
    for (const Permission &permission : all())
        list << permission.name;
    return list;
}

} // namespace Permissions
