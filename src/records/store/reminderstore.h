#pragma once
// The SQL of the reminders: the phones that have waited longer than a number of days at one
// of the three stages after intake, and the day counts kept in the settings file.

#include "stagestore.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace ReminderStore {

using ListQuery = StageStore::ListQuery;

// A tab lists the phones of one stage by the date they reached it: PhoneStage::WaitingPickUp
// by 接机日期, PhoneStage::InRepair by 检测日期 and PhoneStage::Repaired by 维修日期.
using Tab = PhoneStage;
inline constexpr Tab tabs[] = {PhoneStage::WaitingPickUp, PhoneStage::InRepair, PhoneStage::Repaired};

// The position of a tab among `tabs`.
int indexOf(Tab tab);

// The days a tab uses when its text is no whole number: 3, 10 and 1.
int defaultDays(Tab tab);
// The days a tab's text stands for: the whole number it holds, or the tab's default.
int days(Tab tab, const QString &text);

// The fields a tab lists, in list order.
QStringList fields(Tab tab);
// The phones of the tab's stage whose date lies before `today` minus `days` (or after
// today): a phone dated exactly `days` days ago is not listed yet. A phone without a date
// is never listed.
ListQuery overdue(Tab tab, int days, const QDate &today);

// The settings file's day text of a tab ("时间1" to "时间3"), its default when missing.
QString storedDays(Tab tab);
// Writes a tab's day text; an empty text is written as the tab's default. False when the
// file cannot be written.
bool storeDays(Tab tab, const QString &text);
// Whether the reminders open by themselves after the login ("提醒").
bool openAtStart();
bool storeOpenAtStart(bool open);

} // namespace ReminderStore
