// Times the dashboard "服务台概况" on a database of 1,000,000 service records: each of its
// counts and series, and the window from its opening to its first paint. Run by hand:
//     bench_dashboard [records]   (default 1,000,000)
//     bench_dashboard DATABASE    (a database made by bench_makedb, read from a copy)
// The figures are counted up to the latest intake date in the database, so that the last
// 12 weeks and 90 days hold phones. Goal: the window opens and paints in < 1 s.

#include "benchdb.h"
#include "benchreport.h"
#include "sql/sql.h"
#include "records/store/dashboardstore.h"
#include "records/gaikuangfrm.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using BenchReport::milliseconds;
using BenchReport::report;
using BenchReport::timed;

void benchStore(const QDate &today)
{
    const char *const stages[] = {"未领机", "维修中", "待返回", "本月已交付", "已退货"};
    for (DashboardStore::Stage stage : DashboardStore::allStages) {
        int phones = 0;
        const double ms = milliseconds([&] { phones = DashboardStore::stageCount(stage, today); });
        report(QStringLiteral("count %1").arg(QString::fromUtf8(stages[int(stage)])), ms,
               QStringLiteral(" (%1 phones)").arg(phones));
    }
    for (ReminderStore::Tab tab :
         {ReminderStore::Tab::WaitingPickUp, ReminderStore::Tab::InRepair, ReminderStore::Tab::WaitingReturn}) {
        int phones = 0;
        const double ms = milliseconds([&] { phones = DashboardStore::overdueCount(tab, today); });
        report(QStringLiteral("count reminder tab %1").arg(int(tab) + 1), ms, QStringLiteral(" (%1 phones)").arg(phones));
    }
    QList<DashboardStore::Week> weeks;
    const double weekly = milliseconds([&] { weeks = DashboardStore::weekly(today); });
    report(QStringLiteral("12 weeks booked in / returned / median"), weekly,
           QStringLiteral(" (last week %1 / %2 / %3 days)")
               .arg(weeks.last().bookedIn)
               .arg(weeks.last().returned)
               .arg(weeks.last().medianDays.value_or(-1)));
    for (const auto &[name, read] : {std::pair{"faults", &DashboardStore::topFaults},
                                     std::pair{"models", &DashboardStore::topModels}}) {
        QList<DashboardStore::Tally> top;
        const double ms = milliseconds([&] { top = read(today, 90); });
        report(QStringLiteral("top ten %1 of 90 days").arg(QLatin1String(name)), ms,
               QStringLiteral(" (first %1: %2)").arg(top.value(0).value).arg(top.value(0).phones));
    }
    report(QStringLiteral("every figure at once"), timed([&] { DashboardStore::read(today); }));
}

void benchWindow(const QDate &today)
{
    Tgaikuang window;
    window.setToday(today);
    window.resize(1340, 580);
    report(QStringLiteral("window: opening to first paint"), timed([&] {
               window.show();
               window.repaint();
           }));
    report(QStringLiteral("window: \"刷新\" to paint"), timed([&] {
               BenchReport::control<QPushButton>(&window, "BitBtn1")->click();
               window.repaint();
           }));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QTextStream(stdout) << BenchDb::openCopyOrFilled(dir.path(), argc, argv) << "\n";
    const QDate today = Sql::date(Sql::scalar(QStringLiteral("select max(接机日期) from 流水记录")));
    QTextStream(stdout) << "counted up to " << today.toString(Qt::ISODate) << "\n";
    for (int round = 1; round <= 2; ++round) {
        QTextStream(stdout) << "round " << round << "\n";
        benchStore(today);
        benchWindow(today);
    }
    return 0;
}
