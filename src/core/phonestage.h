#pragma once
// The stages of a phone at the desk, defined once: each stage is one condition on the flags
// of 流水记录, used by the waiting lists, the history's filters and rollbacks, the reminders,
// the dashboard and the partial indexes of the schema that serve them.
//
// A phone is booked in (已检测 0), picked up by a technician (已检测 1), given an outcome
// (已维修 1: repaired, exchanged with 已换机, or sent back unrepaired with 退货) and returned
// to the customer (已返回 1). Some stages overlap: a phone sent back waits for its return too.

#include <QList>
#include <QString>

enum class PhoneStage {
    WaitingPickUp,  // 未领机: booked in, not yet picked up
    InRepair,       // 已领机: picked up, no outcome yet
    WaitingReturn,  // an outcome recorded (sent back too), not yet returned: the return list
    Repaired,       // 已经维修完毕: repaired or exchanged, not sent back, not yet returned
    Returned,       // 已交付给顾客, sent back or not
    SentBack,       // 已退货, returned or not
};

namespace PhoneStages {

// One flag of a stage's condition: the column and the value it must hold.
struct Flag {
    const char *column;
    int value;
};

// The flags of the stage, in the order of its condition.
QList<Flag> flags(PhoneStage stage);
// The stage's condition: "退货 = 0 AND 已检测 = 0". With `unindexed` each flag is written
// so that the planner takes no index for it (Dialect::unindexed), and looks rows up by
// another, narrower condition of the statement.
QString condition(PhoneStage stage, bool unindexed = false);

} // namespace PhoneStages
