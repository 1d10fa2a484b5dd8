#include "recordvalues.h"

#include "core/servicerecord.h"
#include "sql/sql.h"

namespace RecordValues {

QStringList distinct(const QString &column)
{
    // Only the columns that offer their values, each with an index of its own
    // (core/schema.cpp): the walk below costs one index look-up per value, not a pass over
    // every record.
    const ServiceRecord::Field *field = ServiceRecord::field(column);
    if (!field || !field->offersValues)
        return {};
    // From one value to the next larger one, skipping the rows in between. Both steps say
    // "> ''": an index that holds only the filled values (WHERE column > '') serves a
    // statement that states its condition.
    QSqlQuery query = Sql::exec(QStringLiteral(
        "with recursive value(v) as ("
        " select min(\"%1\") from 流水记录 where \"%1\" > ''"
        " union all"
        " select (select min(\"%1\") from 流水记录 where \"%1\" > value.v and \"%1\" > '')"
        " from value where value.v is not null)"
        " select v from value where v is not null").arg(column));
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace RecordValues
