#include "admin/backupcommands.h"
#include "admin/store/backupstore.h"
#include "shell/mainfrm.h"
#include "core/schema.h"
#include "fixture.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <unistd.h>

namespace {

const QString BackupFailed = QStringLiteral("备份数据失败，请重试！!");
const QString RestoreQuestion = QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？");
const QString Restored = QStringLiteral("恢复数据成功！请重新启动软件！");
const QString NotOurs = QStringLiteral("所选文件不是本系统的数据库备份，数据库没有任何改动！");
const QString InitialiseQuestion =
    QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！");
const QString SecondBackupQuestion = QStringLiteral(
    "退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，备份文件存放地址为软件安装目录下的“backup”"
    "文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击“取消”不再次备份！");

// Adds `count` service records numbered after the ones there are.
void addRecords(int count)
{
    ProgramFixture::exec(QStringLiteral(
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                             " insert into 流水记录(编号, 串码, 型号)"
                             " select printf('%010d', i + (select count(*) from 流水记录)), '86' || i, 'X1' from n"),
                         {count});
}

int recordCount()
{
    return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt();
}

// Reads a value from a database file through a connection of its own; -1 when the file is
// no database holding that table.
int countIn(const QString &file, const QString &table = QStringLiteral("流水记录"))
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from \"%1\"").arg(table)) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return count;
}

QByteArray hashOf(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&in);
    return hash.result();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The main window with the backup commands, every command permitted.
struct Desk {
    TMAIN window;
    BackupCommands *commands;
    int ended = 0;

    explicit Desk(const QStringList &permissions = {QStringLiteral("数据库备份"), QStringLiteral("数据库恢复"),
                                                     QStringLiteral("数据初始化")})
    {
        commands = BackupCommands::install(window);
        commands->setEndProgram([this] { ++ended; });
        window.applyLogin(QStringLiteral("0001"), permissions);
    }
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupWhileAListHoldsAStatement()
    {
        ProgramFixture fixture;
        addRecords(3000);
        QSqlQuery list(Sql::connection());
        list.setForwardOnly(true);
        QVERIFY(list.exec(QStringLiteral("select 编号 from 流水记录 order by 编号")));
        for (int i = 0; i < 1000; ++i)
            QVERIFY(list.next());

        const QString target = QDir(fixture.folder()).filePath(QStringLiteral("copy.bak"));
        QString error;
        QVERIFY2(BackupStore::backupTo(target, &error), qPrintable(error));
        QCOMPARE(countIn(target), 3000);
        QCOMPARE(countIn(target, QStringLiteral("操作员")), 1);
        QVERIFY(list.next());
        QCOMPARE(list.value(0).toString(), QStringLiteral("0000001001"));
    }

    void backupDuringATransactionFails()
    {
        ProgramFixture fixture;
        Sql::Transaction transaction;
        addRecords(5);
        const QString target = QDir(fixture.folder()).filePath(QStringLiteral("copy.bak"));
        QString error;
        QVERIFY(!BackupStore::backupTo(target, &error));
        QVERIFY(!QFile::exists(target));
    }

