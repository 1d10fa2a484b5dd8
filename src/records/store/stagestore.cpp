#include "stagestore.h"

#include "claim.h"
#include "recordvalues.h"

#include "core/session.h"

#include "sql/dialect.h"
#include "sql/sql.h"

#include <QSet>

namespace StageStore {
namespace {

// The fields each list shows. The schema keeps a partial index per stage with these very
// columns and the stage's condition (流水记录_待领机, 流水记录_待维修, 流水记录_待返回), so a
// list or a search is read from the index alone; change them together.
const QString pickUpFields = QStringLiteral(
    "编号, 串码, 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 维修价格, 客户要求,"
    " 客户发货日期");
const QString repairFields = QStringLiteral(
    "编号, 串码, 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 检测日期, 维修价格, 维修工程师,"
    " 检测备注, 客户要求, 客户发货日期, 处理意见, 接机日期, 接机备注");

const QString returnFields = QStringLiteral(
    "编号, 串码, 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 客户要求, 客户发货日期,"
    " 接机日期, 接机备注, 检测日期, 维修日期, 维修价格, 维修工程师, 维修备注, 已换机, 新串码, 新型号,"
    " 新颜色, 新配件, 新价格");

// The return list also shows the spare phone lent on an open loan against the phone, which
// the customer gives back when the phone goes home. A loan names the customer's phone by the
// serial it came in with (串码), never by an exchange's new unit, which the customer has not
// had yet. The open loans' serials (领用记录_未返还故障机) are read once into a set that every
// phone of the list is looked up in; only a phone found there is looked up again for its
// spare phone. That costs the list less than half of what a look-up of the spare phone for
// every phone would.
const QString returnListFields = returnFields + QStringLiteral(
    ", case when 串码 <> '' and 串码 in (select 故障机串码 from 领用记录 where 已返还 = 0)"
    " then (select min(l.备用机串码) from 领用记录 l where l.故障机串码 = 流水记录.串码 and l.已返还 = 0)"
    " end as 借用备用机");

// The columns of 临时 a batch fills; the export grid shows the others empty.
const QString scratchFields = QStringLiteral(
    "编号, 串码, 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 客户要求, 客户发货日期,"
    " 维修工程师, 检测备注, 检测日期, 维修价格, 接机日期, 接机备注, 维修备注, 维修日期");

// The columns of 装箱单 a return fills, and the fields of 流水记录 they are copied from.
const QString packingListFields = QStringLiteral(
    "串码, 型号, 配件, 颜色, 顾客名称, 客户要求, 客户发货日期, 处理意见, 维修工程师, 新串码");

// A stage's list: the fields of 流水记录 it shows and what its statement selects (the fields
// and any mark of the list's own).
struct StageList {
    const QString &fields;
    const QString &selected;
};

StageList listOf(Stage stage)
{
    switch (stage) {
    case Stage::InRepair:
        return {repairFields, repairFields};
    case Stage::WaitingReturn:
        return {returnFields, returnListFields};
    default:
        break;
    }
    return {pickUpFields, pickUpFields};
}

QString listStatement(Stage stage, const QString &extraCondition)
{
    return QStringLiteral("select %1 from 流水记录 where %2%3 order by 接机日期, 编号")
        .arg(listOf(stage).selected, PhoneStages::condition(stage), extraCondition);
}

// Empties this desk's rows of a scratch table (临时, 装箱单) for a new batch.
void clearDeskRows(const QString &table)
{
    Sql::exec(QStringLiteral("delete from %1 where 服务台 = ?").arg(table), {Session::desk()});
}

// Copies a record as it now stands into 临时, with the given fields, as line `line` of this
// desk's batch.
void copyToScratch(const QString &fields, const QString &number, int line)
{
    Sql::exec(QStringLiteral("insert into 临时(行号, 服务台, %1) select ?, ?, %1 from 流水记录 where 编号 = ?").arg(fields),
              {line, Session::desk(), number});
}


QString priceWhat(const QString &number)
{
    return QStringLiteral("单据编号%1的维修价格").arg(number);
}

} // namespace

QStringList listFields(Stage stage) { return listOf(stage).fields.split(QStringLiteral(", ")); }

QStringList searchFields(Stage stage)
{
    QStringList fields{QStringLiteral("顾客名称"), QStringLiteral("电话"), QStringLiteral("串码"),
                       QStringLiteral("型号"), QStringLiteral("配件")};
    if (stage == Stage::InRepair)
        fields << QStringLiteral("处理意见");
    return fields;
}

ListQuery waiting(Stage stage) { return {listStatement(stage, QString()), {}}; }

std::optional<ListQuery> search(Stage stage, const QString &field, const QString &text)
{
    if (!searchFields(stage).contains(field))
        return std::nullopt;
    return ListQuery{listStatement(stage, QStringLiteral(" and ") + Sql::dialect().contains(QStringLiteral("\"%1\"").arg(field))),
                     {Sql::containsPattern(text)}};
}

ListQuery none(Stage stage) { return {listStatement(stage, QStringLiteral(" and 0 = 1")), {}}; }

ListQuery ofCustomer(Stage stage, const QString &customer)
{
    return {listStatement(stage, QStringLiteral(" and 顾客名称 = ?")), {customer}};
}

ListQuery arrivedBetween(Stage stage, const QDate &from, const QDate &to)
{
    return {listStatement(stage, QStringLiteral(" and 客户发货日期 between ? and ?")), Sql::between(from, to)};
}

QStringList technicians() { return RecordValues::distinct(QStringLiteral("维修工程师")); }
QStringList repairRemarks() { return RecordValues::distinct(QStringLiteral("维修备注")); }
QStringList models() { return RecordValues::distinct(QStringLiteral("型号")); }
QStringList accessories() { return RecordValues::distinct(QStringLiteral("配件")); }
QStringList colours() { return RecordValues::distinct(QStringLiteral("颜色")); }
QStringList customers() { return RecordValues::distinct(QStringLiteral("顾客名称")); }

ListQuery scratchRows()
{
    return {QStringLiteral("select %1 from 临时 where 服务台 = ? order by 行号").arg(scratchFields), {Session::desk()}};
}

void pickUp(const PickUpBatch &batch, const QList<PickUpRow> &rows)
{
    // The quoted price goes into the scratch row too, so that the export's price total
    // adds up the batch instead of showing 0.
    const QString fields = QStringLiteral(
        "编号, 串码, 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 客户要求,"
        " 客户发货日期, 维修工程师, 检测备注, 检测日期, 维修价格");
    // Only a phone still waiting: another desk may have picked it up since the list was read.
    const QString update = QStringLiteral("update 流水记录 set 已检测 = 1, 检测日期 = ?, 检测经手人 = ?, 检测备注 = ?,"
                                          " 故障现象 = ?, 处理意见 = ?, 维修价格 = ?, 维修工程师 = ? where 编号 = ? and %1")
                               .arg(PhoneStages::condition(Stage::WaitingPickUp));
    Sql::inTransaction([&] {
        clearDeskRows(QStringLiteral("临时"));
        int line = 0;
        for (const PickUpRow &row : rows) {
            const double price = Sql::userNumber(row.price, priceWhat(row.number));
            Claim::require(Sql::exec(update, {Sql::dateValue(batch.date), batch.operatorNumber, batch.remark, row.fault,
                                              row.opinion, price, batch.technician, row.number}),
                           row.number);
            copyToScratch(fields, row.number, ++line);
        }
    });
}

void markRepaired(const RepairBatch &batch, const QStringList &numbers)
{
    // Only a phone still waiting: the list is not reread after the handling dialog, and an
    // outcome recorded there or by another desk (an exchange, a phone sent back) must not be
    // overwritten.
    const QString update = QStringLiteral("update 流水记录 set 维修日期 = ?, 维修经手人 = ?, 维修备注 = ?, 已维修 = 1,"
                                          " 已换机 = 0 where 编号 = ? and %1")
                               .arg(PhoneStages::condition(Stage::InRepair));
    Sql::inTransaction([&] {
        clearDeskRows(QStringLiteral("临时"));
        int line = 0;
        for (const QString &number : numbers) {
            Claim::require(Sql::exec(update, {Sql::dateValue(batch.date), batch.operatorNumber, batch.remark, number}),
                           number);
            copyToScratch(scratchFields, number, ++line);
        }
    });
}

double setRepairPrice(const QString &number, double shownPrice, const QString &answer)
{
    const double price = Sql::userNumberOrZero(answer, priceWhat(number));
    // Only the price the list showed, of a phone still in repair.
    const QSqlQuery update = Sql::exec(
        QStringLiteral("update 流水记录 set 维修价格 = ? where 编号 = ? and coalesce(维修价格, 0) = ? and %1")
            .arg(PhoneStages::condition(Stage::InRepair)),
        {price, number, shownPrice});
    if (update.numRowsAffected() != 1)
        throw Refusal(Claim::changedMeanwhile(number));
    return price;
}

QSqlRecord record(const QString &number)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select * from 流水记录 where 编号 = ?"), {number});
    return query.next() ? query.record() : QSqlRecord();
}

