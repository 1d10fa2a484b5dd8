/*
 * Tests the backup, restore, exit and initialisation commands of the main window on both the
 * SQLite file engine and the PostgreSQL server, queuing answers through Prompt's script and
 * reading back every prompt shown. The helpers fill the service record table, count rows inside a
 * backup (a server archive is first restored into a scratch database), build backups at a chosen
 * schema version, and fingerprint the database, so a test can prove that nothing changed. Each
 * test makes a ProgramFixture, then a Desk whose main window carries the backup commands. The
 * tests reach those commands by clicking items N3, N4, N8 and N12.
 */
#include "admin/backupcommands.h"
#include "admin/store/backupstore.h"
#include "shell/mainfrm.h"
#include "core/schema.h"
#include "records/store/historystore.h"
#include "fixture.h"
#include "widgets/prompt.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <unistd.h>

namespace {

// The texts the commands must show word for word. Tests compare some of them whole and use others
// as prefixes of longer messages.
const QString BackupFailed = QStringLiteral("备份数据失败，请重试！!");
const QString RestoreQuestion = QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？");
const QString Restored = QStringLiteral("恢复数据成功！请重新启动软件！");
const QString NotOurs = QStringLiteral("所选文件不是本系统的数据库备份，数据库没有任何改动！");
const QString InitialiseQuestion =
    QStringLiteral("确实进行数据初始化？该操作将清空数据库的全部内容，该操作不可恢复！请谨慎操作！");
// Asked at exit, after the automatic backup, with OK and Cancel buttons.
const QString SecondBackupQuestion = QStringLiteral(
    "退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，备份文件存放地址为软件安装目录下的“backup”"
    "文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”再次进行备份，点击“取消”不再次备份！");

// Adds `count` service records numbered after the ones there are.
void addRecords(int count)
{
    // The recursive query yields i from 1 to count. Each 编号 is i plus the table's row count,
    // padded to ten digits, so 3000 rows added to an empty table run from 0000000001 to
    // 0000003000. 串码 becomes '86' followed by i.
    ProgramFixture::exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                                        " insert into 流水记录(编号, 串码, 型号)"
                                        " select %1, '86' || i, 'X1' from n")
                             .arg(ProgramFixture::zeroPadded(QStringLiteral("i + (select count(*) from 流水记录)"), 10)),
                         {count});
}

int recordCount()
{
    return ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt();
}

// True for the SQLite engine, where the database and its backups are plain files. Otherwise the
// server engine is in use, and its backups are archives.
bool onFile() { return ProgramFixture::engine() == Engine::SQLite; }

// Runs a PostgreSQL client program on the test server; false when it fails.
bool runClient(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished(-1) waits without a time limit. A program that cannot start, crashes or
    // exits with a nonzero code gives false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Counts the rows of `table` in `settings`' database through a connection of its own; -1
// when it is no database holding that table.
int countIn(const ConnectionSettings &settings, const QString &table)
{
    // Stays -1 when the open, the query or the first row fails.
    int count = -1;
    {
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, QStringLiteral("reader"));
        QSqlQuery query(db);
        // The table name is double-quoted so that it is read as an identifier in both engines.
        if (db.open() && query.exec(QStringLiteral("select count(*) from \"%1\"").arg(table)) && query.next())
            count = query.value(0).toInt();
    }
    // The connection and its query leave scope first, because Qt warns when a connection still in
    // use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return count;
}

// Reads a count from a backup file: the database file itself, or on the server the archive
// restored into a database of its own; -1 when the file is no backup holding that table.
int countIn(const QString &file, const QString &table = QStringLiteral("流水记录"))
{
    // A file backup is itself a database and can be opened directly.
    if (onFile())
        return countIn(ConnectionSettings::file(file), table);
    // --no-owner lets the archive restore whatever role owns the scratch database. The scratch
    // database is dropped whether or not the restore worked.
    const QString database = TestServer::createEmptyDatabase();
    const int count = runClient(QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + database, file})
                          ? countIn(TestServer::settings(database), table)
                          : -1;
    TestServer::dropDatabase(database);
    return count;
}

