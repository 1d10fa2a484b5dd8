// The reminders: which phones each tab lists for its number of days, and the window with
// its day boxes in the tab captions and the settings it keeps.

#include "fixture.h"
#include "stagephones.h"
#include "base/settingsfile.h"
#include "grid/datagrid.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "records/store/reminderstore.h"
#include "records/tixingfrm.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using ReminderStore::Tab;

Q_DECLARE_METATYPE(ReminderStore::Tab)

namespace {

QString daysAgo(int days) { return QDate::currentDate().addDays(-days).toString(Qt::ISODate); }

// A phone waiting at the stage of `tab` since `date` (empty: no date).
void insertWaiting(Tab tab, const QString &number, const QString &date)
{
    const QVariant stored = date.isEmpty() ? QVariant() : QVariant(date);
    Phone phone(number, daysAgo(400));
    switch (tab) {
    case Tab::WaitingPickUp:
        phone.set(QStringLiteral("接机日期"), stored);
        break;
    case Tab::InRepair:
        phone.pickedUp().set(QStringLiteral("检测日期"), stored);
        break;
    case Tab::Repaired:
        phone.pickedUp().set(QStringLiteral("已维修"), 1).set(QStringLiteral("维修日期"), stored);
        break;
    default:
        QFAIL("not a reminder tab");
    }
    phone.insert();
}

QStringList listed(const ReminderStore::ListQuery &query)
{
    QSqlQuery rows = Sql::exec(query.statement, query.values);
    QStringList serials;
    while (rows.next())
        serials << rows.value(QStringLiteral("串码")).toString().right(2);
    serials.sort();
    return serials;
}

QStringList gridSerials(const DataGrid *grid)
{
    QStringList serials;
    for (int row = 0; row < grid->rowCount(); ++row)
        serials << grid->value(row, QStringLiteral("串码")).toString().right(2);
    serials.sort();
    return serials;
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_program.reset(); }

    void cutOff_data()
    {
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<int>("days");
        const struct {
            const char *name;
            Tab tab;
            int days;
        } cases[] = {
            {"tab 1, 3 days", Tab::WaitingPickUp, 3},   {"tab 1, 0 days", Tab::WaitingPickUp, 0},
            {"tab 2, 10 days", Tab::InRepair, 10}, {"tab 2, 0 days", Tab::InRepair, 0},
            {"tab 3, 1 day", Tab::Repaired, 1},    {"tab 3, 0 days", Tab::Repaired, 0},
        };
        for (const auto &each : cases)
            QTest::newRow(each.name) << each.tab << each.days;
    }
    // A phone dated exactly N days ago is not listed yet, one dated a day earlier is; so is
    // one dated after today, and one without a date never is.
    void cutOff()
    {
        QFETCH(Tab, tab);
        QFETCH(int, days);
        insertWaiting(tab, QStringLiteral("0000000001"), daysAgo(days));
        insertWaiting(tab, QStringLiteral("0000000002"), daysAgo(days + 1));
        insertWaiting(tab, QStringLiteral("0000000003"), daysAgo(-1));
        insertWaiting(tab, QStringLiteral("0000000004"), QString());
        insertWaiting(tab, QStringLiteral("0000000005"), daysAgo(0));
        QCOMPARE(listed(ReminderStore::overdue(tab, days, QDate::currentDate())), (QStringList{"02", "03"}));
        // A day later the first phone is due as well.
        QCOMPARE(listed(ReminderStore::overdue(tab, days, QDate::currentDate().addDays(1))),
                 (QStringList{"01", "02"}) + (days == 0 ? QStringList{"05"} : QStringList{}));
    }

