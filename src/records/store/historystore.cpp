#include "historystore.h"

#include "recordvalues.h"
#include "core/serialindex.h"
#include "core/servicerecord.h"
#include "sql/sql.h"

namespace HistoryStore {
namespace {

QString selectList()
{
    return QStringLiteral("select %1 from 流水记录").arg(ServiceRecord::columnList(ServiceRecord::historyFields()));
}

// With `byIndex` false the flags are written as +column: no index is taken for them, so
// that the date range, the narrower look-up, is read from its own index. The phones handed
// back are most of the records: they are read in one pass, never looked up one by one.
QString stageCondition(Stage stage, bool byIndex)
{
    byIndex = byIndex && stage != Stage::Returned;
    QList<std::pair<const char *, int>> flags;
    switch (stage) {
    case Stage::NotPickedUp:
        flags = {{"退货", 0}, {"已检测", 0}};
        break;
    case Stage::PickedUp:
        flags = {{"退货", 0}, {"已检测", 1}, {"已维修", 0}};
        break;
    case Stage::Repaired:
        flags = {{"退货", 0}, {"已检测", 1}, {"已维修", 1}, {"已返回", 0}};
        break;
    case Stage::Returned:
        flags = {{"已检测", 1}, {"已返回", 1}};
        break;
    case Stage::SentBack:
        flags = {{"退货", 1}};
        break;
    case Stage::All:
        break;
    }
    QStringList terms;
    for (const auto &[column, value] : flags)
        terms << QStringLiteral("%1%2 = %3").arg(byIndex ? QString() : QStringLiteral("+"), QString::fromUtf8(column)).arg(value);
    return terms.join(QStringLiteral(" and "));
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
    return {};
}

// From this many records found on, a serial search reads them in intake order from an
// index instead of sorting them all.
constexpr int ManyFound = 5000;

} // namespace

QStringList fields() { return ServiceRecord::historyFields(); }

ListQuery filtered(const Filter &filter)
{
    QStringList conditions;
    QVariantList values;
    const QString column = dateColumn(filter.dateField);
    if (const QString stage = stageCondition(filter.stage, column.isEmpty()); !stage.isEmpty())
        conditions << stage;
    if (!column.isEmpty()) {
        conditions << QStringLiteral("%1 between ? and ?").arg(column);
        values << Sql::between(filter.from, filter.to);
    }
    if (filter.customer) {
        conditions << QStringLiteral("顾客名称 like ? escape '\\'");
        values << Sql::containsPattern(*filter.customer);
    }
    if (filter.model) {
        conditions << QStringLiteral("(型号 like ? escape '\\' or 新型号 like ? escape '\\')");
        values << Sql::containsPattern(*filter.model) << Sql::containsPattern(*filter.model);
    }
    QString statement = selectList();
    if (!conditions.isEmpty())
        statement += QStringLiteral(" where (") + conditions.join(QStringLiteral(") and (")) + QLatin1Char(')');
    return {statement, values};
}

ListQuery bySerial(const QString &text)
{
    const QString pattern = Sql::containsPattern(text);
    const QString serialMatches = QStringLiteral("(串码 like ? escape '\\' or 新串码 like ? escape '\\')");
    const QString order = QStringLiteral(" order by 接机日期, 编号");
    if (!SerialIndex::canLookUp(text))
        return {selectList() + QStringLiteral(" where ") + serialMatches + order, {pattern, pattern}};
    // SQLite only: 串码索引 is the FTS5 trigram index over 串码 and 新串码 (core/schema.cpp).
    // It finds every record holding the text's three-character pieces in that order; the
    // LIKE then keeps exactly the records a plain substring test keeps.
    const QString found = QStringLiteral("select rowid from 串码索引 where 串码索引 match ?");
    // A few records found are looked up one by one and put in order. Many (a common piece
    // of a serial) would all be read and sorted before the first page shows; they are
    // picked instead from the intake-date index in its order, the index's records tested
    // against the ones found (+rowid: not looked up one by one), so that the first page
    // needs only as many of the index's records as it takes to find its rows.
    const bool many = Sql::scalar(QStringLiteral("select count(*) from (%1 limit ?)").arg(found),
                                  {SerialIndex::phrase(text), ManyFound})
                          .toInt()
                      >= ManyFound;
    return {selectList() + QStringLiteral(" where %1rowid in (%2) and ").arg(many ? QStringLiteral("+") : QString(), found)
                + serialMatches + order,
            {SerialIndex::phrase(text), pattern, pattern}};
}

QStringList customers() { return RecordValues::distinct(QStringLiteral("顾客名称")); }
QStringList models() { return RecordValues::distinct(QStringLiteral("型号")); }

void setRepairRemark(const QString &number, const QString &remark)
{
    Sql::exec(QStringLiteral("update 流水记录 set 维修备注 = ? where 编号 = ?"), {remark, number});
}

void deleteRecord(const QString &number)
{
    Sql::exec(QStringLiteral("delete from 流水记录 where 编号 = ?"), {number});
}

Rollback nextRollback(const QString &number)
{
    QSqlQuery query =
        Sql::exec(QStringLiteral("select 已检测, 已维修, 已返回 from 流水记录 where 编号 = ?"), {number});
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
    Sql::Transaction transaction;
    const Rollback step = nextRollback(number);
    switch (step) {
    case Rollback::Return:
        Sql::exec(QStringLiteral("update 流水记录 set 已返回 = 0, 返回日期 = null, 返回备注 = null, 返回经手人 = null,"
                                 " 快递单号 = null where 编号 = ?"),
                  {number});
        break;
    case Rollback::Repair:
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
