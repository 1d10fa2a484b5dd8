#include "recordvalues.h"

#include "platform/sql.h"

namespace RecordValues {
namespace {

// Each has an index of its own (app/schema.cpp), so the walk below costs one index look-up
// per value, not a pass over every record.
const QStringList OfferedColumns = {
    QStringLiteral("顾客名称"), QStringLiteral("电话"),     QStringLiteral("型号"),
    QStringLiteral("颜色"),     QStringLiteral("配件"),     QStringLiteral("故障现象"),
    QStringLiteral("处理意见"), QStringLiteral("客户要求"), QStringLiteral("接机备注"),
    QStringLiteral("维修工程师"), QStringLiteral("维修备注"),
};

} // namespace

QStringList distinct(const QString &column)
{
    if (!OfferedColumns.contains(column))
        return {};
    // From one value to the next larger one, skipping the rows in between.
    QSqlQuery query = Sql::exec(QStringLiteral(
        "with recursive value(v) as ("
        " select min(\"%1\") from 流水记录 where \"%1\" > ''"
        " union all"
        " select (select min(\"%1\") from 流水记录 where \"%1\" > value.v) from value where value.v is not null)"
        " select v from value where v is not null").arg(column));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace RecordValues