    void manualBackupAppendsBak_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain name") << "2024-01-05" << "2024-01-05.bak";
        QTest::newRow("name ending in .BAK") << "x.BAK" << "x.BAK.bak";
        QTest::newRow("name ending in .bak") << "y.bak" << "y.bak.bak";
    }
    void manualBackupAppendsBak()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ProgramFixture fixture;
        addRecords(7);
        const QDir out(fixture.folder() + QStringLiteral("/out"));
        QVERIFY(out.mkpath(QStringLiteral(".")));
        // An older file of that name is replaced.
        QFile old(out.filePath(written));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old backup");
        old.close();

        Desk desk;
        QCOMPARE(desk.commands->proposedName(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        Prompt::Script::answerFile(Prompt::FileChoice{out.filePath(chosen), 0});
        desk.window.clickItem(QStringLiteral("N3"));

        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, Prompt::Shown::Kind::SaveFile);
        QCOMPARE(shown[0].file.fileName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(shown[0].file.types.size(), 2);
        QCOMPARE(shown[0].file.types[0].name, QStringLiteral("BAK文件"));
        QCOMPARE(shown[0].file.types[0].pattern, QStringLiteral("*.BAK"));
        QCOMPARE(shown[0].file.types[1].name, QStringLiteral("所有文件"));
        QCOMPARE(shown[0].file.types[1].pattern, QStringLiteral("*.*"));
        QCOMPARE(shown[1].text, QStringLiteral("备份数据成功！"));
        QCOMPARE(shown[1].caption, QStringLiteral("提示"));
        QCOMPARE(shown[1].icon, Prompt::Icon::Information);
        QCOMPARE(filesIn(out.path()), QStringList{written});
        QCOMPARE(countIn(out.filePath(written)), 7);

        // The next backup proposes the name chosen last.
        Prompt::Script::clearShown();
        desk.window.clickItem(QStringLiteral("N3"));
        QCOMPARE(Prompt::Script::shown().size(), 1);
        QCOMPARE(Prompt::Script::shown()[0].file.fileName, out.filePath(chosen));
    }

    void failedBackupLeavesNoFile_data()
    {
        QTest::addColumn<QString>("chosen");      // below the output folder
        QTest::addColumn<QString>("obstacle");    // a folder made there first, or empty
        QTest::addColumn<bool>("readOnly");       // the output folder is read-only
        QTest::newRow("missing folder") << "nowhere/x" << "" << false;
        QTest::newRow("a folder in the way") << "x" << "x.bak" << false;
        QTest::newRow("read-only folder") << "x" << "" << true;
    }
    void failedBackupLeavesNoFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, obstacle);
        QFETCH(bool, readOnly);
        if (readOnly && geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        ProgramFixture fixture;
        const QDir out(fixture.folder() + QStringLiteral("/out"));
        QVERIFY(out.mkpath(QStringLiteral(".")));
        if (!obstacle.isEmpty())
            QVERIFY(out.mkdir(obstacle));
        const QStringList before = filesIn(out.path());
        if (readOnly)
            QVERIFY(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{out.filePath(chosen), 0});
        desk.window.clickItem(QStringLiteral("N3"));
        QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(Prompt::Script::messages(), QStringList{BackupFailed});
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QCOMPARE(filesIn(out.path()), before);
    }

    void twoExitsOnOneDayLeaveTheLaterState()
    {
        ProgramFixture fixture;
        addRecords(4);
        const QString backupFolder = QDir(fixture.folder()).filePath(QStringLiteral("backup"));
        QVERIFY(!QFileInfo::exists(backupFolder));
        for (int exit = 0; exit < 2; ++exit) {
            Desk desk;
            desk.window.show();
            Prompt::Script::answer(Prompt::Answer::Ok);      // leave the program
            Prompt::Script::answer(Prompt::Answer::Cancel);  // no second backup
            desk.window.clickItem(QStringLiteral("N8"));
            QVERIFY(!desk.window.isVisible());
            QCOMPARE(Prompt::Script::messages(), QStringList({QStringLiteral("确实要退出本系统吗？"), SecondBackupQuestion}));
            QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
            QCOMPARE(Prompt::Script::shown().last().buttons, Prompt::Buttons::OkCancel);
            Prompt::Script::clearShown();
            addRecords(5);
        }
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak");
        QCOMPARE(filesIn(backupFolder), QStringList{today});
        QCOMPARE(countIn(QDir(backupFolder).filePath(today)), 9);
    }

    void failedExitBackupAsksNoMore()
    {
        ProgramFixture fixture;
        // A file where the backup folder belongs.
        QFile blocker(QDir(fixture.folder()).filePath(QStringLiteral("backup")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Desk desk;
        desk.window.show();
        desk.window.clickItem(QStringLiteral("N8"));
        QCOMPARE(Prompt::Script::messages(), QStringList({QStringLiteral("确实要退出本系统吗？"), QStringLiteral("备份数据失败，请重试！")}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QVERIFY(!desk.window.isVisible());
    }

    void secondBackupAtExitNeedsThePermission_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::newRow("permitted") << true;
        QTest::newRow("not permitted") << false;
    }
    void secondBackupAtExitNeedsThePermission()
    {
        QFETCH(bool, permitted);
        ProgramFixture fixture;
        Desk desk(permitted ? QStringList{QStringLiteral("数据库备份")} : QStringList{});
        desk.window.show();
        desk.window.clickItem(QStringLiteral("N8"));  // OK to both questions
        int saveDialogs = 0;
        for (const Prompt::Shown &shown : Prompt::Script::shown())
            saveDialogs += shown.kind == Prompt::Shown::Kind::SaveFile;
        QCOMPARE(saveDialogs, permitted ? 1 : 0);
        QVERIFY(!desk.window.isVisible());
    }

    void restoreRefusesAFileNotOurs_data()
    {
        QTest::addColumn<QByteArray>("content");   // written as the chosen file
        QTest::addColumn<QString>("otherTable");   // or: a database of this table only
        QTest::newRow("text file") << QByteArray("备份\r\nnot a database\r\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("another program's database") << QByteArray() << "customers";
        QTest::newRow("missing file") << QByteArray("-") << "";
    }
    void restoreRefusesAFileNotOurs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, otherTable);
        ProgramFixture fixture;
        addRecords(6);
        const QString chosen = QDir(fixture.folder()).filePath(QStringLiteral("chosen.bak"));
        if (!otherTable.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(chosen);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table %1(name text)").arg(otherTable)));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else if (content != "-") {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray databaseBefore = hashOf(fixture.databasePath());
        const QByteArray chosenBefore = hashOf(chosen);
        const QString databaseFolder = QFileInfo(fixture.databasePath()).absolutePath();

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{chosen, 0});
        desk.window.clickItem(QStringLiteral("N12"));

        QCOMPARE(Prompt::Script::messages(), QStringList({RestoreQuestion, NotOurs}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QCOMPARE(desk.ended, 0);
        QCOMPARE(hashOf(fixture.databasePath()), databaseBefore);
        QCOMPARE(hashOf(chosen), chosenBefore);
        QCOMPARE(recordCount(), 6);
        QCOMPARE(filesIn(databaseFolder), QStringList{QStringLiteral("database.db")});
        QVERIFY(!QFileInfo::exists(QDir(fixture.folder()).filePath(QStringLiteral("backup"))));
    }

    void restoreReplacesTheDatabaseAndKeepsTheOld()
    {
        ProgramFixture fixture;
        addRecords(3);
        const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("saved.bak"));
        QString error;
        QVERIFY2(BackupStore::backupTo(saved, &error), qPrintable(error));
        addRecords(5);
        // A list still reading the database the restore replaces.
        QSqlQuery list(Sql::connection());
        QVERIFY(list.exec(QStringLiteral("select 编号 from 流水记录")) && list.next());

        Desk desk;
        Prompt::Script::answer(Prompt::Answer::Ok);
        Prompt::Script::answerFile(Prompt::FileChoice{saved, 0});
        desk.window.clickItem(QStringLiteral("N12"));

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(Prompt::Script::shown()[1].kind, Prompt::Shown::Kind::OpenFile);
        QCOMPARE(Prompt::Script::shown()[1].file.types.size(), 2);
        QCOMPARE(messages[1].section(QLatin1Char('\n'), 0, 0), Restored);
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Information);
        QCOMPARE(desk.ended, 1);

        QCOMPARE(recordCount(), 3);   // the reopened connection reads the restored database
        const QString backupFolder = QDir(fixture.folder()).filePath(QStringLiteral("backup"));
        const QStringList kept = filesIn(backupFolder);
        QCOMPARE(kept.size(), 1);
        QVERIFY(messages[1].contains(QDir::toNativeSeparators(QDir(backupFolder).filePath(kept[0]))));
        QCOMPARE(countIn(QDir(backupFolder).filePath(kept[0])), 8);
        QCOMPARE(filesIn(QFileInfo(fixture.databasePath()).absolutePath()), QStringList{QStringLiteral("database.db")});
        QCOMPARE(countIn(saved), 3);
    }

    void restoreFailureKeepsTheDatabase()
    {
        ProgramFixture fixture;
        addRecords(3);
        const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("saved.bak"));
        QString error;
        QVERIFY2(BackupStore::backupTo(saved, &error), qPrintable(error));
        addRecords(2);
        // A file where the backup folder for the safety copy belongs.
        QFile blocker(QDir(fixture.folder()).filePath(QStringLiteral("backup")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray before = hashOf(fixture.databasePath());

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{saved, 0});
        desk.window.clickItem(QStringLiteral("N12"));

        QCOMPARE(Prompt::Script::messages(), QStringList({RestoreQuestion, QStringLiteral("恢复数据失败，请重试！!")}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QCOMPARE(desk.ended, 0);
        QCOMPARE(hashOf(fixture.databasePath()), before);
        QCOMPARE(recordCount(), 5);
        QCOMPARE(filesIn(QFileInfo(fixture.databasePath()).absolutePath()), QStringList{QStringLiteral("database.db")});
    }

    void restoreBringsAnOlderDatabaseUpToDate()
    {
        ProgramFixture fixture;
        const QString firstRelease =
            QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db"));
        const QByteArray sourceBefore = hashOf(firstRelease);
        QVERIFY(!sourceBefore.isEmpty());
        QVERIFY(Schema::currentVersion() > 0);
        const BackupStore::RestoreResult result = BackupStore::restoreFrom(firstRelease, QDateTime::currentDateTime());
        QCOMPARE(result.outcome, BackupStore::RestoreResult::Outcome::Restored);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion());
        QCOMPARE(hashOf(firstRelease), sourceBefore);
    }

    void restoreCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("question cancelled") << false;
        QTest::newRow("file dialog cancelled") << true;
    }
    void restoreCancelledChangesNothing()
    {
        QFETCH(bool, confirm);
        ProgramFixture fixture;
        addRecords(2);
        const QByteArray before = hashOf(fixture.databasePath());
        Desk desk;
        Prompt::Script::answer(confirm ? Prompt::Answer::Ok : Prompt::Answer::Cancel);
        desk.window.clickItem(QStringLiteral("N12"));
        QCOMPARE(Prompt::Script::messages(), QStringList{RestoreQuestion});
        QCOMPARE(Prompt::Script::shown().size(), confirm ? 2 : 1);
        QCOMPARE(hashOf(fixture.databasePath()), before);
        QCOMPARE(desk.ended, 0);
    }

    void initialisation_data()
    {
        QTest::addColumn<Prompt::Answer>("answer");
        QTest::addColumn<bool>("failing");   // the administrator's row cannot be written
        QTest::newRow("confirmed") << Prompt::Answer::Ok << false;
        QTest::newRow("cancelled") << Prompt::Answer::Cancel << false;
        QTest::newRow("failing statement") << Prompt::Answer::Ok << true;
    }
    void initialisation()
    {
        QFETCH(Prompt::Answer, answer);
        QFETCH(bool, failing);
        ProgramFixture fixture;
        addRecords(10);
        ProgramFixture::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码) values ('0002', '张三', '123')"));
        ProgramFixture::exec(QStringLiteral("update 操作员 set 密码 = 'secret' where 操作员 = '0001'"));
        ProgramFixture::exec(QStringLiteral("insert into 权限清单(xuhao, bianhao, quanxianming) values (1, '0002', '售后接机')"));
        ProgramFixture::exec(QStringLiteral("insert into 备用机库(串码, 型号) values ('111', 'A1')"));
        ProgramFixture::exec(QStringLiteral("insert into 领用记录(顾客, 备用机串码) values ('客户', '111')"));
        ProgramFixture::exec(QStringLiteral("insert into 临时(编号) values ('0000000001')"));
        ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码) values ('86')"));
        if (failing)
            ProgramFixture::refuseWrites(QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("操作员"),
                                         QStringLiteral("1 = 1"), QStringLiteral("disk I/O error"));
        const bool emptied = answer == Prompt::Answer::Ok && !failing;

        Desk desk;
        Prompt::Script::answer(answer);
        desk.window.clickItem(QStringLiteral("N4"));

        QCOMPARE(Prompt::Script::shown()[0].text, InitialiseQuestion);
        QCOMPARE(Prompt::Script::shown()[0].caption, QStringLiteral("数据初始化"));
        QCOMPARE(Prompt::Script::shown()[0].icon, Prompt::Icon::Question);
        QCOMPARE(Prompt::Script::shown()[0].buttons, Prompt::Buttons::OkCancel);
        if (emptied) {
            QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("初始化成功！"));
            QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
            QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Information);
        } else if (failing) {
            QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("disk I/O error."));
            QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("手机厂Brenvik"));
        } else {
            QCOMPARE(Prompt::Script::shown().size(), 1);
        }
        QCOMPARE(recordCount(), emptied ? 0 : 10);
        for (const QString &table : {QStringLiteral("权限清单"), QStringLiteral("备用机库"), QStringLiteral("领用记录")})
            QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), emptied ? 0 : 1);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员")).toInt(), emptied ? 1 : 2);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员 where 操作员 = '0001'"
                                                       " and 姓名 = '系统管理员' and 密码 is null")).toInt(),
                 emptied ? 1 : 0);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 临时")).toInt(), 1);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 装箱单")).toInt(), 1);

        // The serial index follows the records and keeps following new ones.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('0000000099', '35ABCDEF')"));
        ProgramFixture::exec(QStringLiteral("insert into 串码索引(串码索引) values ('integrity-check')"));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 串码索引 where 串码索引 match '\"BCDE\"'")).toInt(), 1);
        ProgramFixture::exec(QStringLiteral("delete from 流水记录 where 编号 = '0000000099'"));
        ProgramFixture::exec(QStringLiteral("insert into 串码索引(串码索引) values ('integrity-check')"));
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 串码索引 where 串码索引 match '\"BCDE\"'")).toInt(), 0);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