void recordOutcome(const Outcome &outcome)
{
    const double repairPrice = Sql::userNumber(outcome.repairPrice, priceWhat(outcome.number));
    QString statement;
    QVariantList values;
    if (outcome.sentBack) {
        statement = QStringLiteral("update 流水记录 set 已维修 = 1, 退货 = 1, 故障现象 = ?, 处理意见 = ?, 维修价格 = ?");
        values = {outcome.fault, outcome.opinion, repairPrice};
    } else if (outcome.exchanged) {
        const double newPrice = Sql::userNumberOrZero(outcome.newPrice, QStringLiteral("新价格"));
        statement = QStringLiteral("update 流水记录 set 维修日期 = ?, 维修经手人 = ?, 维修备注 = ?, 已维修 = 1,"
                                   " 已换机 = 1, 新串码 = ?, 新型号 = ?, 新配件 = ?, 新颜色 = ?, 新价格 = ?,"
                                   " 故障现象 = ?, 处理意见 = ?, 维修价格 = ?");
        values = {Sql::dateValue(outcome.date), outcome.operatorNumber, outcome.remark, outcome.newSerial,
                  outcome.newModel, outcome.newAccessories, outcome.newColour, newPrice, outcome.fault,
                  outcome.opinion, repairPrice};
    } else {
        statement = QStringLiteral("update 流水记录 set 维修日期 = ?, 维修经手人 = ?, 维修备注 = ?, 已维修 = 1,"
                                   " 已换机 = 0, 故障现象 = ?, 处理意见 = ?, 维修价格 = ?");
        values = {Sql::dateValue(outcome.date), outcome.operatorNumber, outcome.remark, outcome.fault,
                  outcome.opinion, repairPrice};
    }
    // Only a phone still in repair: another desk may have recorded an outcome meanwhile.
    statement += QStringLiteral(" where 编号 = ? and ") + PhoneStages::condition(Stage::InRepair);
    values << outcome.number;
    Sql::inTransaction([&] { Claim::require(Sql::exec(statement, values), outcome.number); });
}

