#include "dashboardstore.h"

#include "sql/sql.h"

#include <algorithm>
#include <map>

namespace DashboardStore {
namespace {

using ReminderStore::Tab;

constexpr int topCount = 10;

// The number of rows a list statement yields, counted by the database.
int rowCount(const StageStore::ListQuery &query)
{
    return Sql::scalar(QStringLiteral("select count(*) from (%1) as listed").arg(query.statement), query.values).toInt();
}

// The days a reminder tab waits, as the settings file keeps them.
int daysKept(Tab tab) { return ReminderStore::days(tab, ReminderStore::storedDays(tab)); }

QDate mondayOf(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }

// The middle value of days counted `phones` times each, the mean of the two middle ones
// for an even number of phones.
std::optional<double> median(const std::map<qint64, int> &phonesByDays)
{
    qint64 total = 0;
    for (const auto &[days, phones] : phonesByDays)
        total += phones;
    if (total == 0)
        return std::nullopt;
    // The values at the 0-based positions (total - 1) / 2 and total / 2 of the sorted list.
    const qint64 lowPosition = (total - 1) / 2;
    const qint64 highPosition = total / 2;
    std::optional<qint64> low;
    qint64 seen = 0;
    for (const auto &[days, phones] : phonesByDays) {
        seen += phones;
        if (!low && seen > lowPosition)
            low = days;
        if (seen > highPosition)
            return (*low + days) / 2.0;
    }
    return std::nullopt;
}

// `column` is one of the two fixed names below, never a text from a control.
QList<Tally> top(const QString &column, const QDate &today, int days)
{
    QSqlQuery query = Sql::exec(QStringLiteral("select %1, count(*) from 流水记录 where 接机日期 between ? and ?"
                                               " and %1 <> '' group by %1")
                                    .arg(column),
                                Sql::between(today.addDays(1 - qint64(days)), today));
    QList<Tally> tallies;
    while (query.next())
        tallies.append({Sql::text(query.value(0)), query.value(1).toInt()});
    const auto order = [](const Tally &a, const Tally &b) {
        return a.phones != b.phones ? a.phones > b.phones : a.value < b.value;
    };
    const auto end = tallies.size() > topCount ? tallies.begin() + topCount : tallies.end();
    std::partial_sort(tallies.begin(), end, tallies.end(), order);
    tallies.erase(end, tallies.end());
    return tallies;
}

} // namespace

HistoryStore::Filter historyFilter(Stage stage, const QDate &today)
{
    HistoryStore::Filter filter;
    filter.stage = stage;
    if (stage == Stage::Returned) {
        filter.dateField = HistoryStore::DateField::Return;
        filter.from = QDate(today.year(), today.month(), 1);
        filter.to = today;
    }
    return filter;
}

int stageCount(Stage stage, const QDate &today) { return rowCount(HistoryStore::filtered(historyFilter(stage, today))); }

int overdueCount(Tab tab, const QDate &today)
{
    return rowCount(ReminderStore::overdue(tab, daysKept(tab), today));
}

QList<Week> weekly(const QDate &today, int count)
{
    QList<Week> weeks;
    const QDate first = mondayOf(today).addDays(-7 * qint64(count - 1));
    const QDate last = first.addDays(7 * qint64(count) - 1);
    for (int i = 0; i < count; ++i)
        weeks.append({first.addDays(7 * qint64(i)), 0, 0, std::nullopt});
    // The week of a stored date, or -1 for a text that reads as no date of the range.
    const auto weekOf = [&](const QVariant &stored) {
        const QDate day = Sql::date(stored);
        return day.isValid() && day >= first && day <= last ? int(first.daysTo(day) / 7) : -1;
    };

    // Each statement reads one date index over the range and hands back a row per day (and
    // per intake day): the weeks and the median are made here, the same on every database.
    QSqlQuery bookedIn = Sql::exec(QStringLiteral("select 接机日期, count(*) from 流水记录"
                                                  " where 接机日期 between ? and ? group by 接机日期"),
                                   {Sql::dateValue(first), Sql::dateValue(last)});
    while (bookedIn.next()) {
        if (const int week = weekOf(bookedIn.value(0)); week >= 0)
            weeks[week].bookedIn += bookedIn.value(1).toInt();
    }

    QList<std::map<qint64, int>> daysTaken(count);
    QSqlQuery returned = Sql::exec(QStringLiteral("select 返回日期, 接机日期, count(*) from 流水记录"
                                                  " where 返回日期 between ? and ? group by 返回日期, 接机日期"),
                                   {Sql::dateValue(first), Sql::dateValue(last)});
    while (returned.next()) {
        const int week = weekOf(returned.value(0));
        if (week < 0)
            continue;
        const QDate day = Sql::date(returned.value(0));
        const int phones = returned.value(2).toInt();
        weeks[week].returned += phones;
        // A phone without a readable intake date is returned all the same, but has no time taken.
        if (const QDate intake = Sql::date(returned.value(1)); intake.isValid())
            daysTaken[week][intake.daysTo(day)] += phones;
    }
    for (int i = 0; i < count; ++i)
        weeks[i].medianDays = median(daysTaken.at(i));
    return weeks;
}

QList<Tally> topFaults(const QDate &today, int days) { return top(QStringLiteral("故障现象"), today, days); }
QList<Tally> topModels(const QDate &today, int days) { return top(QStringLiteral("型号"), today, days); }

Figures read(const QDate &today)
{
    Figures figures;
    figures.today = today;
    for (Stage stage : allStages)
        figures.stages << stageCount(stage, today);
    for (Tab tab : ReminderStore::tabs) {
        figures.overdue << overdueCount(tab, today);
        figures.overdueDays << daysKept(tab);
    }
    figures.weeks = weekly(today);
    figures.faults = topFaults(today);
    figures.models = topModels(today);
    return figures;
}

} // namespace DashboardStore
