/*
 * Holds the menu's child-window table as one list built on first use, and finds an entry by a menu
 * item's object name. forItem scans all() in order and returns a pointer into that same static
 * list, so the pointer stays valid for the rest of the program.
 */
#include "childwindowtable.h"

namespace ChildWindowTable {

const QList<ChildWindowEntry> &all()
{
    // A function-local static is initialised once, on the first call and thread-safely, so every
    // caller and every pointer from forItem sees the same entries.
    static const QList<ChildWindowEntry> table = {
        {MenuItems::Operators, "操作人员设置", "Tcaozuorenyuan", "操作人员设置", "caozuorenyuan.html"},
        {MenuItems::Password, "修改密码", "Txiugaimima", nullptr, "xiugaimima.html"},
        {MenuItems::ShopSettings, "店铺名称及小票打印设置", "Tdayinshezhi", "店铺名称设置", "dayinshezhi.html"},
        {MenuItems::Intake, "接机", "Tjieji", "售后接机", "jieji.html"},
        {MenuItems::PickUp, "维修领机", "Tbaojia", "维修领机", "baojia.html"},
        {MenuItems::Repair, "手机维修报价", "Tweixiu", "手机维修报价", "weixiu.html"},
        {MenuItems::Return, "手机返回交付给顾客", "Tfanhui", "手机返回", "fanhui.html"},
        {MenuItems::History, "手机售后服务历史记录查询", "Txiangxijilu", "报表查询", "xiangxijilu.html"},
        {MenuItems::Reminders, "提醒", "Ttixing", "提醒", "tixing.html"},
        {MenuItems::Dashboard, "服务台概况", "Tgaikuang", "报表查询", "gaikuang.html"},
        {MenuItems::LoanerStock, "备用手机档案管理", "Tbeiyongshouji", "备用手机档案管理", "beiyongshouji.html"},
        {MenuItems::Lending, "备用手机领用", "Tlingyong", "备用手机领用", "lingyong.html"},
        // Full-width parentheses, as stored; the caption has a slash instead.
        {MenuItems::Loans, "备用手机使用情况/返还", "Tshoujifanhuan", "备用手机使用情况（返还）", "shoujifanhuan.html"},
    };
    return table;
}

const ChildWindowEntry *forItem(const QString &item)
{
    for (const ChildWindowEntry &entry : all()) {
        // The match is exact and case-sensitive on the item's object name. An item with no row,
        // such as a command item, yields nullptr.
        if (item == QLatin1String(entry.item))
            return &entry;
    }
    return nullptr;
}

} // namespace ChildWindowTable
