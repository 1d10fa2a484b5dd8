/*
 * Turns each PhoneStage into its column/value flags and joins them into the WHERE text used by
 * stage queries and by the schema's partial indexes.
 */
#include "phonestage.h"

#include "sql/dialect.h"
#include "sql/sql.h"

#include <QStringList>

namespace PhoneStages {

QList<Flag> flags(PhoneStage stage)
{
    // Each enumerator has a case, so the empty list after the switch is returned only for a value
    // outside the enum.
    switch (stage) {
    case PhoneStage::WaitingPickUp:
        return {{"退货", 0}, {"已检测", 0}};
    case PhoneStage::InRepair:
        return {{"退货", 0}, {"已检测", 1}, {"已返回", 0}, {"已维修", 0}};
    case PhoneStage::WaitingReturn:
        return {{"已维修", 1}, {"已返回", 0}};
    case PhoneStage::Repaired:
        return {{"已维修", 1}, {"退货", 0}, {"已返回", 0}};
    case PhoneStage::Returned:
        return {{"已返回", 1}};
    case PhoneStage::SentBack:
        return {{"退货", 1}};
    }
    return {};
}

QString condition(PhoneStage stage, bool unindexed)
{
    QStringList terms;
    for (const Flag &flag : flags(stage)) {
        const QString column = QString::fromUtf8(flag.column);
        // For example, InRepair gives "退货 = 0 AND 已检测 = 1 AND 已返回 = 0 AND 已维修 = 0". Changing a
        // stage's flags also changes the WHERE text of the partial indexes that Schema builds from
        // it.
        terms << QStringLiteral("%1 = %2").arg(unindexed ? Sql::dialect().unindexed(column) : column).arg(flag.value);
    }
    return terms.join(QStringLiteral(" AND "));
}

} // namespace PhoneStages
