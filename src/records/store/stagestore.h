#pragma once
// The SQL of the later stages of a phone: the pick-up by a technician (已检测), the repair
// outcome (已维修) and the return to the customer (已返回), with the scratch table 临时 that
// holds the batch just saved for its export and the packing-list table 装箱单 that holds the
// phones of the latest return. Every typed price is checked as a number before it is written.
//
// A batch save runs in a transaction of its own that empties the batch's table, writes the
// phones and their rows of that table, and commits before anything is shown: the clerk's
// export dialog or packing-list preview then reads the committed rows, and no transaction
// waits for the clerk.
//     StageStore::pickUp(batch, rows);                 // updates and scratch rows, in list order
//     ... show StageStore::scratchRows(), export them ...

#include "core/phonestage.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace StageStore {

// The stages with a waiting list: PhoneStage::WaitingPickUp, PhoneStage::InRepair and
// PhoneStage::WaitingReturn.
using Stage = PhoneStage;

// One SELECT with the values bound to its "?" in order.
struct ListQuery {
    QString statement;
    QVariantList values;
};

// The fields of 流水记录 a stage's list shows, in its order.
QStringList listFields(Stage stage);
// The columns a stage's list can be searched in, in the order its drop-down offers them.
QStringList searchFields(Stage stage);
// The phones waiting at the stage, oldest intake first. Every list of the return stage also
// has the field 借用备用机: the spare phone of an open loan against the phone's serial, or null.
ListQuery waiting(Stage stage);
// The waiting phones whose `field` contains `text`, oldest intake first; nothing when
// `field` is not one of searchFields(stage), so no typed name ever reaches the SQL.
std::optional<ListQuery> search(Stage stage, const QString &field, const QString &text);
// A statement with the columns of the stage's list and no rows.
ListQuery none(Stage stage);
// The waiting phones of one customer, the whole name matched exactly.
ListQuery ofCustomer(Stage stage, const QString &customer);
// The waiting phones whose goods arrived (客户发货日期) between the two dates, both included,
// in either order.
ListQuery arrivedBetween(Stage stage, const QDate &from, const QDate &to);

// The stored values of the drop-downs, in the order the database returns them, without
// empty ones.
QStringList technicians();    // 维修工程师
QStringList repairRemarks();  // 维修备注
QStringList models();         // 型号
QStringList accessories();    // 配件
QStringList colours();        // 颜色
QStringList customers();      // 顾客名称

// The scratch rows of the latest pick-up or repair batch, in the order they were written.
ListQuery scratchRows();

// What one pick-up save stamps on every phone it takes.
struct PickUpBatch {
    QDate date;
    QString technician;
    QString remark;
    QString operatorNumber;
};

// One ticked phone of a pick-up, with the values corrected in the quote dialog.
struct PickUpRow {
    QString number;  // 编号
    QString fault;
    QString opinion;
    QString price;   // as typed; must be a number
};

// Marks the phones picked up and copies each into 临时, emptied first, in the given order.
// Throws a Refusal, naming the record, on a price that is no number; SqlError on a failing
// statement. Either way nothing is written.
void pickUp(const PickUpBatch &batch, const QList<PickUpRow> &rows);

// What one repair batch stamps on every phone it marks.
struct RepairBatch {
    QDate date;
    QString remark;
    QString operatorNumber;
};

// Marks the phones repaired (not exchanged) and copies each into 临时, emptied first, in
// the given order. Throws a Refusal, naming the record, on a phone no longer waiting for its
// outcome.
void markRepaired(const RepairBatch &batch, const QStringList &numbers);

// Stores a quoted repair price at once: an empty answer is 0. Returns the price stored.
// Throws a Refusal when the answer is no number, or when the phone is no longer in repair
// with the price `shownPrice` its list showed (Claim::changedMeanwhile); nothing is stored then.
double setRepairPrice(const QString &number, double shownPrice, const QString &answer);

// One record with every field; empty when there is none with that number. Throws SqlError.
QSqlRecord record(const QString &number);

// The outcome of one phone recorded in the handling dialog.
struct Outcome {
    QString number;   // 编号
    bool sentBack = false;   // 退货处理: wins over the exchange
    bool exchanged = false;  // 已经换机
    QDate date;
    QString operatorNumber;
    QString remark;   // 维修备注
    // The record's own values, written back.
    QString fault;
    QString opinion;
    QString repairPrice;
    // The new unit of an exchange.
    QString newSerial;
    QString newModel;
    QString newAccessories;
    QString newColour;
    QString newPrice;  // as typed; empty is 0
};

// Writes the outcome with the columns of its kind. Throws a Refusal on a price that is no
// number, SqlError on a failing statement; nothing is written then.
void recordOutcome(const Outcome &outcome);

// The rows of 装箱单, the latest return's, in the order they were written.
ListQuery packingListRows();

// What one return stamps on every phone of the parcel.
struct ReturnBatch {
    QDate date;
    QString waybill;   // 快递单号
    QString remark;    // 返回备注
    QString operatorNumber;
};

// One ticked phone of a return, with the replacement serial as the list shows it (an empty
// one is stored as the empty text).
struct ReturnRow {
    QString number;     // 编号
    QString newSerial;  // 新串码
};

// Marks the phones returned and copies each into 装箱单, emptied first, in the given order.
// Throws a Refusal, naming the record, on a phone no longer waiting for its return.
void markReturned(const ReturnBatch &batch, const QList<ReturnRow> &rows);

// A spare phone the customer holds on an open loan against one of their phones.
struct LentSpare {
    QString spareSerial;  // 备用机串码
    QString spareModel;   // 备用机型号
    QString borrower;     // the loan's 顾客
    QString customer;     // the record's 顾客名称
};

// The spare phones lent on open loans against the serials of these records (by 编号), in
// the records' order and then the order of lending; each loan once. A record without a
// serial has none. Throws SqlError.
QList<LentSpare> lentSpares(const QStringList &numbers);

} // namespace StageStore
