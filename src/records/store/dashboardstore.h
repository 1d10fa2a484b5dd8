#pragma once
// The SQL of the service desk's dashboard: how many phones stand at each stage now, how many
// have waited longer than the reminders' days, the phones booked in and returned week by
// week with the median days from intake to return, and the faults and models booked in most
// often of late. The stage conditions are the history query's, the waiting conditions the
// reminders': this file only counts what they list.

#include "historystore.h"
#include "reminderstore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace DashboardStore {

// The stages the dashboard counts, each one filter of the history query; the phones returned
// are those of this month (since its first day).
using Stage = PhoneStage;
inline constexpr Stage allStages[] = {Stage::WaitingPickUp, Stage::InRepair, Stage::Repaired, Stage::Returned,
                                      Stage::SentBack};

// The history filter listing the phones of `stage` as of `today`.
HistoryStore::Filter historyFilter(Stage stage, const QDate &today);
// How many phones that filter lists. Throws SqlError.
int stageCount(Stage stage, const QDate &today);
// How many phones a reminder tab lists with the days kept in the settings file. Throws
// SqlError.
int overdueCount(ReminderStore::Tab tab, const QDate &today);

// One week, Monday to Sunday.
struct Week {
    QDate monday;
    int bookedIn = 0;  // by 接机日期
    int returned = 0;  // by 返回日期
    // The median of the days from 接机日期 to 返回日期 of the phones returned that week;
    // none when no phone was returned.
    std::optional<double> medianDays;
};
// The `count` weeks up to the one holding `today`, oldest first; a week without phones is
// there with zeros. Throws SqlError.
QList<Week> weekly(const QDate &today, int count = 12);

// A value and how many phones were booked in with it.
struct Tally {
    QString value;
    int phones = 0;
};
// The ten 故障现象 / 型号 booked in most often in the `days` days up to `today`, most
// frequent first, equal counts by value; empty values are left out. Throws SqlError.
QList<Tally> topFaults(const QDate &today, int days = 90);
QList<Tally> topModels(const QDate &today, int days = 90);

// Everything the dashboard shows, read at once.
struct Figures {
    QDate today;
    QList<int> stages;   // in the order of allStages
    QList<int> overdue;  // by reminder tab, in tab order
    QList<int> overdueDays;
    QList<Week> weeks;
    QList<Tally> faults;
    QList<Tally> models;
};
// Throws SqlError.
Figures read(const QDate &today);

} // namespace DashboardStore