// A backup of an empty database at schema `version`, whose version record says `recorded`.
QString backupAt(const ProgramFixture &fixture, int version, int recorded)
{
    // The file is named after the recorded version, so a backup at version 0 is version0.bak.
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("version%1.bak").arg(recorded));
    // The server case builds the schema in a scratch database and dumps it afterwards. The file
    // case builds it in the backup file itself.
    const QString server = onFile() ? QString() : TestServer::createEmptyDatabase();
    const ConnectionSettings settings = onFile() ? ConnectionSettings::file(path) : TestServer::settings(server);
    if (onFile())
        QFile(path).open(QIODevice::WriteOnly);  // an empty file is an empty database
    {
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, QStringLiteral("maker"));
        QString error;
        if (!db.open() || !Schema::createAt(db, version, &error))
            qFatal("cannot make a database of version %d: %s", version, qPrintable(error));
        // Overwrites the version record with the dialect's own statements. A backup can then claim
        // a newer version than its tables have.
        if (recorded != version) {
            for (const QString &statement : Dialect::of(db).setVersion(recorded))
                QSqlQuery(db).exec(statement);
        }
        db.close();
    }
    // The maker connection is closed and out of scope before it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    if (!onFile()) {
        // The custom format is what pg_restore in countIn reads back. The scratch database is
        // dropped once its dump exists.
        if (!runClient(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + path, server}))
            qFatal("pg_dump failed");
        TestServer::dropDatabase(server);
    }
    return path;
}

