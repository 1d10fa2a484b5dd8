// A database that cannot serve a save at once: another program or desk holding a write lock
// for a moment or for longer, a full disk, a read-only database, a damaged file, a server
// connection lost in the middle of a save. A short lock is waited out; otherwise the save
// fails whole with a Chinese message that says why, and the clerk's entries stay.

#include "fixture.h"
#include "stagephones.h"
#include "stagewindowtest.h"
#include "core/dm1frm.h"
#include "formats/exporttable.h"
#include "widgets/prompt.h"
#include "sql/dialect.h"
#include "sql/sql.h"
#include "records/baojiafrm.h"
#include "importoutcome.h"
#include "records/intakegrid.h"
#include "records/jiejifrm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

bool onFile() { return ProgramFixture::engine() == Engine::SQLite; }

// The start of the message for a lock held too long, and the engine's own words in it.
QString busy() { return onFile() ? QStringLiteral("数据库正忙") : QStringLiteral("其他服务台正在修改同样的数据"); }
QString lockTimeout() { return onFile() ? QStringLiteral("database is locked") : QStringLiteral("lock timeout"); }

// Another program's connection to the database, on a thread of its own, holding a lock
// taken by `begin` from construction until it is released (or `hold` has passed).
class LockHolder {
public:
    LockHolder(const ConnectionSettings &settings, const QStringList &begin,
               std::chrono::milliseconds hold = std::chrono::hours(1))
    {
        std::promise<bool> taken;
        std::future<bool> isTaken = taken.get_future();
        m_thread = std::thread([this, settings, begin, hold, taken = std::move(taken)]() mutable {
            const QString name = QStringLiteral("other program");
            {
                QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, name);
                bool locked = db.open();
                for (const QString &statement : begin)
                    locked = locked && QSqlQuery(db).exec(statement);
                taken.set_value(locked);
                std::unique_lock<std::mutex> lock(m_mutex);
                m_released.wait_for(lock, hold, [this] { return m_release; });
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        m_taken = isTaken.get();
    }
    ~LockHolder() { release(); }

    bool taken() const { return m_taken; }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_taken = false;
};

struct IntakeWindow {
    Tjieji window;
    IntakeWindow()
    {
        window.show();
        namedChild<QComboBox>(&window, "ComboBox1")->setEditText(QStringLiteral("华强店"));
        namedChild<QComboBox>(&window, "ComboBox2")->setEditText(QStringLiteral("13800000000"));
        for (int row = 1; row <= 2; ++row) {
            const QStringList cells{QStringLiteral("A%1").arg(row), "IMEI", "黑", "电池", "12", "不开机", "维修", "尽快", ""};
            for (int column = 1; column <= cells.size(); ++column)
                grid()->setCell(row, column, cells.at(column - 1));
        }
    }
    IntakeGrid *grid() { return namedChild<IntakeGrid>(&window, "AdvStringGrid1"); }
    void save() { QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton); }
};

int storedRows() { return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

// A lock that lets the save read, then holds up its first write.
QStringList writeLock()
{
    if (onFile())
        return {QStringLiteral("BEGIN IMMEDIATE")};
    return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE 流水记录 IN SHARE ROW EXCLUSIVE MODE")};
}

// A lock that holds up the save's first read.
QStringList exclusiveLock()
{
    if (onFile())
        return {QStringLiteral("BEGIN EXCLUSIVE")};
    return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE 流水记录 IN ACCESS EXCLUSIVE MODE")};
}

void lockKinds()
{
    QTest::addColumn<QStringList>("begin");
    QTest::newRow("write lock") << writeLock();
    QTest::newRow("exclusive lock") << exclusiveLock();
}

} // namespace

class TestDatabaseFaults : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_program = ProgramFixture::signedIn(QStringLiteral("0003"));
    }
    void cleanup() { m_program.reset(); }

    void shortLockIsWaitedOut_data() { lockKinds(); }
    void shortLockIsWaitedOut();
    void longLockFailsTheIntakeSave_data() { lockKinds(); }
    void longLockFailsTheIntakeSave();
    void longLockKeepsThePickUpTicks();
    void fullDiskDoesNotBlameARowOfTheSheet();
    void startWhileLockedLongIsNoForeignDatabase();
    void readOnlyDatabaseIsNamed();
    void damagedFileIsNamed();
    void lostServerConnectionUndoesTheSaveAndTheNextOneReconnects();

