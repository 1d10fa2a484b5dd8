// Lists that follow the other desks: on the server each writing statement's notice reaches
// the listening connection, the desk's own are dropped and a burst is one change; the stage
// lists read their rows again by themselves, keeping the selection, or, while the clerk has
// ticked rows, show a bar and wait for F5; the history, the reminders and the dashboard read
// theirs again; a killed listening connection comes back. The operators window shows who is
// signed in at which desk. On SQLite nothing listens; F5 still reads a list again and the
// operators window shows this desk.

#include "admin/caozuorenyuanfrm.h"
#include "core/dm1frm.h"
#include "core/session.h"
#include "fixture.h"
#include "grid/checklist.h"
#include "grid/datagrid.h"
#include "grid/livelist.h"
#include "records/baojiafrm.h"
#include "records/gaikuangfrm.h"
#include "records/tixingfrm.h"
#include "records/xiangxijilufrm.h"
#include "sql/changenotices.h"
#include "sql/dialect.h"
#include "stagephones.h"
#include "stagewindowtest.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// How long a test waits for the server's notice to come round: far above the second it takes.
constexpr int Patience = 10000;

// Another desk on the same database, on a connection of its own.
class OtherDesk {
public:
    OtherDesk(const ProgramFixture &program, const QString &desk)
    {
        ConnectionSettings where = program.settings();
        where.applicationName = desk;
        m_db = Dialect::of(where.engine).addConnection(where, QStringLiteral("other desk"));
        if (!m_db.open())
            qFatal("cannot open the other desk: %s", qPrintable(m_db.lastError().text()));
    }

    ~OtherDesk()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other desk"));
    }

    QSqlDatabase db() const { return m_db; }

    void exec(const QString &statement) const
    {
        QSqlQuery query(m_db);
        if (!query.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }

    // A phone booked in `daysAgo` days before today, waiting to be picked up.
    void bookIn(const QString &number, int daysAgo = 0) const
    {
        exec(QStringLiteral("insert into 流水记录(编号, 串码, 型号, 接机日期) values ('%1', '8600%1', 'X1', '%2')")
                 .arg(number, QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate)));
    }

private:
    QSqlDatabase m_db;
};

bool onServer() { return ProgramFixture::engine() == Engine::PostgreSQL; }

// The rows of `table` in every change the spy of ChangeNotices::changed saw.
int heardRows(const QSignalSpy &changes, const QString &table)
{
    int rows = 0;
    for (const QList<QVariant> &change : changes)
        rows += change.at(0).value<QHash<QString, int>>().value(table);
    return rows;
}

} // namespace

class TestLiveLists : public WindowTest<Tbaojia> {
    Q_OBJECT
public:
    TestLiveLists() : WindowTest("0001") {}

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void listensOnTheServerOnly()
    {
        ChangeNotices::instance().listen();
        QCOMPARE(ChangeNotices::instance().isListening(), onServer());
    }

