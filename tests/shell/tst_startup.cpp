/*
 * Tests that a start which cannot reach a usable database ends with exactly one error prompt and
 * never reaches the login dialog, and that leftovers of an interrupted backup are deleted early in
 * the start. It also checks that a second instance ends quietly and that a lock file left by an
 * ended process does not block a new one. failedStart sets the program folder override and
 * Prompt::Script recording before Startup::run and undoes both afterwards, so later tests see
 * normal behaviour. checkFailure then checks the one recorded message.
 */
#include "core/dm1frm.h"
#include "shell/login.h"
#include "shell/startup.h"
#include "fixture.h"
#include "base/programfolder.h"
#include "widgets/prompt.h"
#include "base/singleinstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// checkFailure expects this text at the very start of the message, followed by a blank line and
// then the detail.
const QString CannotConnect = QStringLiteral("无法连接到指定的数据库！请重试！");

// Starts the program in `folder`, which must fail before the login; returns what it showed.
QList<Prompt::Shown> failedStart(const QString &folder)
{
    ProgramFolder::override(folder);
    Prompt::Script::install();
    // A login dialog that appears would block; note it and close it.
    bool loginShown = false;
    // Startup::run runs its own modal loops, and this timer still fires inside them; it is the
    // only way to reach a login dialog that would otherwise wait for input forever.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&loginShown] {
        if (auto *login = qobject_cast<Tloginform *>(QApplication::activeModalWidget())) {
            loginShown = true;
            login->reject();
        }
    });
    watcher.start(20);
    // The start is expected to end before the main form exists, so the callback that would set the
    // form up does nothing.
    const int code = Startup::run(*qApp, [](TMAIN &) {});
    watcher.stop();
    const QList<Prompt::Shown> shown = Prompt::Script::shown();
    Prompt::Script::uninstall();
    ProgramFolder::override(QString());
    // A shown login or an exit code of 0 both mean the start went too far; an empty list is
    // returned so that checkFailure's size check fails.
    if (loginShown || code == 0)
        qWarning("the program started");
    return loginShown || code == 0 ? QList<Prompt::Shown>() : shown;
}

