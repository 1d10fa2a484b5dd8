// The system menu's 数据迁移...: for an operator allowed to back up, it asks where to, asks
// again before it starts, copies the program's database there and shows the rows copied or
// why it could not.

#include "admin/backupcommands.h"
#include "shell/mainfrm.h"
#include "fixture.h"
#include "sql/dialect.h"
#include "widgets/prompt.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Object name of the migration action; tests look it up with findChild and pass it to clickItem.
const QString Item = QStringLiteral("N40");

// The main window with the backup commands, the backup permitted unless told otherwise.
struct Desk {
    TMAIN window;

    // The commands are installed before applyLogin, so the migration action already exists when
    // the login's permissions are applied to it; the login is always operator "0001".
    explicit Desk(const QStringList &permissions = {QStringLiteral("数据库备份")})
    {
        BackupCommands::install(window);
        window.applyLogin(QStringLiteral("0001"), permissions);
    }
};

// Inserts count rows into 流水记录 using a recursive CTE that yields 1..count, with count bound as a
// parameter. 编号 is i zero-padded to ten places by the fixture helper, and 串码 is '86' followed by
// i, so a count of 3 gives 861, 862 and 863.
void addRecords(int count)
{
    ProgramFixture::exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                                        " insert into 流水记录(编号, 串码, 顾客名称) select %1, '86' || i, '顾客' from n")
                             .arg(ProgramFixture::zeroPadded(QStringLiteral("i"), 10)),
                         {count});
}

// Counts 流水记录 in the file through a separate SQLite connection named "reader". It returns -1 if
// the open, the query or the read fails, as when the file is missing or lacks the table.
int recordsIn(const QString &file)
{
    int count = -1;
    {
        QSqlDatabase db = Dialect::of(Engine::SQLite).addConnection(ConnectionSettings::file(file), QStringLiteral("reader"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from 流水记录")) && query.next())
            count = query.value(0).toInt();
    }
    // The inner scope destroys db and query before this call, because Qt warns about removing a
    // connection that still has live handles.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return count;
}

// The same 迁移/副本.db path under the fixture's folder serves both as the answer typed into the input
// prompt and as the file checked afterwards.
QString targetIn(const ProgramFixture &fixture) { return QDir(fixture.folder()).filePath(QStringLiteral("迁移/副本.db")); }

} // namespace

class TestMigrationCommand : public QObject {
    Q_OBJECT
private slots:
    void itemNeedsTheBackupPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("backup") << QStringList{"数据库备份"} << true;
        // Restore and initialisation without 数据库备份 must leave the item disabled.
        QTest::newRow("restore and initialisation") << QStringList{"数据库恢复", "数据初始化"} << false;
    }

    void itemNeedsTheBackupPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, enabled);
        ProgramFixture fixture;
        Desk desk(permissions);
        QAction *item = desk.window.findChild<QAction *>(Item);
        QVERIFY(item);
        QCOMPARE(item->isEnabled(), enabled);
        desk.window.clickItem(Item);
        // A disabled item shows nothing when clicked; an enabled one gets as far as its first
        // prompt.
        QCOMPARE(Prompt::Script::shown().size(), enabled ? 1 : 0);
    }

    // After 数据初始化 in the system menu, under the name a screen reader reads out.
    void itemStandsInTheSystemMenu()
    {
        ProgramFixture fixture;
        Desk desk;
        QMenu *menu = desk.window.findChild<QMenu *>(QStringLiteral("N1"));
        QVERIFY(menu);
        QStringList items;
        for (QAction *action : menu->actions())
            items << action->objectName();
        // The migration action must come directly after N4 in menu N1's action list.
        QCOMPARE(items.indexOf(Item), items.indexOf(QStringLiteral("N4")) + 1);
        QAccessibleInterface *menuAccess = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(menuAccess);
        // The accessible child index is taken to match the action's index in the menu.
        QCOMPARE(menuAccess->child(int(items.indexOf(Item)))->text(QAccessible::Name), QStringLiteral("数据迁移(T)..."));
    }

    void copiesTheDatabaseIntoANewFile()
    {
        ProgramFixture fixture;
        addRecords(3);
        Desk desk;
        const QString target = targetIn(fixture);
        // Queued answers are used in order: the typed target for the input prompt, then Ok for the
        // confirmation.
        Prompt::Script::answerInput(target);
        Prompt::Script::answer(Prompt::Answer::Ok);
        desk.window.clickItem(Item);

        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        // Expects input, then a question naming the target file, then information listing rows per
        // table; the fixture holds one 操作员 row.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).kind, Prompt::Shown::Kind::Input);
        QCOMPARE(shown.at(1).icon, Prompt::Icon::Question);
        QVERIFY2(shown.at(1).text.contains(QStringLiteral("副本.db")), qPrintable(shown.at(1).text));
        QCOMPARE(shown.at(2).icon, Prompt::Icon::Information);
        QVERIFY2(shown.at(2).text.contains(QStringLiteral("流水记录：3 行")) && shown.at(2).text.contains(QStringLiteral("操作员：1 行")),
                 qPrintable(shown.at(2).text));
        // Read through the separate connection, so this checks the copied file itself.
        QCOMPARE(recordsIn(target), 3);
        // The program stays on its own database.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 3);
    }

    void nothingIsWrittenWhenTheClerkStops_data()
    {
        QTest::addColumn<bool>("typesTarget");
        QTest::addColumn<int>("prompts");
        // A null input answer cancels at the first prompt, so only one prompt is shown.
        QTest::newRow("input cancelled") << false << 1;
        QTest::newRow("confirmation cancelled") << true << 2;
    }

    void nothingIsWrittenWhenTheClerkStops()
    {
        QFETCH(bool, typesTarget);
        QFETCH(int, prompts);
        ProgramFixture fixture;
        Desk desk;
        if (typesTarget) {
            Prompt::Script::answerInput(targetIn(fixture));
            Prompt::Script::answer(Prompt::Answer::Cancel);
        } else {
            Prompt::Script::answerInput(std::nullopt);
        }
        desk.window.clickItem(Item);
        QCOMPARE(Prompt::Script::shown().size(), prompts);
        // In neither case may the target file be created.
        QVERIFY(!QFile::exists(targetIn(fixture)));
    }

    void failureIsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("prompts");
        // An empty cell means typing the program's own connection text, so the copy is aimed at a
        // database that already has the tables; the error comes third, after the confirmation. An
        // address that cannot be parsed fails before the confirmation, with two prompts.
        QTest::newRow("the program's own database") << "" << "已经有本系统的数据表" << 3;
        QTest::newRow("an address that is none") << "postgresql://desk:notaport/brenvik" << "无法识别的数据库地址" << 2;
    }

    void failureIsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QFETCH(int, prompts);
        ProgramFixture fixture;
        addRecords(2);
        Desk desk;
        Prompt::Script::answerInput(typed.isEmpty() ? fixture.settings().text() : typed);
        Prompt::Script::answer(Prompt::Answer::Ok);
        desk.window.clickItem(Item);

        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), prompts);
        QCOMPARE(shown.last().icon, Prompt::Icon::Error);
        QVERIFY2(shown.last().text.contains(told), qPrintable(shown.last().text));
        // The program's own two rows must survive either failure.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(), 2);
    }
};

QTEST_MAIN(TestMigrationCommand)
#include "tst_migrationcommand.moc"