    void eachTabListsItsOwnStage()
    {
        for (Tab tab : {Tab::WaitingPickUp, Tab::InRepair, Tab::Repaired})
            insertWaiting(tab, QStringLiteral("000000001%1").arg(ReminderStore::indexOf(tab)), daysAgo(30));
        // Sent back unrepaired: never waiting for its return, whatever its date.
        Phone(QStringLiteral("0000000020"), daysAgo(400))
            .pickedUp()
            .set(QStringLiteral("已维修"), 1)
            .set(QStringLiteral("退货"), 1)
            .set(QStringLiteral("维修日期"), daysAgo(30))
            .insert();
        // Returned: waiting for nothing.
        Phone(QStringLiteral("0000000021"), daysAgo(400))
            .pickedUp()
            .set(QStringLiteral("已维修"), 1)
            .set(QStringLiteral("维修日期"), daysAgo(30))
            .set(QStringLiteral("已返回"), 1)
            .insert();
        const QDate today = QDate::currentDate();
        QCOMPARE(listed(ReminderStore::overdue(Tab::WaitingPickUp, 0, today)), QStringList{"10"});
        QCOMPARE(listed(ReminderStore::overdue(Tab::InRepair, 0, today)), QStringList{"11"});
        QCOMPARE(listed(ReminderStore::overdue(Tab::Repaired, 0, today)), QStringList{"12"});
    }