// The one message of a failed start: the program's words, then why, naming `where`.
void checkFailure(const QList<Prompt::Shown> &shown, const QString &where, const QString &reason)
{
    // Exactly one message: a second prompt after the failure would also fail here.
    QCOMPARE(shown.size(), 1);
    const QString text = shown.first().text;
    QVERIFY2(text.startsWith(CannotConnect + QStringLiteral("\n\n")), qPrintable(text));
    QVERIFY2(text.contains(where) && text.contains(reason), qPrintable(text));
    QCOMPARE(shown.first().caption, QStringLiteral("错误"));
    QCOMPARE(shown.first().icon, Prompt::Icon::Error);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void badDatabaseEndsBeforeTheLogin_data()
    {
        // The special content "empty-sqlite" stands for a real SQLite file holding only an
        // unrelated table, rather than bytes written as they are.
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("找不到");
        QTest::newRow("not a database") << QByteArray("plain text\n") << QStringLiteral("不是本系统的数据库");
        QTest::newRow("database without the tables") << QByteArray("empty-sqlite") << QStringLiteral("不是本系统的数据库");
    }
    void badDatabaseEndsBeforeTheLogin()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        ProgramFolder::override(dir.path());
        // defaultPath depends on the folder override, so the override has to be set first.
        const QString path = DataModule::defaultPath();
        QDir().mkpath(QFileInfo(path).path());
        if (content == "empty-sqlite") {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE other (x)"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("empty"));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        checkFailure(failedStart(dir.path()), path, reason);
        // The start must neither create a database where there was none nor delete a bad one. The
        // file exists afterwards exactly when content was given, and that includes the
        // "empty-sqlite" case.
        QCOMPARE(QFile::exists(path), !content.isEmpty());
    }

    void badServerEndsBeforeTheLogin_data()
    {
        QTest::addColumn<QString>("database");  // the URI, or empty: a new database without tables
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");
        // Nothing listens on port 1, so the connection is refused at once. The message must name
        // the host and port and also the database name.
        QTest::newRow("no server there") << "postgresql://brenvik@127.0.0.1:1/desk" << "127.0.0.1:1" << "desk";
        QTest::newRow("no such database") << "postgresql:///nosuchdesk?host=" + qEnvironmentVariable("PGHOST")
                                          << "nosuchdesk" << "数据库";
        QTest::newRow("a database without our tables") << QString() << QString() << "不是本系统的数据库";
    }
    void badServerEndsBeforeTheLogin()
    {
        QFETCH(QString, database);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        // On the SQLite engine, only the unreachable-server row can run, because it needs no test
        // server.
        if (ProgramFixture::engine() == Engine::SQLite && where != QStringLiteral("127.0.0.1:1"))
            QSKIP("needs the test server");
        QString empty;
        // An empty URI means: create a database on the test server with no tables in it, point at
        // it, and expect its name in the message.
        if (database.isEmpty()) {
            empty = TestServer::createEmptyDatabase();
            database = TestServer::settings(empty).text();
            where = empty;
        }
        QTemporaryDir dir;
        // The database named by this variable is used instead of a file in the program folder,
        // which stays empty here.
        qputenv(DataModule::DatabaseVariable, database.toUtf8());
        const QList<Prompt::Shown> shown = failedStart(dir.path());
        // The environment and the temporary database are cleaned up before any check, because a
        // failing QCOMPARE returns from the function at once.
        qunsetenv(DataModule::DatabaseVariable);
        if (!empty.isEmpty())
            TestServer::dropDatabase(empty);
        checkFailure(shown, where, reason);
    }

    void leftoversOfAKilledBackupGoAtTheStart()
    {
        QTemporaryDir dir;
        const QDir program(dir.path());
        QVERIFY(program.mkpath(QStringLiteral("database")) && program.mkpath(QStringLiteral("backup")));
        // The leftovers carry a random-looking suffix ending in .tmp or -journal. A finished
        // backup file and a plain .tmp file without that suffix must both survive.
        const QStringList leftovers{QStringLiteral("database/database.db.aB3xYz.tmp"),
                                    QStringLiteral("database/database.db.aB3xYz.tmp-journal"),
                                    QStringLiteral("backup/2026-01-02.bak.Qw12Er.tmp")};
        const QStringList kept{QStringLiteral("backup/2026-01-01.bak"), QStringLiteral("backup/notes.tmp")};
        for (const QString &name : leftovers + kept) {
            QFile file(program.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The folder has no database, so the start fails; the test therefore relies on the
        // clearing happening before the database check.
        failedStart(dir.path());  // no database here: the start ends after the clearing
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(program.filePath(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(program.filePath(name)), qPrintable(name));
    }

    void secondInstanceEndsSilently()
    {
        // This process holds the single-instance lock, then runs the real program from
        // BRENVIK_EXE. The program has to finish within 10 s with exit code 0 and no output.
        SingleInstance first(QStringLiteral("shoujidianBrenvik"));
        QVERIFY(first.acquire());
        QProcess second;
        second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        second.start(QString::fromLocal8Bit(qgetenv("BRENVIK_EXE")), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
    }

    void staleLockDoesNotBlock()
    {
        // A lock left by a process that has ended.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        // Once the process has finished, processId() can return 0; the fixed fallback keeps the
        // pid in the lock file non-zero.
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        const QString path = SingleInstance::lockPath(QStringLiteral("brenvikStaleTest"));
        QFile::remove(path);
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock file holds three lines: a pid, a name and the host name. Only the pid refers to
        // a process that no longer runs.
        lock.write(QByteArray::number(deadPid == 0 ? 999999 : deadPid) + "\nbrenvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(QStringLiteral("brenvikStaleTest"));
        QVERIFY(next.acquire());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
