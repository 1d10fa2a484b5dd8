#include "core/dm1frm.h"
#include "shell/login.h"
#include "shell/startup.h"
#include "fixture.h"
#include "base/programfolder.h"
#include "widgets/prompt.h"
#include "base/singleinstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void badDatabaseEndsBeforeTheLogin_data()
    {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not a database") << QByteArray("plain text\n");
        QTest::newRow("database without the tables") << QByteArray("empty-sqlite");
    }
    void badDatabaseEndsBeforeTheLogin()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        ProgramFolder::override(dir.path());
        Prompt::Script::install();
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

        // A login dialog that appears would block; note it and close it.
        bool loginShown = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&loginShown] {
            if (auto *login = qobject_cast<Tloginform *>(QApplication::activeModalWidget())) {
                loginShown = true;
                login->reject();
            }
        });
        watcher.start(20);
        const int code = Startup::run(*qApp, [](TMAIN &) {});
        watcher.stop();

        QVERIFY(!loginShown);
        QVERIFY(code != 0);
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(shown.first().caption, QStringLiteral("错误"));
        QCOMPARE(shown.first().icon, Prompt::Icon::Error);
        QCOMPARE(QFile::exists(path), !content.isEmpty());
        Prompt::Script::uninstall();
        ProgramFolder::override(QString());
    }

    void secondInstanceEndsSilently()
    {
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
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        const QString path = SingleInstance::lockPath(QStringLiteral("brenvikStaleTest"));
        QFile::remove(path);
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid == 0 ? 999999 : deadPid) + "\nbrenvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance next(QStringLiteral("brenvikStaleTest"));
        QVERIFY(next.acquire());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
