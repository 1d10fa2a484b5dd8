/*
 * Builds the history window's statements and writes. Every list selects the history fields from
 * 流水记录. filtered joins the chosen conditions with and, wrapping each in parentheses, and binds
 * their values in placeholder order. bySerial searches the serial index instead. The writes go by
 * record number; rollBack reads the stage flags through nextRollback and clears only that stage's
 * columns.
 */
#include "historystore.h"

#include "recordvalues.h"
#include "core/serialindex.h"
#include "core/servicerecord.h"
#include "sql/dialect.h"
#include "sql/sql.h"

namespace HistoryStore {
namespace {

QString selectList()
{
    return QStringLiteral("select %1 from 流水记录").arg(ServiceRecord::columnList(ServiceRecord::historyFields()));
}

// With a date range the stage's flags are taken without an index, so that the range, the
// narrower look-up, is read from its own index. The phones handed back are most of the
// records: they are read in one pass, never looked up one by one.
QString stageCondition(PhoneStage stage, bool byDate)
{
    // Returned always gets the form a dated filter gets, with or without a date range.
    return PhoneStages::condition(stage, byDate || stage == PhoneStage::Returned);
}

QString dateColumn(DateField field)
{
    switch (field) {
    case DateField::Intake:
        return QStringLiteral("接机日期");
    case DateField::PickUp:
        return QStringLiteral("检测日期");
    case DateField::Repair:
        return QStringLiteral("维修日期");
    case DateField::Return:
        return QStringLiteral("返回日期");
    case DateField::None:
        break;
    }
    // None gives an empty column, which filtered reads as no date filter.
    return {};
}

} // namespace

QStringList fields() { return ServiceRecord::historyFields(); }

ListQuery filtered(const Filter &filter)
{
    QStringList conditions;
    QVariantList values;
    const QString column = dateColumn(filter.dateField);
    if (filter.stage)
        conditions << stageCondition(*filter.stage, !column.isEmpty());
    if (!column.isEmpty()) {
        conditions << QStringLiteral("%1 between ? and ?").arg(column);
        values << Sql::between(filter.from, filter.to);
    }
    const Dialect &dialect = Sql::dialect();
    if (filter.customer) {
        conditions << dialect.contains(QStringLiteral("顾客名称"));
        values << Sql::containsPattern(*filter.customer);
    }
    if (filter.model) {
        // The or stays inside one condition; the parentheses added by the join keep it from
        // spreading over the others. The pattern is bound twice, once per placeholder.
        conditions << QStringLiteral("%1 or %2").arg(dialect.contains(QStringLiteral("型号")), dialect.contains(QStringLiteral("新型号")));
        values << Sql::containsPattern(*filter.model) << Sql::containsPattern(*filter.model);
    }
    QString statement = selectList();
    // Example: a customer and a model filter give where (customer) and (model or new model) with
    // three bound values.
    if (!conditions.isEmpty())
        statement += QStringLiteral(" where (") + conditions.join(QStringLiteral(") and (")) + QLatin1Char(')');
    return {statement + dialect.inTableOrder(QStringLiteral("编号")), values};
}

ListQuery bySerial(const QString &text)
{
    const Condition found = Sql::dialect().holdsPiece(SerialIndex::records(), text);
    return {selectList() + QStringLiteral(" where ") + found.sql + QStringLiteral(" order by 接机日期, 编号"), found.values};
}

QStringList customers() { return RecordValues::distinct(QStringLiteral("顾客名称")); }
QStringList models() { return RecordValues::distinct(QStringLiteral("型号")); }

void setRepairRemark(const QString &number, const QString &remark)
{
    const QSqlQuery query = Sql::exec(QStringLiteral("update 流水记录 set 维修备注 = ? where 编号 = ?"), {remark, number});
    // No affected row is taken to mean the record is gone.
    if (query.numRowsAffected() == 0)
        throw Refusal(QStringLiteral("单据编号%1的记录已不存在，可能已被删除").arg(number));
}

void deleteRecord(const QString &number)
{
    // Affected rows are not checked, so deleting a record already gone passes silently.
    Sql::exec(QStringLiteral("delete from 流水记录 where 编号 = ?"), {number});
}

Rollback nextRollback(const QString &number)
{
    QSqlQuery query =
        Sql::exec(QStringLiteral("select 已检测, 已维修, 已返回 from 流水记录 where 编号 = ?"), {number});
    // The flags are read from the latest stage back, so a returned record undoes its return first
    // even though its repair flag is also set.
    if (!query.next() || !Sql::yesNo(query.value(0)))
        return Rollback::None;
    if (Sql::yesNo(query.value(2)))
        return Rollback::Return;
    if (Sql::yesNo(query.value(1)))
        return Rollback::Repair;
    return Rollback::PickUp;
}

Rollback rollBack(const QString &number)
{
    // The flag read and its update share the transaction; None returns before the commit, having
    // written nothing.
    Sql::Transaction transaction;
    const Rollback step = nextRollback(number);
    switch (step) {
    case Rollback::Return:
        Sql::exec(QStringLiteral("update 流水记录 set 已返回 = 0, 返回日期 = null, 返回备注 = null, 返回经手人 = null,"
                                 " 快递单号 = null where 编号 = ?"),
                  {number});
        break;
    case Rollback::Repair:
        // Prices go back to 0 rather than null, and 快递单号 is cleared here as it is when undoing a
        // return.
        Sql::exec(QStringLiteral("update 流水记录 set 已维修 = 0, 已换机 = 0, 退货 = 0, 维修价格 = 0, 维修日期 = null,"
                                 " 新串码 = null, 新型号 = null, 新配件 = null, 新颜色 = null, 新价格 = 0,"
                                 " 维修备注 = null, 维修经手人 = null, 快递单号 = null where 编号 = ?"),
                  {number});
        break;
    case Rollback::PickUp:
        Sql::exec(QStringLiteral("update 流水记录 set 已检测 = 0, 检测日期 = null, 检测备注 = null, 检测经手人 = null,"
                                 " 维修工程师 = null where 编号 = ?"),
                  {number});
        break;
    case Rollback::None:
        return step;
    }
    transaction.commit();
    return step;
}

} // namespace HistoryStore