    void daysOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tab1");
        QTest::addColumn<int>("tab3");
        QTest::newRow("whole number") << "7" << 7 << 7;
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("fraction") << "2.5" << 3 << 1;
        QTest::newRow("letters") << "abc" << 3 << 1;
        QTest::newRow("empty") << "" << 3 << 1;
        QTest::newRow("too large") << "99999999999" << 3 << 1;
    }
    void daysOfAText()
    {
        QFETCH(QString, text);
        QFETCH(int, tab1);
        QFETCH(int, tab3);
        QCOMPARE(ReminderStore::days(Tab::WaitingPickUp, text), tab1);
        QCOMPARE(ReminderStore::days(Tab::Repaired, text), tab3);
    }

    void farCutOffsStayWithinStoredDates()
    {
        insertWaiting(Tab::WaitingPickUp, QStringLiteral("0000000001"), QStringLiteral("0100-01-01"));
        QCOMPARE(listed(ReminderStore::overdue(Tab::WaitingPickUp, 2000000000, QDate::currentDate())), QStringList{});
        QCOMPARE(listed(ReminderStore::overdue(Tab::WaitingPickUp, -2000000000, QDate::currentDate())),
                 QStringList{"01"});
    }

    void windowWithoutSettingsFile()
    {
        QVERIFY(!QFile::exists(SettingsFile::path()));
        Ttixing window;
        window.show();
        QCOMPARE(text(window, "Edit1"), QStringLiteral("3"));
        QCOMPARE(text(window, "Edit2"), QStringLiteral("10"));
        QCOMPARE(text(window, "Edit3"), QStringLiteral("1"));
        QVERIFY(window.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
        QCOMPARE(window.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->text(), QStringLiteral("软件启动后自动显示"));
        QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->currentIndex(), 0);
    }

    void dayBoxesAreFoundByScreenReadersWithTheirCaptions()
    {
        Ttixing window;
        window.show();
        QTabWidget *tabs = window.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
        // Every object a screen reader reaches from the window.
        QSet<QObject *> reached;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *face) {
            if (!face)
                return;
            reached << face->object();
            for (int i = 0; i < face->childCount(); ++i)
                walk(face->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(&window));
        const QStringList names{"接机超过几天未维修领机的手机", "领机后超过几天未维修的手机",
                                "维修后超过几天未返回交付给顾客的手机"};
        const QStringList captions{"接机超过 3 天未维修领机的手机", "领机后超过 10 天未维修的手机",
                                   "维修后超过 1 天未返回交付给顾客的手机"};
        for (int i = 0; i < 3; ++i) {
            QLineEdit *days = window.findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(i + 1));
            QVERIFY(reached.contains(days));
            QCOMPARE(QAccessible::queryAccessibleInterface(days)->text(QAccessible::Name), names.at(i));
            QCOMPARE(tabs->tabText(i), captions.at(i));
            QVERIFY(tabs->widget(i)->isAncestorOf(days));
            QLabel *lead = nullptr;
            for (QLabel *label : tabs->widget(i)->findChildren<QLabel *>()) {
                if (label->buddy() == days)
                    lead = label;
            }
            QVERIFY(lead);
            QVERIFY(captions.at(i).startsWith(lead->text()));
        }
        // The tab follows the box, showing the days in use.
        window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("7"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("领机后超过 7 天未维修的手机"));
        window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->clear();
        QCOMPARE(tabs->tabText(1), QStringLiteral("领机后超过 10 天未维修的手机"));
    }

    void everyKeystrokeListsItsTabAgain()
    {
        insertWaiting(Tab::WaitingPickUp, QStringLiteral("0000000001"), daysAgo(3));
        insertWaiting(Tab::WaitingPickUp, QStringLiteral("0000000002"), daysAgo(4));
        insertWaiting(Tab::WaitingPickUp, QStringLiteral("0000000003"), daysAgo(25));
        insertWaiting(Tab::InRepair, QStringLiteral("0000000004"), daysAgo(11));
        Ttixing window;
        window.show();
        const DataGrid *tab1 = window.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        const DataGrid *tab2 = window.findChild<DataGrid *>(QStringLiteral("DBGridEh2"));
        QCOMPARE(gridSerials(tab1), (QStringList{"02", "03"}));
        QCOMPARE(gridSerials(tab2), QStringList{"04"});

        QLineEdit *days = window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        days->selectAll();
        QTest::keyClick(days, Qt::Key_2);
        QCOMPARE(gridSerials(tab1), (QStringList{"01", "02", "03"}));
        QTest::keyClick(days, Qt::Key_0);  // 20 days
        QCOMPARE(gridSerials(tab1), QStringList{"03"});
        QTest::keyClicks(days, ".5");  // no whole number: 3 days
        QCOMPARE(gridSerials(tab1), (QStringList{"02", "03"}));
        QCOMPARE(gridSerials(tab2), QStringList{"04"});
    }

    void footers()
    {
        insertWaiting(Tab::InRepair, QStringLiteral("0000000001"), daysAgo(30));
        insertWaiting(Tab::InRepair, QStringLiteral("0000000002"), daysAgo(40));
        ProgramFixture::exec(QStringLiteral("update 流水记录 set 维修价格 = 12.5"));
        Ttixing window;
        window.show();
        const QStringList tab2 = window.findChild<DataGrid *>(QStringLiteral("DBGridEh2"))->footerTexts();
        QCOMPARE(tab2.mid(0, 2), (QStringList{"合计数量", "2"}));
        QCOMPARE(tab2.mid(12, 2), (QStringList{"合计维修价格", "25"}));
        QCOMPARE(window.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->footerTexts().mid(0, 2),
                 (QStringList{"合计数量", "0"}));
        QCOMPARE(window.findChild<DataGrid *>(QStringLiteral("DBGridEh3"))->columns().size(), 28);
    }

    void closingKeepsTheBoxesAsTyped()
    {
        SettingsFile::setText(QStringLiteral("时间1"), QStringLiteral("5"));
        SettingsFile::setText(QStringLiteral("时间3"), QStringLiteral("7"));
        Ttixing window;
        window.show();
        QCOMPARE(text(window, "Edit1"), QStringLiteral("5"));
        window.findChild<QLineEdit *>(QStringLiteral("Edit2"))->clear();
        window.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("2.5"));
        window.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        window.close();
        QCOMPARE(SettingsFile::text(QStringLiteral("时间1")), QStringLiteral("5"));
        QCOMPARE(SettingsFile::text(QStringLiteral("时间2")), QStringLiteral("10"));
        QCOMPARE(SettingsFile::text(QStringLiteral("时间3")), QStringLiteral("2.5"));
        QCOMPARE(SettingsFile::text(QStringLiteral("提醒")), QStringLiteral("0"));
        QCOMPARE(text(window, "Edit2"), QStringLiteral("10"));
    }

    void aSettingsFileThatCannotBeWrittenIsLetGo()
    {
        QVERIFY(QDir().mkpath(SettingsFile::path()));  // a folder where the file should be
        Ttixing window;
        window.show();
        QCOMPARE(text(window, "Edit1"), QStringLiteral("3"));
        window.close();
        QVERIFY(Prompt::Script::shown().isEmpty());
    }

private:
    static QString text(const Ttixing &window, const char *name)
    {
        return window.findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    std::unique_ptr<ProgramFixture> m_program;
};

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
