#pragma once
// The SQL of the history query: every service record filtered by stage, by one of the four
// stage dates, by customer and by model, or found by a part of its serial; the repair
// remark, the deletion of a record and the rollback of a record by one stage.

#include "stagestore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace HistoryStore {

using ListQuery = StageStore::ListQuery;

// The stage choices in the order the window offers them; 显示全部手机 after them is no stage.
inline constexpr PhoneStage stageChoices[] = {PhoneStage::WaitingPickUp, PhoneStage::InRepair, PhoneStage::Repaired,
                                              PhoneStage::Returned, PhoneStage::SentBack};

// The date choices in the order the window offers them.
enum class DateField {
    Intake,  // 接机日期
    PickUp,  // 检测日期
    Repair,  // 维修日期
    Return,  // 返回日期
    None,    // 查询全部日期
};

struct Filter {
    std::optional<PhoneStage> stage;  // none: every stage
    DateField dateField = DateField::None;
    QDate from;  // both ends included, in either order
    QDate to;
    std::optional<QString> customer;  // a part of 顾客名称; none: every customer
    std::optional<QString> model;     // a part of 型号 or of 新型号; none: every model
};

// The fields of the history list, in list order.
QStringList fields();

// The records the filter lets through, in the table's own order (the order they were booked in).
ListQuery filtered(const Filter &filter);
// The records whose 串码 or 新串码 contains `text`, every other filter aside, oldest intake
// first. `%` and `_` are plain characters.
ListQuery bySerial(const QString &text);

// The distinct stored customers and models, in order, without empty ones.
QStringList customers();
QStringList models();

// Writes 维修备注 of one record. Throws SqlError, or a Refusal when the record is gone.
void setRepairRemark(const QString &number, const QString &remark);
// Deletes one record. Throws SqlError.
void deleteRecord(const QString &number);

// The stage a rollback undoes: the latest one the record has reached.
enum class Rollback {
    None,    // not picked up yet (or no such record): nothing to undo
    PickUp,  // 已检测
    Repair,  // 已维修
    Return,  // 已返回
};

// What a rollback of the record would undo now. Throws SqlError.
Rollback nextRollback(const QString &number);
// Undoes the latest stage of the record and says which one it was; nothing changes when
// it is None. Only that stage's columns are written. Throws SqlError.
Rollback rollBack(const QString &number);

} // namespace HistoryStore
