// The dashboard: its stage and waiting counts, the weekly series with the median days to a
// return, the ten most frequent faults and models, its figures opening the history
// filtered, the menu item's permission and the saved picture.

#include "childwindows.h"
#include "fixture.h"
#include "historyphones.h"
#include "shell/mainfrm.h"
#include "core/permissions.h"
#include "base/settingsfile.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "records/store/dashboardstore.h"
#include "records/gaikuangfrm.h"
#include "records/store/reminderstore.h"
#include "records/tixingfrm.h"
#include "records/xiangxijilufrm.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using DashboardStore::Stage;
using DashboardStore::Tally;
using ReminderStore::Tab;

// Registers Stage with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(DashboardStore::Stage)

namespace {

// The day the fixture of every stage is counted on: its two returns fall in this month.
const QDate June20(2024, 6, 20);

// Numbers the phones a test inserts. init sets it back to 0, so each test's phones are 0000000001,
// 0000000002 and on; the two-digit numbers in the comments and in listedNumbers refer to these.
int serialNumber = 0;

// A phone booked in on `intake`, with its own record number.
Phone phoneOn(const QString &intake)
{
    // The counter is raised first, then padded to 10 digits, so the first phone of a test is
    // 0000000001.
    return Phone(QStringLiteral("%1").arg(++serialNumber, 10, 10, QLatin1Char('0')), intake);
}

// A phone booked in on `intake` and returned to the customer on `returned`.
void insertReturned(const QString &intake, const QString &returned)
{
    // The phone is marked repaired on its intake day and returned on `returned`. Its days to a
    // return are the gap between the two dates: 2024-06-09 to 2024-06-16 is 7.
    phoneOn(intake)
        .pickedUp()
        .set(QStringLiteral("已维修"), 1)
        .set(QStringLiteral("维修日期"), intake)
        .set(QStringLiteral("已返回"), 1)
        .set(QStringLiteral("返回日期"), returned)
        .insert();
}

void insertBookedIn(const QString &intake, const QString &fault, const QString &model, int phones)
{
    // Inserts `phones` records with the same day, fault and model; a count of zero inserts none.
    for (int i = 0; i < phones; ++i)
        phoneOn(intake).set(QStringLiteral("故障现象"), fault).set(QStringLiteral("型号"), model).insert();
}

QList<std::pair<QString, int>> pairs(const QList<Tally> &tallies)
{
    // Keeps the tallies' order, so comparing with a literal list checks the ranking as well as the
    // counts.
    QList<std::pair<QString, int>> list;
    for (const Tally &tally : tallies)
        list.append({tally.value, tally.phones});
    return list;
}

QStringList listedNumbers(const DataGrid *grid)
{
    QStringList numbers;
    for (int row = 0; row < grid->rowCount(); ++row)
        numbers << grid->value(row, QStringLiteral("编号")).toString().right(2);
    numbers.sort();
    return numbers;
}

template <typename T>
T *childOf(TMAIN &main)
{
    // Returns the first MDI subwindow whose widget is a T, or nullptr when none is open, which
    // lets the tests assert that a window did or did not open.
    for (QMdiSubWindow *window : main.mdiArea()->subWindowList()) {
        if (auto *found = qobject_cast<T *>(window->widget()))
            return found;
    }
    return nullptr;
}

// The width and height of a PNG file as Python reads its header.
QString pngSize(const QString &path)
{
    QProcess reader;
    // Runs /usr/bin/python3 and waits for it. The script reads the file's first 24 bytes, asserts
    // the PNG signature and the IHDR chunk name, and prints the two big-endian 32-bit numbers
    // after them as WIDTHxHEIGHT. If the assertion fails nothing is printed, so the result is
    // empty and the comparison fails.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import struct,sys\n"
                                 "d=open(sys.argv[1],'rb').read(24)\n"
                                 "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n' and d[12:16]==b'IHDR'\n"
                                 "print('%dx%d' % struct.unpack('>II', d[16:24]))"),
                  path});
    reader.waitForFinished();
    return QString::fromLatin1(reader.readAllStandardOutput()).trimmed();
}

} // namespace