    void otherDesksStatementsArriveCountedAndOwnOnesNot()
    {
        if (!onServer())
            QSKIP("a database file sends no notices");
        ChangeNotices &notices = ChangeNotices::instance();
        notices.listen();
        QSignalSpy changes(&notices, &ChangeNotices::changed);
        Phone(QStringLiteral("000001"), QStringLiteral("2024-01-02")).insert();
        Phone(QStringLiteral("000002"), QStringLiteral("2024-01-02")).insert();

        const OtherDesk other(*m_program, QStringLiteral("desk-2"));
        // One transaction: its three statements' notices arrive together, as one change.
        other.exec(QStringLiteral("begin"));
        other.bookIn(QStringLiteral("000003"));
        other.exec(QStringLiteral("update 流水记录 set 颜色 = '红色'"));
        other.exec(QStringLiteral("insert into 领用记录(顾客, 备用机串码) values ('张三', '3500')"));
        other.exec(QStringLiteral("commit"));

        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), Patience);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(heardRows(changes, QStringLiteral("流水记录")), 4);
        QCOMPARE(heardRows(changes, QStringLiteral("领用记录")), 1);
    }

    void untickedListRefreshesItselfKeepingTheSelection()
    {
        if (!onServer())
            QSKIP("a database file sends no notices");
        Phone(QStringLiteral("000001"), QStringLiteral("2024-01-02")).insert();
        Phone(QStringLiteral("000002"), QStringLiteral("2024-01-03")).insert();
        openWindow();
        QCOMPARE(list()->rowCount(), 2);
        list()->selectRecord(1);

        const OtherDesk other(*m_program, QStringLiteral("desk-2"));
        other.bookIn(QStringLiteral("000003"));
        QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 3, Patience);
        QCOMPARE(list()->value(list()->selectedRow(), QStringLiteral("编号")).toString(), QStringLiteral("000002"));
        QVERIFY(!bar()->isVisible());
    }

    void tickedListShowsTheBarAndF5Refreshes()
    {
        Phone(QStringLiteral("000001"), QStringLiteral("2024-01-02")).insert();
        openWindow();
        list()->setTicked(0, true);

        const OtherDesk other(*m_program, QStringLiteral("desk-2"));
        other.bookIn(QStringLiteral("000002"));
        other.bookIn(QStringLiteral("000003"));
        if (onServer()) {
            QTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), Patience);
            QTRY_COMPARE_WITH_TIMEOUT(bar()->text(), QStringLiteral("其他服务台已更新 2 条记录，按 F5 刷新"), Patience);
            QCOMPARE(bar()->accessibleName(), bar()->text());
        }
        QCOMPARE(list()->rowCount(), 1);
        QVERIFY(list()->isTicked(0));

        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_F5);
        QCOMPARE(list()->rowCount(), 3);
        QCOMPARE(list()->tickedCount(), 0);
        QVERIFY(!bar()->isVisible());
    }

    void windowsThatOnlyShowReadAgainByThemselves_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("daysAgo");  // of the other desk's phone, for the window to count it
        QTest::newRow("history") << QStringLiteral("history") << 0;
        QTest::newRow("reminders") << QStringLiteral("reminders") << 60;
        QTest::newRow("dashboard") << QStringLiteral("dashboard") << 0;
    }

    void windowsThatOnlyShowReadAgainByThemselves()
    {
        QFETCH(QString, window);
        QFETCH(int, daysAgo);
        if (!onServer())
            QSKIP("a database file sends no notices");
        std::unique_ptr<QWidget> shown;
        std::function<QString()> count;
        if (window == QLatin1String("dashboard")) {
            shown = std::make_unique<Tgaikuang>();
            count = [&shown] { return namedChild<QLabel>(shown.get(), "StageTile1Figure")->text(); };
        } else {
            if (window == QLatin1String("history"))
                shown = std::make_unique<Txiangxijilu>();
            else
                shown = std::make_unique<Ttixing>();
            count = [&shown] { return QString::number(namedChild<DataGrid>(shown.get(), "DBGridEh1")->rowCount()); };
        }
        shown->show();
        const QString before = count();

        const OtherDesk other(*m_program, QStringLiteral("desk-2"));
        other.bookIn(QStringLiteral("000001"), daysAgo);
        QTRY_COMPARE_WITH_TIMEOUT(count(), QString::number(before.toInt() + 1), Patience);
    }

    void killedConnectionsComeBackAndTheListRefreshes_data()
    {
        QTest::addColumn<QString>("killed");  // which of the desk's connections, as pg_stat_activity shows them
        QTest::newRow("listening") << QStringLiteral("query = 'LISTEN brenvik_changes'");
        QTest::newRow("every one, as a server restart") << QStringLiteral("application_name like 'desk-1%'");
    }

    void killedConnectionsComeBackAndTheListRefreshes()
    {
        QFETCH(QString, killed);
        if (!onServer())
            QSKIP("a database file sends no notices");
        // Opened again under the desk's name, as the killing statement names it.
        ConnectionSettings desk = m_program->settings();
        desk.applicationName = QStringLiteral("desk-1");
        QVERIFY(DataModule::open(desk));
        openWindow();
        QCOMPARE(list()->rowCount(), 0);
        QSignalSpy resumed(&ChangeNotices::instance(), &ChangeNotices::resumed);

        const OtherDesk other(*m_program, QStringLiteral("desk-2"));
        other.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity"
                                  " where datname = current_database() and pid <> pg_backend_pid() and ")
                   + killed);
        other.bookIn(QStringLiteral("000001"));
        QTRY_COMPARE_WITH_TIMEOUT(resumed.size(), 1, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 1, Patience);
        QVERIFY(ChangeNotices::instance().isListening());
        QCOMPARE(Prompt::Script::messages(), QStringList());

        // Listening again: the next write is heard as before.
        other.bookIn(QStringLiteral("000002"));
        QTRY_COMPARE_WITH_TIMEOUT(list()->rowCount(), 2, Patience);
    }

    void operatorsWindowShowsWhoIsSignedInWhere_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::newRow("letters") << QStringLiteral("desk-2");
        QTest::newRow("chinese") << QStringLiteral("维修台二");
        QTest::newRow("space and quote") << QStringLiteral("前台 2'号");
    }

    void operatorsWindowShowsWhoIsSignedInWhere()
    {
        QFETCH(QString, desk);
        const OtherDesk other(*m_program, desk);
        Dialect::of(other.db()).signIn(other.db(), QStringLiteral("0002"));
        Tcaozuorenyuan window;
        window.show();
        const QString shown = namedChild<QLabel>(&window, "SignedInDesks")->text();
        const QString own = QStringLiteral("当前登录：服务台 %1（操作员 0001）").arg(Session::desk());
        if (onServer())
            QCOMPARE(shown, own + QStringLiteral("、服务台 %1（操作员 0002）").arg(desk));
        else
            QCOMPARE(shown, own);
    }

private:
    LiveList *bar() const { return namedChild<LiveList>(m_window.get(), "ChangesBar"); }
};

QTEST_MAIN(TestLiveLists)
#include "tst_livelists.moc"