ListQuery packingListRows()
{
    return {QStringLiteral("select %1 from 装箱单 where 服务台 = ? order by 行号").arg(packingListFields), {Session::desk()}};
}

void markReturned(const ReturnBatch &batch, const QList<ReturnRow> &rows)
{
    // Only a phone still waiting (not returned or rolled back since the list was read, here or
    // at another desk) is returned; the update claims it before its packing-list line is copied.
    const QString update = QStringLiteral("update 流水记录 set 返回日期 = ?, 返回经手人 = ?, 返回备注 = ?, 快递单号 = ?,"
                                          " 已返回 = 1, 新串码 = ? where 编号 = ? and %1")
                               .arg(PhoneStages::condition(Stage::WaitingReturn));
    // The copy takes the record as stored, with the serial the list holds.
    const QString copy = QStringLiteral("insert into 装箱单(行号, 服务台, %1) select ?, ?, 串码, 型号, 配件, 颜色, 顾客名称,"
                                        " 客户要求, 客户发货日期, 处理意见, 维修工程师, ? from 流水记录 where 编号 = ?")
                             .arg(packingListFields);
    const QVariant date = Sql::dateValue(batch.date);
    Sql::inTransaction([&] {
        clearDeskRows(QStringLiteral("装箱单"));
        int line = 0;
        for (const ReturnRow &row : rows) {
            const QVariant newSerial = Sql::textValue(row.newSerial);
            Claim::require(Sql::exec(update, {date, batch.operatorNumber, batch.remark, batch.waybill, newSerial, row.number}),
                           row.number);
            Sql::exec(copy, {++line, Session::desk(), newSerial, row.number});
        }
    });
}

QList<LentSpare> lentSpares(const QStringList &numbers)
{
    const QString statement = QStringLiteral(
        "select l.序号, l.备用机串码, l.备用机型号, l.顾客, r.顾客名称 from 流水记录 r"
        " join 领用记录 l on l.故障机串码 = r.串码 where r.编号 = ? and r.串码 <> '' and l.已返还 = 0 order by l.序号");
    QList<LentSpare> spares;
    QSet<qint64> loans;  // a loan comes once, also when two of the phones share its serial
    for (const QString &number : numbers) {
        QSqlQuery query = Sql::exec(statement, {number});
        while (query.next()) {
            if (loans.contains(query.value(0).toLongLong()))
                continue;
            loans.insert(query.value(0).toLongLong());
            spares << LentSpare{Sql::text(query.value(1)), Sql::text(query.value(2)), Sql::text(query.value(3)),
                                Sql::text(query.value(4))};
        }
    }
    return spares;
}

} // namespace StageStore