private:
    // The program's connection gives up on a lock after `milliseconds`.
    static void setBusyTimeout(int milliseconds)
    {
        if (onFile())
            ProgramFixture::exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
        else
            ProgramFixture::exec(QStringLiteral("set lock_timeout = %1").arg(milliseconds));
    }

    std::unique_ptr<ProgramFixture> m_program;
};

void TestDatabaseFaults::shortLockIsWaitedOut()
{
    QFETCH(QStringList, begin);
    IntakeWindow intake;
    // Held for a second, well within the program's own busy timeout.
    LockHolder other(m_program->settings(), begin, std::chrono::seconds(1));
    QVERIFY(other.taken());

    intake.save();

    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("售后接机信息录入成功！")});
    QCOMPARE(storedRows(), 2);
}

void TestDatabaseFaults::longLockFailsTheIntakeSave()
{
    QFETCH(QStringList, begin);
    setBusyTimeout(200);
    IntakeWindow intake;
    {
        LockHolder other(m_program->settings(), begin);
        QVERIFY(other.taken());
        intake.save();
    }
    QCOMPARE(storedRows(), 0);
    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith(busy()) && messages.at(0).contains(lockTimeout()),
             qPrintable(messages.at(0)));
    QCOMPARE(intake.grid()->cell(1, 1), QStringLiteral("A1"));
    QCOMPARE(intake.grid()->cell(2, 1), QStringLiteral("A2"));
    QCOMPARE(namedChild<QComboBox>(&intake.window, "ComboBox1")->currentText(), QStringLiteral("华强店"));

    // Nothing of the failed save is left open: once the lock is gone the same entries save.
    Prompt::Script::clearShown();
    intake.save();
    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("售后接机信息录入成功！")});
    QCOMPARE(storedRows(), 2);
}

// A start while another desk holds the file locked beyond the wait says so, never that the
// database is foreign (which would send the clerk to a backup); once the lock is gone it opens.
void TestDatabaseFaults::startWhileLockedLongIsNoForeignDatabase()
{
    if (!onFile())
        QSKIP("a server reads its list of tables whatever locks other desks hold on them");
    const ConnectionSettings settings = m_program->settings();
    DataModule::close();
    {
        LockHolder other(settings, exclusiveLock());
        QVERIFY(other.taken());
        QVERIFY(!DataModule::open(settings));
        QCOMPARE(DataModule::problem(), DataModule::Problem::Unreachable);
        QVERIFY2(DataModule::failure().contains(QStringLiteral("其他服务台正在长时间写入数据库")), qPrintable(DataModule::failure()));
    }
    QVERIFY2(DataModule::open(settings), qPrintable(DataModule::failure()));
}

void TestDatabaseFaults::longLockKeepsThePickUpTicks()
{
    Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).insert();
    Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-02")).insert();
    setBusyTimeout(200);
    Tbaojia window;
    window.show();
    auto *list = namedChild<CheckList>(&window, "DBAdvListView1");
    list->tickAll();
    {
        LockHolder other(m_program->settings(), writeLock());
        QVERIFY(other.taken());
        QTest::mouseClick(namedChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);
    }
    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith(busy()), qPrintable(messages.at(0)));
    QVERIFY(window.isVisible());
    QCOMPARE(list->tickedRows(), (QList<int>{0, 1}));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 已检测 = 1")).toInt(), 0);
}

