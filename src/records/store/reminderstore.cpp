/*
 * Keeps, for each reminder tab, its default day count, settings key, date column and listed
 * fields. It builds the overdue query and the settings reads and writes from these. Every public
 * function reaches a tab's entry through definition, which looks up the tab's position in tabs.
 * The three field lists build on each other, so a later tab shows every column of the earlier
 * ones.
 */
#include "reminderstore.h"

#include "base/settingsfile.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <algorithm>

namespace ReminderStore {
namespace {

struct TabDefinition {
    int defaultDays;
    const char *settingsKey;
    const char *dateColumn;
    QStringList fields;
};

const TabDefinition &definition(Tab tab)
{
    static const QStringList intakeFields = {
        QStringLiteral("串码"),     QStringLiteral("型号"),     QStringLiteral("配件"),
        QStringLiteral("颜色"),     QStringLiteral("价格"),     QStringLiteral("顾客名称"),
        QStringLiteral("电话"),     QStringLiteral("故障现象"), QStringLiteral("处理意见"),
        QStringLiteral("接机日期"), QStringLiteral("接机经手人"), QStringLiteral("接机备注"),
    };
    static const QStringList pickUpFields = intakeFields
        + QStringList{QStringLiteral("已检测"), QStringLiteral("维修价格"), QStringLiteral("检测日期"),
                      QStringLiteral("检测经手人"), QStringLiteral("检测备注")};
    static const QStringList repairFields = pickUpFields
        + QStringList{QStringLiteral("已维修"), QStringLiteral("退货"),   QStringLiteral("维修日期"),
                      QStringLiteral("维修经手人"), QStringLiteral("维修备注"), QStringLiteral("已换机"),
                      QStringLiteral("新串码"), QStringLiteral("新型号"), QStringLiteral("新颜色"),
                      QStringLiteral("新配件"), QStringLiteral("新价格")};
    // Entry i belongs to tabs[i]; reordering one means reordering the other.
    static const TabDefinition definitions[] = {
        {3, "时间1", "接机日期", intakeFields},
        {10, "时间2", "检测日期", pickUpFields},
        {1, "时间3", "维修日期", repairFields},
    };
    return definitions[indexOf(tab)];
}

} // namespace

int indexOf(Tab tab)
{
    const auto found = std::find(std::begin(tabs), std::end(tabs), tab);
    // A tab missing from tabs falls back to position 0 and so uses the intake tab's definition
    // instead of reading past the array.
    return found == std::end(tabs) ? 0 : int(found - std::begin(tabs));
}

int defaultDays(Tab tab) { return definition(tab).defaultDays; }

int days(Tab tab, const QString &text)
{
    bool whole = false;
    const int value = text.toInt(&whole);
    // Texts such as "" or "2.5" give the default; a negative whole number such as "-3" is kept and
    // puts the cut-off after today.
    return whole ? value : defaultDays(tab);
}

QStringList fields(Tab tab) { return definition(tab).fields; }

ListQuery overdue(Tab tab, int days, const QDate &today)
{
    const TabDefinition &tabDefinition = definition(tab);
    // Stored dates are yyyy-MM-dd texts: keep the cut-off within the years they can hold.
    const QDate cutOff = std::clamp(today.addDays(-qint64(days)), QDate(1, 1, 1), QDate(9999, 12, 31));
    const QString column = QString::fromUtf8(tabDefinition.dateColumn);
    // The date test is in parentheses so that its or cannot loosen the stage condition it follows.
    return {QStringLiteral("select %1 from 流水记录 where %2 and (%3 < ? or %3 > ?)%4")
                .arg(tabDefinition.fields.join(QStringLiteral(", ")), PhoneStages::condition(tab), column,
                     Sql::dialect().inTableOrder(QStringLiteral("编号"))),
            Sql::between(today, cutOff)};
}

QString storedDays(Tab tab)
{
    // A missing key reads as the default's digits, for example "10" for the second tab.
    return SettingsFile::text(QString::fromUtf8(definition(tab).settingsKey), QString::number(defaultDays(tab)));
}

bool storeDays(Tab tab, const QString &text)
{
    // An empty text is stored as the default so that a later read gives the same number days would
    // have used.
    return SettingsFile::setText(QString::fromUtf8(definition(tab).settingsKey),
                                 text.isEmpty() ? QString::number(defaultDays(tab)) : text);
}

bool openAtStart() { return SettingsFile::openRemindersAtStart(); }
bool storeOpenAtStart(bool open) { return SettingsFile::setYesNo(QStringLiteral("提醒"), open); }

} // namespace ReminderStore