// Each test builds its own ProgramFixture locally; the only state shared between tests is
// serialNumber.
class TestDashboard : public QObject {
    Q_OBJECT

private slots:
    void init() { serialNumber = 0; }

    void stagesAreCounted_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<int>>("counts");
        // 未领机 01 07; 维修中 02; 待返回 03; returned 04 (06-04) and 06 (06-06); 已退货 05 06.
        QTest::newRow("in the month of the returns") << June20 << QList<int>{2, 1, 1, 2, 2};
        // On 06-04 only that day's return has happened, so the fourth count is 1. In July neither
        // return is in the month, so it is 0.
        QTest::newRow("on the day of the first return") << QDate(2024, 6, 4) << QList<int>{2, 1, 1, 1, 2};
        QTest::newRow("a month later") << QDate(2024, 7, 1) << QList<int>{2, 1, 1, 0, 2};
    }
    void stagesAreCounted()
    {
        QFETCH(QDate, today);
        QFETCH(QList<int>, counts);
        ProgramFixture fixture;
        insertPhonesAtEveryStage();
        QCOMPARE(DashboardStore::read(today).stages, counts);
    }

    void waitingPhonesFollowTheReminderDays_data()
    {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("daysShown");
        // Booked in 03-01 and 03-07 (111 and 105 days before 06-20), picked up 04-02 (79 days),
        // repaired 05-03 (48 days).
        QTest::newRow("no settings file") << QStringList() << QList<int>{2, 1, 1} << QList<int>{3, 10, 1};
        // A phone counts only once it has waited more than the limit. At 105, 79 and 48 days only
        // the phone booked in 111 days ago is late, giving 1, 0, 0. One day less and the 105-day
        // phone joins it, giving 2, and the 79- and 48-day phones are late too.
        QTest::newRow("exactly the days: not late yet")
            << QStringList{"105", "79", "48"} << QList<int>{1, 0, 0} << QList<int>{105, 79, 48};
        QTest::newRow("one day less") << QStringList{"104", "78", "47"} << QList<int>{2, 1, 1} << QList<int>{104, 78, 47};
        // Settings that are not whole numbers fall back to the defaults, each on its own.
        QTest::newRow("no whole numbers: the defaults") << QStringList{"", "2.5", "abc"} << QList<int>{2, 1, 1}
                                                        << QList<int>{3, 10, 1};
    }
    void waitingPhonesFollowTheReminderDays()
    {
        QFETCH(QStringList, days);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, daysShown);
        ProgramFixture fixture;
        insertPhonesAtEveryStage();
        for (int tab = 0; tab < days.size(); ++tab)
            SettingsFile::setText(QStringLiteral("时间%1").arg(tab + 1), days.at(tab));
        const DashboardStore::Figures figures = DashboardStore::read(June20);
        QCOMPARE(figures.overdue, counts);
        QCOMPARE(figures.overdueDays, daysShown);
    }

    void weeksStartOnMonday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("lastMonday");
        QTest::newRow("a Wednesday") << QDate(2024, 6, 19) << QDate(2024, 6, 17);
        QTest::newRow("a Sunday") << QDate(2024, 6, 23) << QDate(2024, 6, 17);
        QTest::newRow("a Monday") << QDate(2024, 6, 24) << QDate(2024, 6, 24);
        // 2025-01-01 is a Wednesday, so its week starts on Monday 2024-12-30 in the old year.
        QTest::newRow("across the new year") << QDate(2025, 1, 1) << QDate(2024, 12, 30);
    }
    void weeksStartOnMonday()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, lastMonday);
        ProgramFixture fixture;
        const QList<DashboardStore::Week> weeks = DashboardStore::weekly(today);
        QCOMPARE(weeks.size(), 12);
        QCOMPARE(weeks.last().monday, lastMonday);
        for (int i = 0; i < weeks.size(); ++i) {
            // Week i begins 7·(i−11) days from the last Monday, so week 0 starts eleven weeks
            // earlier.
            QCOMPARE(weeks.at(i).monday, lastMonday.addDays(7 * (i - 11)));
            QCOMPARE(weeks.at(i).bookedIn, 0);
            QCOMPARE(weeks.at(i).returned, 0);
            // An empty database gives no median rather than a median of 0.
            QVERIFY(!weeks.at(i).medianDays);
        }
    }

    void weeklySeries()
    {
        ProgramFixture fixture;
        // Counted on Wednesday 2024-06-19: the twelve weeks run from Monday 04-01 to Sunday 06-23.
        insertBookedIn(QStringLiteral("2024-03-31"), QStringLiteral("不开机"), QStringLiteral("A1"), 1);  // the Sunday before
        insertBookedIn(QStringLiteral("2024-04-01"), QStringLiteral("不开机"), QStringLiteral("A1"), 1);  // first day
        insertBookedIn(QStringLiteral("2024-04-07"), QStringLiteral("不开机"), QStringLiteral("A1"), 2);  // its Sunday
        // Returned in the week of 06-10 after 1, 2, 5 and 7 days: median 3.5.
        insertReturned(QStringLiteral("2024-06-09"), QStringLiteral("2024-06-10"));
        insertReturned(QStringLiteral("2024-06-09"), QStringLiteral("2024-06-11"));
        insertReturned(QStringLiteral("2024-06-08"), QStringLiteral("2024-06-13"));
        insertReturned(QStringLiteral("2024-06-09"), QStringLiteral("2024-06-16"));
        // Returned in the week of 06-17 after 2, 4 and 9 days: median 4.
        insertReturned(QStringLiteral("2024-06-15"), QStringLiteral("2024-06-17"));
        insertReturned(QStringLiteral("2024-06-14"), QStringLiteral("2024-06-18"));
        insertReturned(QStringLiteral("2024-06-10"), QStringLiteral("2024-06-19"));
        // Returned in the week of 05-06 after 30 and 60 days, both booked in before the weeks shown.
        insertReturned(QStringLiteral("2024-04-08"), QStringLiteral("2024-05-08"));
        insertReturned(QStringLiteral("2024-03-09"), QStringLiteral("2024-05-08"));

        struct Expected {
            int bookedIn;
            int returned;
            std::optional<double> median;
        };
        // The week of 04-01 counts 04-01 and the two bookings of its Sunday, 3 in all. The week of
        // 04-08 gets one booking from a returned phone, and the week of 06-03 gets four: 06-08
        // plus three on Sunday 06-09. An even count takes the mean of the middle two: (2+5)/2 =
        // 3.5 and (30+60)/2 = 45.
        QMap<QDate, Expected> expected = {
            {QDate(2024, 4, 1), {3, 0, std::nullopt}},
            {QDate(2024, 4, 8), {1, 0, std::nullopt}},
            {QDate(2024, 5, 6), {0, 2, 45.0}},
            {QDate(2024, 6, 3), {4, 0, std::nullopt}},
            {QDate(2024, 6, 10), {3, 4, 3.5}},
            {QDate(2024, 6, 17), {0, 3, 4.0}},
        };
        const QList<DashboardStore::Week> weeks = DashboardStore::weekly(QDate(2024, 6, 19));
        QCOMPARE(weeks.size(), 12);
        for (int i = 0; i < weeks.size(); ++i) {
            const DashboardStore::Week &week = weeks.at(i);
            QCOMPARE(week.monday, QDate(2024, 4, 1).addDays(7 * i));
            // Weeks missing from the map must show no bookings, no returns and no median.
            const Expected wanted = expected.value(week.monday, {0, 0, std::nullopt});
            QCOMPARE(week.bookedIn, wanted.bookedIn);
            QCOMPARE(week.returned, wanted.returned);
            QCOMPARE(week.medianDays, wanted.median);
        }
    }

    void weeksWithoutReturnsShowNoPointOrLabel()
    {
        ProgramFixture fixture;
        // Returns in the weeks of 06-10 (after 1 and 3 days) and 06-17 (after 2); the other ten
        // weeks have none.
        insertReturned(QStringLiteral("2024-06-09"), QStringLiteral("2024-06-10"));
        insertReturned(QStringLiteral("2024-06-08"), QStringLiteral("2024-06-11"));
        insertReturned(QStringLiteral("2024-06-15"), QStringLiteral("2024-06-17"));
        Tgaikuang window;
        window.setToday(June20);
        window.show();
        QLineSeries *median = nullptr;
        // The chart's line series is taken as the median series; other kinds of series are skipped
        // by the cast.
        for (QAbstractSeries *series : window.findChild<QChartView *>(QStringLiteral("Chart1"))->chart()->series()) {
            if (auto *line = qobject_cast<QLineSeries *>(series))
                median = line;
        }
        QVERIFY(median);
        QCOMPARE(median->count(), 12);
        QVERIFY(median->pointLabelsVisible());
        QStringList labelled;
        for (int i = 0; i < median->count(); ++i) {
            const auto configuration = median->pointConfiguration(i);
            // A point with no configuration counts as shown, so only points hidden explicitly are
            // treated as empty weeks.
            const bool label = configuration.value(QXYSeries::PointConfiguration::LabelVisibility, true).toBool();
            const bool point = configuration.value(QXYSeries::PointConfiguration::Visibility, true).toBool();
            QCOMPARE(point, label);
            if (label)
                labelled << QStringLiteral("%1:%2").arg(i).arg(median->at(i).y());
        }
        // Only week 10 (06-10, median of 1 and 3 days = 2) and week 11 (06-17, one return after 2
        // days) are labelled. The ten weeks without returns show neither point nor label.
        QCOMPARE(labelled, QStringList({"10:2", "11:2"}));
    }

    void tenMostFrequentOfNinetyDays()
    {
        ProgramFixture fixture;
        // Counted on 2024-06-19: the 90 days run from 03-22.
        const QString inRange = QStringLiteral("2024-03-22");
        const QString before = QStringLiteral("2024-03-21");
        for (const auto &[fault, phones] : QList<std::pair<QString, int>>{
                 {"不开机", 7}, {"屏幕碎裂", 5}, {"无信号", 5}, {"充电故障", 4}, {"花屏", 3}, {"死机", 3},
                 {"进水", 2}, {"按键失灵", 2}, {"自动关机", 1}, {"摄像头坏", 1}, {"听筒无声", 1}, {"发热", 1}}) {
            insertBookedIn(inRange, fault, QString(), phones);
        }
        insertBookedIn(QStringLiteral("2024-06-19"), QStringLiteral("发热"), QString(), 1);
        // Nine phones booked the day before the range leave 摄像头坏 at the single phone inside it.
        insertBookedIn(before, QStringLiteral("摄像头坏"), QStringLiteral("Z9"), 9);
        // Rows with an empty fault are left out of the faults, and rows with an empty model are
        // left out of the models.
        insertBookedIn(inRange, QString(), QStringLiteral("A1"), 4);
        insertBookedIn(inRange, QString(), QStringLiteral("C3"), 2);
        insertBookedIn(inRange, QString(), QStringLiteral("B2"), 2);

        // Twelve faults fall in range and only ten are kept. Ties keep a fixed order that this
        // list pins down: 死机 before 花屏 at 3, and 听筒无声 kept over 自动关机 and 摄像头坏 at 1.
        const QList<std::pair<QString, int>> faults = {
            {"不开机", 7}, {"屏幕碎裂", 5}, {"无信号", 5}, {"充电故障", 4}, {"死机", 3},
            {"花屏", 3},   {"发热", 2},     {"按键失灵", 2}, {"进水", 2},   {"听筒无声", 1}};
        QCOMPARE(pairs(DashboardStore::topFaults(QDate(2024, 6, 19))), faults);
        QCOMPARE(pairs(DashboardStore::topModels(QDate(2024, 6, 19))),
                 (QList<std::pair<QString, int>>{{"A1", 4}, {"B2", 2}, {"C3", 2}}));
        // On 10-01 the range starts in early July, after every booking here, so the list is empty.
        QVERIFY(DashboardStore::topFaults(QDate(2024, 10, 1)).isEmpty());
    }

    void windowShowsTheFigures()
    {
        ProgramFixture fixture;
        insertPhonesAtEveryStage();
        Tgaikuang window;
        window.setToday(June20);
        window.show();
        const QList<int> stages{2, 1, 1, 2, 2};
        for (int i = 0; i < stages.size(); ++i) {
            const QString tile = QStringLiteral("StageTile%1").arg(i + 1);
            QCOMPARE(window.findChild<QLabel *>(tile + QStringLiteral("Figure"))->text(), QString::number(stages.at(i)));
        }
        // Without a settings file the second wait uses its default of 10 days, which the caption
        // states.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("OverdueTile2Caption"))->text(),
                 QStringLiteral("领机超过10天未维修"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("OverdueTile1Figure"))->text(), QStringLiteral("2"));

        // "刷新" reads the database again.
        Phone(QStringLiteral("0000000099"), QStringLiteral("2024-06-20")).insert();
        window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        // The phone booked 06-20 raises 未领机 from 2 to 3 and falls in the last week, the one
        // starting 06-17.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("StageTile1Figure"))->text(), QStringLiteral("3"));
        QCOMPARE(window.figures().weeks.last().bookedIn, 1);

        // Shown again, as after being minimised: read again.
        window.hide();
        Phone(QStringLiteral("0000000098"), QStringLiteral("2024-06-20")).insert();
        // Showing the window reads the database again, so the second new phone brings the count to
        // 4 without pressing 刷新.
        window.show();
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("StageTile1Figure"))->text(), QStringLiteral("4"));
    }

    void stageFigureOpensTheHistoryFiltered_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("stageChoice");
        QTest::addColumn<int>("dateChoice");
        QTest::addColumn<QStringList>("listed");
        // Each tile opens the history with stage choice tile−1. Date choice 4 is used everywhere
        // except tile 4, which uses choice 3 with a range from the first of the month to today.
        QTest::newRow("未领机") << 1 << 0 << 4 << QStringList{"01", "07"};
        QTest::newRow("维修中") << 2 << 1 << 4 << QStringList{"02"};
        QTest::newRow("待返回") << 3 << 2 << 4 << QStringList{"03"};
        QTest::newRow("本月已交付") << 4 << 3 << 3 << QStringList{"04", "06"};
        QTest::newRow("已退货") << 5 << 4 << 4 << QStringList{"05", "06"};
    }
    void stageFigureOpensTheHistoryFiltered()
    {
        QFETCH(int, tile);
        QFETCH(int, stageChoice);
        QFETCH(int, dateChoice);
        QFETCH(QStringList, listed);
        ProgramFixture fixture;
        insertPhonesAtEveryStage();
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        SettingsFile::setText(QStringLiteral("提醒"), QStringLiteral("0"));
        TMAIN main;
        ChildWindows::registerAll(main);
        // Permissions::names() grants every permission, so the N32 item is enabled.
        main.applyLogin(QStringLiteral("0001"), Permissions::names());
        main.resize(1366, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.clickItem(QStringLiteral("N32"));
        auto *dashboard = childOf<Tgaikuang>(main);
        QVERIFY(dashboard);
        QCOMPARE(main.mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("服务台概况"));
        // The dashboard's day is set to June20 and the figures are read again before a tile is
        // clicked, so the history's range is 06-01 to 06-20.
        dashboard->setToday(June20);
        dashboard->refresh();
        QVERIFY(!childOf<Txiangxijilu>(main));

        dashboard->findChild<QPushButton *>(QStringLiteral("StageTile%1").arg(tile))->click();
        auto *history = childOf<Txiangxijilu>(main);
        QVERIFY(history);
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), static_cast<QWidget *>(history));
        QVERIFY(history->findChild<QRadioButton *>(QStringLiteral("RadioGroup1_%1").arg(stageChoice))->isChecked());
        QVERIFY(history->findChild<QRadioButton *>(QStringLiteral("RadioGroup2_%1").arg(dateChoice))->isChecked());
        if (dateChoice == 3) {
            QCOMPARE(history->findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 6, 1));
            QCOMPARE(history->findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->date(), June20);
        }
        QCOMPARE(listedNumbers(history->findChild<DataGrid *>(QStringLiteral("DBGridEh1"))), listed);

        // A second figure filters the history window already open instead of opening another.
        dashboard->findChild<QPushButton *>(QStringLiteral("StageTile5"))->click();
        // There are still two subwindows, the dashboard and the one history window, which now
        // lists 05 and 06.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(listedNumbers(history->findChild<DataGrid *>(QStringLiteral("DBGridEh1"))), (QStringList{"05", "06"}));
    }

    void waitingFigureOpensTheReminders()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        SettingsFile::setText(QStringLiteral("提醒"), QStringLiteral("0"));
        TMAIN main;
        ChildWindows::registerAll(main);
        main.applyLogin(QStringLiteral("0001"), Permissions::names());
        main.clickItem(QStringLiteral("N32"));
        auto *dashboard = childOf<Tgaikuang>(main);
        QVERIFY(dashboard);
        dashboard->findChild<QPushButton *>(QStringLiteral("OverdueTile3"))->click();
        QVERIFY(childOf<Ttixing>(main));
    }

    void menuItemFollowsTheHistoryPermission_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("enabled");
        // Only 报表查询 enables the item, and clicking the disabled item opens nothing.
        QTest::newRow("报表查询") << QStringList{"报表查询"} << true;
        QTest::newRow("others only") << QStringList{"售后接机", "提醒"} << false;
    }
    void menuItemFollowsTheHistoryPermission()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, enabled);
        ProgramFixture fixture;
        TMAIN main;
        ChildWindows::registerAll(main);
        main.applyLogin(QStringLiteral("0003"), granted);
        QAction *item = main.findChild<QAction *>(QStringLiteral("N32"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("服务台概况(&G)"));
        QCOMPARE(item->isEnabled(), enabled);
        main.clickItem(QStringLiteral("N32"));
        QCOMPARE(childOf<Tgaikuang>(main) != nullptr, enabled);
    }

    void savesAPicture()
    {
        ProgramFixture fixture;
        insertPhonesAtEveryStage();
        Tgaikuang window;
        window.setToday(June20);
        window.resize(1340, 580);
        window.show();
        QTemporaryDir dir;
        // The chosen name has no extension; the picture is written under it with .png added.
        const QString chosen = dir.filePath(QStringLiteral("概况"));
        Prompt::Script::answerFile(Prompt::FileChoice{chosen, 0});
        window.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).file.caption, QStringLiteral("保存图片"));
        // The suggested name is 服务台概况 followed by the dashboard's day as yyyyMMdd.
        QCOMPARE(shown.at(0).file.fileName, QStringLiteral("服务台概况20240620.png"));
        QCOMPARE(shown.at(1).text, QStringLiteral("图片保存成功！"));
        const QWidget *board = window.findChild<QWidget *>(QStringLiteral("Board"));
        // The image has the Board widget's size in device pixels: a board 600 wide at ratio 2 must
        // give a picture 1200 wide.
        QCOMPARE(pngSize(chosen + QStringLiteral(".png")),
                 QStringLiteral("%1x%2").arg(board->width() * board->devicePixelRatio()).arg(board->height() * board->devicePixelRatio()));

        // A folder that is not there: an error, and no file.
        Prompt::Script::clearShown();
        const QString nowhere = dir.filePath(QStringLiteral("无此文件夹/概况.png"));
        Prompt::Script::answerFile(Prompt::FileChoice{nowhere, 0});
        window.savePicture();
        QCOMPARE(Prompt::Script::shown().size(), 2);
        QVERIFY(Prompt::Script::shown().at(1).text.startsWith(QStringLiteral("图片保存失败")));
        QCOMPARE(Prompt::Script::shown().at(1).icon, Prompt::Icon::Error);
        // A failed save leaves no file behind.
        QVERIFY(!QFile::exists(nowhere));
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