void TestDatabaseFaults::fullDiskDoesNotBlameARowOfTheSheet()
{
    if (!onFile())
        QSKIP("a server's disk is its administrator's to fill");
    const QString path = QDir(m_program->folder()).filePath(QStringLiteral("导入.xls"));
    const QStringList headings = ImportStore::headings();
    QList<QVariantList> rows;
    for (int i = 0; i < 400; ++i) {
        QVariantList row;
        for (const QString &heading : headings) {
            const bool blank = heading == QStringLiteral("价格") || heading.endsWith(QStringLiteral("日期"));
            row << (blank ? QString() : QStringLiteral("%1 %2 较长的一段文字").arg(heading).arg(i));
        }
        rows << row;
    }
    QString error;
    QVERIFY2(writeExportFile(ExportTable{headings, rows, {}}, ExportFormat::Xls, path, &error), qPrintable(error));
    // The file may not grow: the disk is full as far as SQLite can tell.
    const int pages = ProgramFixture::scalar(QStringLiteral("PRAGMA page_count")).toInt();
    ProgramFixture::exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));

    const ImportOutcome result = importWorkbook(path, QStringLiteral("sheet1"), QStringLiteral("0003"));

    QVERIFY(!result.imported);
    QVERIFY2(result.error.startsWith(QStringLiteral("磁盘已满")), qPrintable(result.error));
    QVERIFY2(!result.error.contains(QStringLiteral("工作表第")), qPrintable(result.error));
    QCOMPARE(storedRows(), 0);
}

void TestDatabaseFaults::readOnlyDatabaseIsNamed()
{
    ProgramFixture::setReadOnly(true);
    IntakeWindow intake;
    intake.save();
    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    const QString readOnly = onFile() ? QStringLiteral("数据库文件是只读的") : QStringLiteral("数据库处于只读状态");
    QVERIFY2(messages.at(0).startsWith(readOnly), qPrintable(messages.at(0)));
    QCOMPARE(intake.grid()->cell(1, 1), QStringLiteral("A1"));
    ProgramFixture::setReadOnly(false);
    QCOMPARE(storedRows(), 0);
}

void TestDatabaseFaults::damagedFileIsNamed()
{
    if (!onFile())
        QSKIP("a server keeps its files to itself");
    for (int i = 1; i <= 50; ++i)
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号) values (?)"), {QString::number(i)});
    const qint64 pageSize = ProgramFixture::scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 root = ProgramFixture::scalar(QStringLiteral("select rootpage from sqlite_master where name = '流水记录'")).toLongLong();
    DataModule::close();
    {
        // The table's page (its only one, for fifty short rows) is overwritten.
        QFile file(m_program->databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(root > 1 && file.seek((root - 1) * pageSize));
        file.write(QByteArray(pageSize, '\xFF'));
    }
    QVERIFY(DataModule::open(m_program->databasePath()));
    try {
        Sql::exec(QStringLiteral("select * from 流水记录"));
        QFAIL("a damaged table was read");
    } catch (const SqlError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("数据库文件已损坏")), qPrintable(error.message()));
        QCOMPARE(error.kind(), SqlError::Kind::Database);
    }
}

void TestDatabaseFaults::lostServerConnectionUndoesTheSaveAndTheNextOneReconnects()
{
    if (onFile())
        QSKIP("a file has no connection to lose");
    // The server ends the program's session as it writes the second row of the batch, as a
    // restarted server or a broken network would.
    ProgramFixture::exec(QStringLiteral("create function end_session() returns trigger language plpgsql as $$"
                                        " begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$"));
    ProgramFixture::exec(QStringLiteral("create trigger end_session before insert on 流水记录 for each row"
                                        " when (new.型号 = 'A2') execute function end_session()"));
    IntakeWindow intake;
    intake.save();

    const QStringList messages = Prompt::Script::messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QStringLiteral("本次操作没有保存")), qPrintable(messages.at(0)));
    QCOMPARE(m_program->committedScalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 0);
    QCOMPARE(intake.grid()->cell(2, 1), QStringLiteral("A2"));

    // The next save opens a new session and writes the batch once.
    intake.grid()->setCell(2, 1, QStringLiteral("B2"));
    Prompt::Script::clearShown();
    intake.save();
    QCOMPARE(Prompt::Script::messages(), QStringList{QStringLiteral("售后接机信息录入成功！")});
    QCOMPARE(m_program->committedScalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 2);
}

QTEST_MAIN(TestDatabaseFaults)
#include "tst_databasefaults.moc"