QStringList filesIn(const QString &folder)
{
    // Folders are listed too, so a folder left in the way shows up as well as a file.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// What changes whenever the program's database does: the file's bytes, or on the server
// its records and operators.
QByteArray stateOf(const ProgramFixture &fixture)
{
    // On the file engine, any write changes the file's hash. On the server, the fingerprint reads
    // like "6/0000000006/1" for six records and one operator, or "0//1" with no records, because
    // coalesce turns a missing maximum into an empty text.
    if (onFile())
        return hashOf(fixture.databasePath());
    return ProgramFixture::scalar(QStringLiteral("select (select count(*) || '/' || coalesce(max(编号), '') from 流水记录)"
                                                 " || '/' || (select count(*) from 操作员)"))
        .toByteArray();
}

// The database folder holds the database file and nothing else.
void checkDatabaseFolder(const ProgramFixture &fixture)
{
    // Only the file engine is checked. No temporary file or safety copy may be left beside
    // database.db.
    if (onFile())
        QCOMPARE(filesIn(QFileInfo(fixture.databasePath()).absolutePath()), QStringList{QStringLiteral("database.db")});
}

// The main window with the backup commands, every command permitted.
struct Desk {
    // The main window under test, logged in as operator 0001.
    TMAIN window;
    BackupCommands *commands;
    int ended = 0;

    explicit Desk(const QStringList &permissions = {QStringLiteral("数据库备份"), QStringLiteral("数据库恢复"),
                                                     QStringLiteral("数据初始化")})
    {
        commands = BackupCommands::install(window);
        // Ending the program only counts, so a successful restore does not stop the test process.
        commands->setEndProgram([this] { ++ended; });
        window.applyLogin(QStringLiteral("0001"), permissions);
    }
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // A forward-only statement reading the program's own connection is left open 1000 rows in. The
    // backup must still copy all 3000 records and the one operator row. Afterwards, the statement
    // must continue at record 1001.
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

    // The file's copy would hand over pages not yet committed, so it refuses; the server's
    // dump reads its own snapshot, without them.
    void backupDuringATransactionHoldsNothingUncommitted()
    {
        ProgramFixture fixture;
        // The transaction stays open across the backup, so the five new records are uncommitted
        // while it runs.
        Sql::Transaction transaction;
        addRecords(5);
        const QString target = QDir(fixture.folder()).filePath(QStringLiteral("copy.bak"));
        QString error;
        if (onFile()) {
            // The file copy fails and leaves no target behind.
            QVERIFY(!BackupStore::backupTo(target, &error));
            QVERIFY(!QFile::exists(target));
        } else {
            QVERIFY2(BackupStore::backupTo(target, &error), qPrintable(error));
            // The server's dump holds none of the five uncommitted records.
            QCOMPARE(countIn(target), 0);
        }
    }

    void manualBackupAppendsBak_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // .bak is always appended, whatever the case of an ending the name already has.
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
        // The first proposed name is today's date.
        QCOMPARE(desk.commands->proposedName(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Queued before the click, so the save dialog the click opens takes this choice.
        Prompt::Script::answerFile(Prompt::FileChoice{out.filePath(chosen), 0});
        desk.window.clickItem(QStringLiteral("N3"));

        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        // The save dialog and the success message.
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
        // The expected reason pairs a Chinese text with the system's own English text in
        // parentheses.
        QTest::addColumn<QString>("reason");      // the system's, in Chinese beside the original
        QTest::newRow("missing folder") << "nowhere/x" << "" << false << "文件或文件夹不存在（No such file or directory）";
        QTest::newRow("a folder in the way") << "x" << "x.bak" << false << "这是一个文件夹（Is a directory）";
        QTest::newRow("read-only folder") << "x" << "" << true << "没有访问权限（Permission denied）";
    }
    void failedBackupLeavesNoFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, obstacle);
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        // The superuser ignores folder permissions, so the read-only case could not fail.
        if (readOnly && geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        ProgramFixture fixture;
        const QDir out(fixture.folder() + QStringLiteral("/out"));
        QVERIFY(out.mkpath(QStringLiteral(".")));
        if (!obstacle.isEmpty())
            QVERIFY(out.mkdir(obstacle));
        // Taken before the folder is made read-only, while it can still be listed.
        const QStringList before = filesIn(out.path());
        if (readOnly)
            QVERIFY(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{out.filePath(chosen), 0});
        desk.window.clickItem(QStringLiteral("N3"));
        // Write permission is given back at once, so the fixture can remove the folder even if a
        // check below fails.
        QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 1);
        // The message is BackupFailed, a line break, then the system's reason.
        QVERIFY2(messages.at(0).startsWith(BackupFailed + QLatin1Char('\n')) && messages.at(0).contains(reason),
                 qPrintable(messages.at(0)));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        // No partial or temporary file is left in the output folder.
        QCOMPARE(filesIn(out.path()), before);
    }

    void twoExitsOnOneDayLeaveTheLaterState()
    {
        ProgramFixture fixture;
        addRecords(4);
        // The backup folder sits in the fixture's folder and is made by the first exit.
        const QString backupFolder = QDir(fixture.folder()).filePath(QStringLiteral("backup"));
        QVERIFY(!QFileInfo::exists(backupFolder));
        for (int exit = 0; exit < 2; ++exit) {
            Desk desk;
            desk.window.show();
            // Answers the exit question first, then the second-backup question.
            Prompt::Script::answer(Prompt::Answer::Ok);      // leave the program
            Prompt::Script::answer(Prompt::Answer::Cancel);  // no second backup
            desk.window.clickItem(QStringLiteral("N8"));
            QVERIFY(!desk.window.isVisible());
            QCOMPARE(Prompt::Script::messages(), QStringList({QStringLiteral("确实要退出本系统吗？"), SecondBackupQuestion}));
            QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
            QCOMPARE(Prompt::Script::shown().last().buttons, Prompt::Buttons::OkCancel);
            Prompt::Script::clearShown();
            // There are 4 records at the first exit and 9 at the second. The five added after the
            // second exit reach no backup.
            addRecords(5);
        }
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak");
        // Both exits write the file named after today, so the later one replaces the earlier,
        // leaving one file with 9 records.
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
        // No answers are queued, so the exit question gets Ok.
        desk.window.clickItem(QStringLiteral("N8"));
        const QStringList messages = Prompt::Script::messages();
        // After the failed backup, the second-backup question is not asked, yet the window still
        // closes.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0), QStringLiteral("确实要退出本系统吗？"));
        QVERIFY2(messages.at(1).startsWith(QStringLiteral("备份数据失败，请重试！\n无法建立文件夹")), qPrintable(messages.at(1)));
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
        // The permitted case holds only the backup permission, and the other case holds none.
        Desk desk(permitted ? QStringList{QStringLiteral("数据库备份")} : QStringList{});
        desk.window.show();
        // With nothing queued, both questions get Ok. A save dialog that appears then has no
        // answer and is cancelled.
        desk.window.clickItem(QStringLiteral("N8"));  // OK to both questions
        int saveDialogs = 0;
        for (const Prompt::Shown &shown : Prompt::Script::shown())
            saveDialogs += shown.kind == Prompt::Shown::Kind::SaveFile;
        QCOMPARE(saveDialogs, permitted ? 1 : 0);
        QVERIFY(!desk.window.isVisible());
    }

    void restoreRefusesAFileNotOurs_data()
    {
        // The chosen file holds one of the following: a text file, an empty file, an SQLite
        // database with only an unrelated table, or nothing at all. In the last case "-" marks
        // that no file is written.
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
                // Made with the SQLite driver on either engine, since the chosen file must be a
                // database of another program.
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
        const QByteArray databaseBefore = stateOf(fixture);
        // Fingerprints of the program's database and of the chosen file. Together they show that
        // the refusal writes to neither.
        const QByteArray chosenBefore = hashOf(chosen);

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{chosen, 0});
        // With no answer queued, the restore question gets Ok and the open dialog takes the chosen
        // file.
        desk.window.clickItem(QStringLiteral("N12"));

        QCOMPARE(Prompt::Script::messages(), QStringList({RestoreQuestion, NotOurs}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        // The program is not asked to end.
        QCOMPARE(desk.ended, 0);
        QCOMPARE(stateOf(fixture), databaseBefore);
        QCOMPARE(hashOf(chosen), chosenBefore);
        QCOMPARE(recordCount(), 6);
        checkDatabaseFolder(fixture);
        // No backup folder exists, so the refusal came before any safety copy was made.
        QVERIFY(!QFileInfo::exists(QDir(fixture.folder()).filePath(QStringLiteral("backup"))));
    }

    void restoreReplacesTheDatabaseAndKeepsTheOld()
    {
        ProgramFixture fixture;
        addRecords(3);
        const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("saved.bak"));
        QString error;
        QVERIFY2(BackupStore::backupTo(saved, &error), qPrintable(error));
        // The backup holds 3 records, and the database now holds 8.
        addRecords(5);
        // A list still reading the database the restore replaces.
        QSqlQuery list(Sql::connection());
        QVERIFY(list.exec(QStringLiteral("select 编号 from 流水记录")) && list.next());

        Desk desk;
        // Ok to the restore question, then the saved file for the open dialog.
        Prompt::Script::answer(Prompt::Answer::Ok);
        Prompt::Script::answerFile(Prompt::FileChoice{saved, 0});
        desk.window.clickItem(QStringLiteral("N12"));

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 2);
        // The open dialog follows the question.
        QCOMPARE(Prompt::Script::shown()[1].kind, Prompt::Shown::Kind::OpenFile);
        QCOMPARE(Prompt::Script::shown()[1].file.types.size(), 2);
        // The first line is the success text, and the lines after it name where the old database
        // was kept.
        QCOMPARE(messages[1].section(QLatin1Char('\n'), 0, 0), Restored);
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Information);
        // A successful restore asks the program to end exactly once.
        QCOMPARE(desk.ended, 1);

        // After the restore, the program's connection reads 3 records, so it was reopened on the
        // restored data.
        QCOMPARE(recordCount(), 3);   // the reopened connection reads the restored database
        QCOMPARE(countIn(saved), 3);
        checkDatabaseFolder(fixture);
        // On the file engine, exactly one safety copy, holding the 8 records from before the
        // restore, is kept in the backup folder. The message names it with native separators.
        if (onFile()) {
            const QString backupFolder = QDir(fixture.folder()).filePath(QStringLiteral("backup"));
            const QStringList kept = filesIn(backupFolder);
            QCOMPARE(kept.size(), 1);
            QVERIFY(messages[1].contains(QDir::toNativeSeparators(QDir(backupFolder).filePath(kept[0]))));
            QCOMPARE(countIn(QDir(backupFolder).filePath(kept[0])), 8);
            return;
        }
        // On the server the old database stays beside the restored one under a name of its own.
        const QString safety = ProgramFixture::scalar(QStringLiteral("select datname from pg_database where datname like ?"),
                                                      {fixture.serverDatabase() + QStringLiteral("_恢复前_%")})
                                   .toString();
        QVERIFY(!safety.isEmpty());
        QVERIFY2(messages[1].contains(safety), qPrintable(messages[1]));
        QCOMPARE(countIn(TestServer::settings(safety), QStringLiteral("流水记录")), 8);
        // Dropped so that the safety database does not outlive the test on the server.
        TestServer::dropDatabase(safety);
    }

    void restoreFailureKeepsTheDatabase()
    {
        ProgramFixture fixture;
        addRecords(3);
        const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("saved.bak"));
        QString error;
        QVERIFY2(BackupStore::backupTo(saved, &error), qPrintable(error));
        addRecords(2);
        // On the file, a file where the backup folder for the safety copy belongs; on the
        // server, another desk still working on the database.
        QFile blocker(QDir(fixture.folder()).filePath(QStringLiteral("backup")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ConnectionSettings otherDesk = fixture.settings();
        // The application name lets the refusal name the other desk.
        otherDesk.applicationName = QStringLiteral("desk-2");
        QSqlDatabase other = Dialect::of(otherDesk.engine).addConnection(otherDesk, QStringLiteral("other desk"));
        QVERIFY(other.open());
        const QByteArray before = stateOf(fixture);

        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{saved, 0});
        // With no answer queued, the question gets Ok and the open dialog takes the saved file.
        desk.window.clickItem(QStringLiteral("N12"));
        // The other desk's connection is closed, released and removed in that order, so Qt does
        // not warn that it is still in use.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other desk"));

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 2);
        // On the file engine, the safety copy's folder cannot be made. On the server, another desk
        // holds the database.
        const QString reason = onFile() ? QStringLiteral("无法建立文件夹") : QStringLiteral("其他服务台（desk-2）正在使用数据库");
        QVERIFY2(messages.at(1).startsWith(QStringLiteral("恢复数据失败，请重试！!\n") + reason), qPrintable(messages.at(1)));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("错误"));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Error);
        QCOMPARE(desk.ended, 0);
        QCOMPARE(stateOf(fixture), before);
        // The 3 records from the backup plus the 2 added later are all kept.
        QCOMPARE(recordCount(), 5);
        checkDatabaseFolder(fixture);
    }

    void restoreBringsAnOlderDatabaseUpToDate()
    {
        ProgramFixture fixture;
        // On the file the first release's own database; the server's first backups had
        // the tables of schema version 0.
        const QString older = onFile() ? QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db"))
                                       : backupAt(fixture, 0, 0);
        const QByteArray sourceBefore = hashOf(older);
        QVERIFY(!sourceBefore.isEmpty());
        // Only a current version above 0 leaves an upgrade to check.
        QVERIFY(Schema::currentVersion() > 0);
        // Called on the store directly, without the window or its prompts.
        const BackupStore::RestoreResult result = BackupStore::restoreFrom(older, QDateTime::currentDateTime());
        QCOMPARE(result.outcome, BackupStore::RestoreResult::Outcome::Restored);
        // The restored database is brought up to the current schema version.
        QCOMPARE(Schema::version(Sql::connection()), Schema::currentVersion());
        // The chosen backup itself is left byte for byte as it was.
        QCOMPARE(hashOf(older), sourceBefore);
        if (!onFile())
            TestServer::dropDatabase(ProgramFixture::scalar(QStringLiteral("select datname from pg_database where datname like ?"),
                                                            {fixture.serverDatabase() + QStringLiteral("_恢复前_%")})
                                         .toString());
    }

    void restoreRefusesABackupOfANewerProgram()
    {
        ProgramFixture fixture;
        addRecords(4);
        // The tables are at the current version, but the record claims the next one.
        const QString newer = backupAt(fixture, Schema::currentVersion(), Schema::currentVersion() + 1);
        const QByteArray before = stateOf(fixture);
        Desk desk;
        Prompt::Script::answerFile(Prompt::FileChoice{newer, 0});
        desk.window.clickItem(QStringLiteral("N12"));

        const QStringList messages = Prompt::Script::messages();
        QCOMPARE(messages.size(), 2);
        // Refused with the newer-program message, before the database is touched or the program is
        // ended.
        QVERIFY2(messages.at(1).startsWith(QStringLiteral("所选备份是较新版本的程序建立的")), qPrintable(messages.at(1)));
        QCOMPARE(desk.ended, 0);
        QCOMPARE(stateOf(fixture), before);
        QCOMPARE(Schema::version(Sql::connection()), Schema::currentVersion());
        checkDatabaseFolder(fixture);
    }

    void restoreCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        // Cancel to the question opens no file dialog.
        QTest::newRow("question cancelled") << false;
        // Ok to the question opens the file dialog, which has no queued answer and is cancelled.
        // That makes two prompts.
        QTest::newRow("file dialog cancelled") << true;
    }
    void restoreCancelledChangesNothing()
    {
        QFETCH(bool, confirm);
        ProgramFixture fixture;
        addRecords(2);
        const QByteArray before = stateOf(fixture);
        Desk desk;
        Prompt::Script::answer(confirm ? Prompt::Answer::Ok : Prompt::Answer::Cancel);
        desk.window.clickItem(QStringLiteral("N12"));
        QCOMPARE(Prompt::Script::messages(), QStringList{RestoreQuestion});
        QCOMPARE(Prompt::Script::shown().size(), confirm ? 2 : 1);
        QCOMPARE(stateOf(fixture), before);
        QCOMPARE(desk.ended, 0);
    }

    void initialisation_data()
    {
        QTest::addColumn<Prompt::Answer>("answer");
        // refuseWrites makes inserts into 操作员 fail with the given error text.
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
        // Adds a second operator, a password for 0001 and one row each in the permission, spare
        // phone, loan, 临时 and 装箱单 tables.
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
        // The tables are emptied only when the operator confirms and no write fails.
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
            // A failed write shows the database's error text with a period, under the program's
            // title. All the counts below stay as before, so a failure leaves every table as it
            // was.
            QCOMPARE(Prompt::Script::messages().last(), QStringLiteral("disk I/O error."));
            QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("手机厂Brenvik"));
        } else {
            QCOMPARE(Prompt::Script::shown().size(), 1);
        }
        // Service records, permissions, spare phones and loans are emptied.
        QCOMPARE(recordCount(), emptied ? 0 : 10);
        for (const QString &table : {QStringLiteral("权限清单"), QStringLiteral("备用机库"), QStringLiteral("领用记录")})
            QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), emptied ? 0 : 1);
        // Only operator 0001 remains, renamed 系统管理员 and without a password.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员")).toInt(), emptied ? 1 : 2);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 操作员 where 操作员 = '0001'"
                                                       " and 姓名 = '系统管理员' and 密码 is null")).toInt(),
                 emptied ? 1 : 0);
        // 临时 and 装箱单 keep their rows in every case.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 临时")).toInt(), 1);
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 装箱单")).toInt(), 1);

        // The serial index follows the records and keeps following new ones.
        const auto foundBySerial = [] {
            const HistoryStore::ListQuery query = HistoryStore::bySerial(QStringLiteral("BCDE"));
            QSqlQuery rows = Sql::exec(query.statement, query.values);
            int found = 0;
            while (rows.next())
                ++found;
            return found;
        };
        // 35ABCDEF contains BCDE. Its insert and then its delete must be followed by the serial
        // index after the initialisation.
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('0000000099', '35ABCDEF')"));
        ProgramFixture::checkSerialIndex();
        QCOMPARE(foundBySerial(), 1);
        ProgramFixture::exec(QStringLiteral("delete from 流水记录 where 编号 = '0000000099'"));
        ProgramFixture::checkSerialIndex();
        QCOMPARE(foundBySerial(), 0);
    }
};

// Builds the application object and runs every private slot above as a test. The moc include is
// needed because the class is declared in this file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
