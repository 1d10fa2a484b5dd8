/*
 * Checks and stores one intake save of phones. check runs first and throws a Problem for the first
 * thing that stops the save: no customer, no phone, a partly filled row, or no row naming a model.
 * save then takes the numbering lock, one batch number and consecutive record numbers inside one
 * transaction, and inserts each row that names a model. latestPhone reads back the phone of a
 * customer's newest intake.
 */
#include "intakestore.h"

#include "recordnumber.h"
#include "core/serialindex.h"
#include "sql/dialect.h"
#include "sql/sql.h"

namespace IntakeStore {
namespace {

// Eighteen columns, sixteen of them bound in the order save passes its values; 退货 and 已检测 start at
// 0 for every new record.
const QString InsertStatement = QStringLiteral(
    "insert into 流水记录(客户要求, 客户发货日期, 编号1, 编号, 串码, 型号, 配件, 颜色, 价格,"
    " 顾客名称, 电话, 故障现象, 处理意见, 接机备注, 接机日期, 接机经手人, 退货, 已检测)"
    " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");

} // namespace

bool Row::isEmpty() const
{
    for (const QString *cell : {&model, &serial, &colour, &accessories, &price, &fault, &opinion, &request, &remark}) {
        if (!cell->isEmpty())
            return false;
    }
    return true;
}

bool Row::isComplete() const
{
    return !model.isEmpty() && !accessories.isEmpty() && !request.isEmpty();
}

void check(const Header &header, const QList<Row> &rows)
{
    // The customer and the phone are checked before any row, so a missing name is reported even
    // when a row is also incomplete; among rows, the first incomplete one in grid order is named.
    if (header.customer.isEmpty())
        throw Problem(Problem::Focus::Customer, QStringLiteral("顾客名称不能为空!"), QStringLiteral("系统提示"), true);
    if (header.phone.isEmpty())
        throw Problem(Problem::Focus::Phone, QStringLiteral("联系电话不能为空!"), QStringLiteral("系统提示"), true);
    bool anyModel = false;
    for (const Row &row : rows) {
        // A row with anything in it must carry all three of 型号, 配件 and 客户要求.
        if (!row.isEmpty() && !row.isComplete())
            throw Problem(Problem::Focus::Row, QStringLiteral("请将表格填写完整！"), QStringLiteral("提示"), false, row.row);
        // A row with only a serial or a colour never gets here, because it already failed the
        // completeness check above.
        anyModel = anyModel || !row.model.isEmpty();
    }
    if (!anyModel)
        throw Problem(Problem::Focus::None, QStringLiteral("对不起！空表不能保存！"), QStringLiteral("提示"), false);
}

int save(const Header &header, const QList<Row> &rows,
         const std::function<void(const Row &, const QString &)> &numbered)
{
    int stored = 0;
    Sql::inTransaction([&] {
        // Every number is taken inside the transaction, after the numbering lock, so that no
        // other desk's save can take the same ones meanwhile.
        RecordNumber::takeNumbering();
        const QString batch = RecordNumber::nextBatch();
        Sql::Prepared insert(InsertStatement);
        // Set again at the start of the work, so the count returned is that of the rows inserted
        // in this run.
        stored = 0;
        QString record;
        Sql::dialect().insertMany(SerialIndex::records(), [&] {
            for (const Row &row : rows) {
                // Rows without a model take no number, so numbers stay consecutive: after a
                // maximum of 0000000007, grid rows 1 and 3 with models and row 2 empty get
                // 0000000008 and 0000000009.
                if (row.model.isEmpty())
                    continue;
                // The largest number is looked up once; the batch's own follow it.
                record = record.isEmpty() ? RecordNumber::nextRecord() : RecordNumber::after(record);
                // numbered hears a row's number before its price is checked, so it may hear
                // numbers that a later failing price rolls back.
                if (numbered)
                    numbered(row, record);
                const double price = Sql::userNumberOrZero(row.price, QStringLiteral("第%1行的价格").arg(row.row));
                const auto text = &Sql::textValue;
                insert.exec({text(row.request), Sql::dateValue(header.arrival), batch, record, text(row.serial),
                             text(row.model), text(row.accessories), text(row.colour), price, text(header.customer),
                             text(header.phone), text(row.fault), text(row.opinion), text(row.remark),
                             Sql::dateValue(header.intake), header.operatorNumber});
                ++stored;
            }
        });
    });
    return stored;
}

QString latestPhone(const QString &customer)
{
    return Sql::text(Sql::scalar(
        QStringLiteral("select 电话 from 流水记录 where 顾客名称 = ? order by 接机日期 desc limit 1"), {customer}));
}

} // namespace IntakeStore
