// The migration copies a database of the program into an empty one of either engine: every
// value as it was, the loans' numbers going on, the search indexes built; a target that holds
// the program's tables, a value its column cannot hold and a newer source are refused and
// leave the target as it was; an older source is brought up to date on a copy. The hops that
// need a server are skipped on the SQLite half of the run; file to file runs on both.

#include "admin/store/migration.h"
#include "core/dm1frm.h"
#include "core/schema.h"
#include "core/tables.h"
#include "fixture.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The connection name shared by every side connection to a source or target. Each helper must
// close it and remove it before another helper opens one.
const QString Other = QStringLiteral("other");

// True only when the fixture runs on PostgreSQL. Targets and hops that need the test server are
// skipped otherwise.
bool serverRun() { return ProgramFixture::engine() == Engine::PostgreSQL; }

// Fills the program's database file with rows of every kind: Chinese texts, quotes, null
// and empty texts, money with cents up to numeric(12,2)'s largest, dates, a gap in the loans'
// numbers, two permission rows alike, and enough records for several insert statements.
void fillSample()
{
    // A recursive CTE makes 2500 rows, numbered 000001 to 002500. With i = 15 the row gets 编号
    // 000015, an empty 电话 (15 % 3 = 0), 价格 18.75, 维修价格 0.15, 接机日期 2024-01-07, 已检测 1, 检测日期
    // 2024-02-15 and a 接机备注.
    ProgramFixture::exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500)"
        " insert into 流水记录(编号, 顾客名称, 电话, 型号, 串码, 价格, 维修价格, 接机日期, 已检测, 检测日期, 接机备注)"
        " select printf('%06d', i), '顾客' || i, case when i % 3 = 0 then '' else '138' || i end, 'X' || (i % 7),"
        " printf('8600%011d', i), i * 1.25, (i % 100) / 100.0, '2024-01-0' || (1 + i % 9), i % 2,"
        " case when i % 2 = 1 then '2024-02-1' || (i % 10) end, case when i % 5 = 0 then '备注' end from n"));
    // The typed QString null for 新串码 must come back as null and not as an empty text;
    // roundTripKeepsEveryValue checks this.
    ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 顾客名称, 电话, 价格, 新价格, 维修价格, 接机日期,"
                                        " 快递单号, 已返回, 返回日期, 新串码) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                         {QStringLiteral("A0001"), QStringLiteral("张三“引号”'单'"), QStringLiteral(""), 1234567.89,
                          9999999999.99, -0.01, QStringLiteral("2024-02-29"), QStringLiteral("顺丰 SF-001"),
                          QStringLiteral("2024-03-01"), QVariant(QMetaType::fromType<QString>())});
    ProgramFixture::exec(QStringLiteral("insert into 临时(编号, 顾客名称, 价格, 行号) values ('T1', '李四', 0.5, 2),"
                                        " ('T2', null, 0, 1)"));
    ProgramFixture::exec(QStringLiteral("insert into 装箱单(串码, 顾客名称, 客户发货日期, 行号) values"
                                        " ('861', '王五', '2023-12-31', 1), ('862', '', null, 2)"));
    ProgramFixture::exec(QStringLiteral("insert into 备用机库(串码, 品牌, 领用, 顾客姓名, 领用日期) values"
                                        " ('B001', '华为', 1, '赵六', '2024-01-02'), ('B002', '小米', 0, null, null)"));
    // Loan numbers 1, 2 and 5 leave a gap. After migration the next generated number must
    // therefore be 6, not 4.
    ProgramFixture::exec(QStringLiteral("insert into 领用记录(序号, 顾客, 领用日期, 备用机串码, 已返还, 返还日期) values"
                                        " (1, '赵六', '2024-01-02', 'B001', 0, null), (2, '钱七', '2024-01-03', 'B002', 1,"
                                        " '2024-01-09'), (5, '孙八', '2024-01-04', 'B002', 1, '2024-01-10')"));
    ProgramFixture::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 密码, 序号) values ('0002', '李四', 'abc', 2)"));
    // The second and third rows are identical. The insert succeeding shows the table accepts
    // duplicates, and both rows must arrive in the target.
    ProgramFixture::exec(QStringLiteral("insert into 权限清单(xuhao, bianhao, quanxianming) values (1, '0002', '售后接机'),"
                                        " (2, '0002', '维修领机'), (2, '0002', '维修领机')"));
}

// Every row of every table of the program's connection, each value with its type, a null
// apart from the empty text, in one order.
QStringList contents()
{
    // Columns are taken from Tables and quoted, and rows are sorted by every column in order. Two
    // databases with the same data therefore give the same list whatever their storage order. Each
    // value is written as type:value, so a value the driver reports with another type counts as
    // different.
    QStringList rows;
    for (const Tables::Table &table : Tables::all()) {
        QStringList columns;
        for (const Tables::Column &column : table.columns)
            columns << QLatin1Char('"') + column.name + QLatin1Char('"');
        QSqlQuery query(Sql::connection());
        if (!query.exec(QStringLiteral("select %1 from \"%2\" order by %1").arg(columns.join(QStringLiteral(", ")), table.name)))
            qFatal("cannot read %s", qPrintable(table.name));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant value = query.value(i);
                values << (value.isNull() ? QStringLiteral("null") : QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString()));
            }
            rows << table.name + QLatin1Char(' ') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// A database the test may migrate into: a file that is not there yet, or a new empty
// database on the test server.
ConnectionSettings newTarget(const QString &kind, const ProgramFixture &fixture, const QString &name)
{
    // A server target is a new empty database. A file target is name.db in the fixture's folder,
    // which does not exist yet.
    if (kind == QLatin1String("server"))
        return TestServer::settings(TestServer::createEmptyDatabase());
    return ConnectionSettings::file(QDir(fixture.folder()).filePath(name + QStringLiteral(".db")));
}

// The program's tables that the database of `settings` holds, read on a connection of its
// own; an SQLite file that is not there holds none.
QStringList ourTablesIn(const ConnectionSettings &settings)
{
    // A missing file is not opened, because opening an SQLite path creates the file. Callers later
    // assert that the file does not exist.
    if (settings.engine == Engine::SQLite && !QFile::exists(settings.path))
        return {};
    QStringList ours;
    {
        // The handle lives in an inner scope so it is destroyed before removeDatabase, which Qt
        // needs for the removal to go through.
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, Other);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(settings.description()));
        const QStringList present = Dialect::of(db).tableNames(db);
        for (const QString &table : Tables::names()) {
            if (present.contains(table))
                ours << table;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(Other);
    return ours;
}

// The tables of the database and their rows, for telling whether it changed.
QString stateOf(const ConnectionSettings &settings)
{
    // A file is compared by the hash of its bytes. A server database is compared by its sorted
    // table names with row counts; for example, one table holding the 'kept' row gives 权限清单=1. A
    // count that cannot be read shows as "?".
    if (settings.engine == Engine::SQLite)
        return QString::fromLatin1(hashOf(settings.path).toHex());
    QStringList state;
    {
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, Other);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(settings.description()));
        QStringList tables = Dialect::of(db).tableNames(db);
        tables.sort();
        for (const QString &table : tables) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("select count(*) from \"%1\"").arg(table));
            state << table + QLatin1Char('=') + (query.next() ? query.value(0).toString() : QStringLiteral("?"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(Other);
    return state.join(QLatin1Char(' '));
}

// Runs `migration`, which is to be refused; returns the message, or fails the test.
template <typename Migrate> QString refusal(Migrate migration)
{
    // Failure is what a refused migration throws; any other exception escapes and fails the test.
    // qFail only records the failure, so the caller then gets an empty message.
    try {
        migration();
    } catch (const Failure &failure) {
        return failure.message();
    }
    QTest::qFail("the migration was not refused", __FILE__, __LINE__);
    return {};
}

// Opens a new file in the fixture's folder as the program's database, with the sample rows.
void openSampleFile(const ProgramFixture &fixture, const QString &name)
{
    // createDatabase builds the schema in the new file. DataModule::open then makes that file the
    // program's connection, which fillSample and contents use.
    const QString path = QDir(fixture.folder()).filePath(name);
    createDatabase(path);
    QVERIFY2(DataModule::open(path), qPrintable(DataModule::failure()));
    fillSample();
}

// The schema version of the database of `settings`, read on a connection of its own.
int versionOf(const ConnectionSettings &settings)
{
    // -1 marks a database that could not be opened.
    int version = -1;
    {
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, Other);
        if (db.open())
            version = Schema::version(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(Other);
    return version;
}

qlonglong nextLoanNumber()
{
    // No 序号 is given, so the database assigns one, which is then read back. '新顾客' is not among the
    // sample rows, so the select finds only this insert, as long as the helper runs once per
    // database.
    ProgramFixture::exec(QStringLiteral("insert into 领用记录(顾客) values ('新顾客')"));
    return ProgramFixture::scalar(QStringLiteral("select 序号 from 领用记录 where 顾客 = '新顾客'")).toLongLong();
}

// The serial index of the program's database file finds what a plain search finds.
void checkFileSerialIndex()
{
    // The row ('integrity-check', 1) is the FTS5 integrity-check command, which fails if the index
    // disagrees with its content. A match on 00000012 must then count as many rows as a LIKE
    // search on 串码.
    ProgramFixture::exec(QStringLiteral("insert into 串码索引(串码索引, rank) values ('integrity-check', 1)"));
    QCOMPARE(ProgramFixture::scalar(QStringLiteral("select count(*) from 串码索引 where 串码索引 match '\"00000012\"'")).toInt(),
             ProgramFixture::scalar(QStringLiteral("select count(*) from 流水记录 where 串码 like '%00000012%'")).toInt());
}

} // namespace

class TestMigration : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryValue_data()
    {
        QTest::addColumn<QStringList>("hops");
        // Each hop migrates from the previous place into a new one. The server row carries the
        // data file → server → file, and only the last place is compared with the original.
        QTest::newRow("file to file") << QStringList{"file"};
        QTest::newRow("file to server to file") << QStringList{"server", "file"};
    }

    void roundTripKeepsEveryValue()
    {
        QFETCH(QStringList, hops);
        if (hops.contains(QStringLiteral("server")) && !serverRun())
            QSKIP("needs the test server");
        ProgramFixture fixture;
        openSampleFile(fixture, QStringLiteral("original.db"));
        const QString original = DataModule::opened().path;
        const QStringList expected = contents();
        // 2501 is the 2500 generated rows plus A0001. 操作员 counts 2 although fillSample adds only
        // one, so the new database already holds one.
        QCOMPARE(expected.size(), 2501 + 2 + 2 + 2 + 3 + 2 + 3);
        DataModule::close();
        // The source is closed and hashed so the migration can be shown to leave the file
        // unchanged byte for byte.
        const QByteArray originalBytes = hashOf(original);

        QList<ConnectionSettings> places{ConnectionSettings::file(original)};
        QStringList progress;
        QList<Migration::TableRows> tables;
        for (const QString &hop : hops) {
            // Names come from the list's size, hop1 then hop2, so each file hop gets a file of its
            // own.
            places << newTarget(hop, fixture, QStringLiteral("hop%1").arg(places.size()));
            progress.clear();
            // progress is cleared and tables overwritten on every hop, so the checks below see
            // only the last hop.
            tables = Migration::migrate(places.at(places.size() - 2), places.last(),
                                        [&progress](const QString &line) { progress << line; });
        }
        QCOMPARE(hashOf(original), originalBytes);
        QCOMPARE(tables.size(), 7);
        QCOMPARE(tables.first().table, QStringLiteral("流水记录"));
        QCOMPARE(tables.first().rows, 2501);
        QVERIFY2(progress.contains(QStringLiteral("已核对 领用记录：3 行，一致")), qPrintable(progress.join(QLatin1Char('\n'))));

        QVERIFY2(DataModule::open(places.last()), qPrintable(DataModule::failure()));
        QCOMPARE(contents(), expected);
        // The exact comparison of doubles shows that the cents survived a hop through the server's
        // numeric column.
        QCOMPARE(ProgramFixture::scalar(QStringLiteral("select 价格 from 流水记录 where 编号 = 'A0001'")).toDouble(), 1234567.89);
        QVERIFY(ProgramFixture::scalar(QStringLiteral("select 新串码 from 流水记录 where 编号 = 'A0001'")).isNull());
        checkFileSerialIndex();
        // After the copied numbers 1, 2 and 5, the target's own numbering must continue at 6.
        QCOMPARE(nextLoanNumber(), 6);
        DataModule::close();
        for (const ConnectionSettings &place : places) {
            if (place.engine != Engine::PostgreSQL)
                continue;
            // The server's own numbers go on after the loans it was given, and its search
            // indexes were built.
            QVERIFY2(DataModule::open(place), qPrintable(DataModule::failure()));
            QCOMPARE(nextLoanNumber(), 6);
            ProgramFixture::checkSerialIndex();
            DataModule::close();
            TestServer::dropDatabase(place.database);
        }
    }

    void targetWithTheProgramsTablesIsRefusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");  // the one table it holds; empty: all seven
        QTest::addColumn<QString>("named");
        const QString all = Tables::names().join(QStringLiteral("、"));
        // With every table the target is a fully created database. With one table it is an empty
        // file or an empty server database, into which that table and one 'kept' row are put
        // below.
        QTest::newRow("file with every table") << "file" << "" << all;
        QTest::newRow("file with one table") << "file" << "操作员" << "（操作员）";
        QTest::newRow("server database with every table") << "server" << "" << all;
        QTest::newRow("server database with one table") << "server" << "权限清单" << "（权限清单）";
    }

    void targetWithTheProgramsTablesIsRefusedAndLeftAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, named);
        if (kind == QLatin1String("server") && !serverRun())
            QSKIP("needs the test server");
        ProgramFixture fixture;
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('R1', '861'), ('R2', '862')"));
        ConnectionSettings target;
        if (kind == QLatin1String("server")) {
            target = TestServer::settings(table.isEmpty() ? TestServer::createDatabase() : TestServer::createEmptyDatabase());
        } else {
            target = ConnectionSettings::file(QDir(fixture.folder()).filePath(QStringLiteral("target.db")));
            if (table.isEmpty())
                createDatabase(target.path);
            else
                QFile(target.path).open(QIODevice::WriteOnly);
        }
        if (!table.isEmpty()) {
            {
                QSqlDatabase db = Dialect::of(target.engine).addConnection(target, Other);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table \"%1\" (x text)").arg(table)));
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into \"%1\" values ('kept')").arg(table)));
                db.close();
            }
            QSqlDatabase::removeDatabase(Other);
        }
        // Compared again after the refusal to show that nothing in the target was touched.
        const QString before = stateOf(target);

        // copyOpenDatabase takes the program's open database as the source.
        const QString message = refusal([&target] { Migration::copyOpenDatabase(target); });
        // The message must name what it found: all seven tables joined with 、, or the single table
        // in full-width parentheses.
        QVERIFY2(message.contains(QStringLiteral("已经有本系统的数据表")) && message.contains(named), qPrintable(message));
        QCOMPARE(stateOf(target), before);
        if (target.engine == Engine::PostgreSQL)
            TestServer::dropDatabase(target.database);
    }

    void valueThatDoesNotFitIsNamed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("named");
        // Each case breaks one value in the source and expects the message to name the table, the
        // row, the column and the value. The row is given by its key, or by its position for 权限清单.
        const struct {
            const char *name;
            const char *change;
            QStringList named;
        } cases[] = {
            {"money beyond numeric(12,2)", "update 流水记录 set 价格 = 12345678901.5 where 编号 = '001800'",
             {"流水记录", "“编号”为“001800”", "“价格”", "12345678901.5"}},
            {"money with a third decimal", "update 流水记录 set 维修价格 = 0.125 where 编号 = '001200'",
             {"流水记录", "“编号”为“001200”", "“维修价格”", "0.125"}},
            {"a day that is not in the calendar", "update 流水记录 set 接机日期 = '2024-02-30' where 编号 = '002000'",
             {"流水记录", "“编号”为“002000”", "“接机日期”", "2024-02-30"}},
            {"a date with a time", "update 流水记录 set 检测日期 = '2024-02-11 10:00' where 编号 = '000999'",
             {"流水记录", "“编号”为“000999”", "“检测日期”", "2024-02-11 10:00"}},
            {"yes/no that is neither", "update 备用机库 set 领用 = 2 where 串码 = 'B002'",
             {"备用机库", "“串码”为“B002”", "“领用”"}},
            {"a loan's date that is no date", "update 领用记录 set 领用日期 = '昨天' where 序号 = 5",
             {"领用记录", "“序号”为“5”", "“领用日期”", "昨天"}},
            {"a permission number with a fraction", "update 权限清单 set xuhao = 2.5 where quanxianming = '售后接机'",
             {"权限清单", "第 3 行", "“xuhao”", "2.5"}},
        };
        // Every case runs once per target kind, 14 rows in all. The server rows are skipped
        // without the test server.
        for (const char *target : {"file", "server"}) {
            for (const auto &change : cases) {
                QTest::addRow("%s, into a %s", change.name, target)
                    << QString::fromLatin1(target) << QString::fromUtf8(change.change) << change.named;
            }
        }
    }

    // The source is a file, whose untyped columns can hold what the server's cannot; the
    // value is found after the first insert statements went through, which are undone too.
    void valueThatDoesNotFitIsNamed()
    {
        QFETCH(QString, target);
        QFETCH(QString, change);
        QFETCH(QStringList, named);
        if (target == QLatin1String("server") && !serverRun())
            QSKIP("needs the test server");
        ProgramFixture fixture;
        openSampleFile(fixture, QStringLiteral("source.db"));
        // With SQLite's CHECK constraints switched off, the change can store a value that the
        // file's own schema would reject.
        ProgramFixture::exec(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
        ProgramFixture::exec(change);
        const ConnectionSettings into = newTarget(target, fixture, QStringLiteral("target"));

        const QString message = refusal([&into] { Migration::copyOpenDatabase(into); });
        for (const QString &part : named)
            QVERIFY2(message.contains(part), qPrintable(message));
        // After the refusal no program table is left in the target, and a file target is not even
        // created.
        QCOMPARE(ourTablesIn(into), QStringList());
        if (into.engine == Engine::SQLite)
            QVERIFY(!QFile::exists(into.path));
        else
            TestServer::dropDatabase(into.database);
    }

    void duplicateKeyOnTheServerIsNamed()
    {
        if (!serverRun())
            QSKIP("only a server's table can lose its key");
        ProgramFixture fixture;
        // Dropping the unique constraint on 编号 lets the server hold two D1 rows. Copying into a
        // file must then stop, and the message must name 流水记录, the value D1 and the repetition.
        ProgramFixture::exec(QStringLiteral("alter table 流水记录 drop constraint 流水记录_编号_key"));
        ProgramFixture::exec(QStringLiteral("insert into 流水记录(编号, 串码) values ('D1', '861'), ('D2', '862'), ('D1', '863')"));
        const ConnectionSettings into = newTarget(QStringLiteral("file"), fixture, QStringLiteral("target"));

        const QString message = refusal([&into] { Migration::copyOpenDatabase(into); });
        QVERIFY2(message.contains(QStringLiteral("流水记录")) && message.contains(QStringLiteral("“编号”是“D1”"))
                     && message.contains(QStringLiteral("不能重复")),
                 qPrintable(message));
        QVERIFY(!QFile::exists(into.path));
    }

    void differenceInTheTargetUndoesTheMigration_data()
    {
        QTest::addColumn<QString>("alteration");
        QTest::addColumn<QString>("told");
        // The trigger either rewrites 顾客名称 in row 000007 or drops that row with return null.
        // Dropping it leaves 2500 of the 2501 rows, the count the message must give.
        QTest::newRow("a value changed") << "new.顾客名称 := '改了'" << "内容与源数据库不同";
        QTest::newRow("a row left out") << "return null" << "在目标数据库中有 2500 行";
    }

    // A server that keeps a record other than it was given (here a trigger that an event
    // trigger of the target's own adds to 流水记录 as soon as the migration makes it) fails
    // the comparison, and the migration leaves none of the program's tables behind.
    void differenceInTheTargetUndoesTheMigration()
    {
        QFETCH(QString, alteration);
        QFETCH(QString, told);
        if (!serverRun())
            QSKIP("needs the test server");
        ProgramFixture fixture;
        openSampleFile(fixture, QStringLiteral("source.db"));
        const ConnectionSettings into = newTarget(QStringLiteral("server"), fixture, QStringLiteral("target"));
        {
            QSqlDatabase db = Dialect::of(into.engine).addConnection(into, Other);
            QVERIFY(db.open());
            // The event trigger fires after each CREATE TABLE and attaches alter_row only when the
            // new table is 流水记录. The row trigger is therefore in place before any row is copied.
            for (const QString &statement :
                 {QStringLiteral("create function alter_row() returns trigger language plpgsql as $$ begin"
                                 " if new.编号 = '000007' then %1; end if; return new; end $$")
                      .arg(alteration),
                  QStringLiteral("create function add_alter_row() returns event_trigger language plpgsql as $$ begin"
                                 " if exists (select 1 from pg_event_trigger_ddl_commands()"
                                 " where objid = to_regclass('流水记录')) then"
                                 " create trigger alter_row before insert on 流水记录 for each row execute function alter_row();"
                                 " end if; end $$"),
                  QStringLiteral("create event trigger add_alter_row on ddl_command_end when tag in ('CREATE TABLE')"
                                 " execute function add_alter_row()")}) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(Other);

        const QString message = refusal([&into] { Migration::copyOpenDatabase(into); });
        QVERIFY2(message.contains(QStringLiteral("核对不一致")) && message.contains(QStringLiteral("流水记录"))
                     && message.contains(told),
                 qPrintable(message));
        // Besides the comparison message, the failed comparison must leave none of the program's
        // tables in the target.
        QCOMPARE(ourTablesIn(into), QStringList());
        TestServer::dropDatabase(into.database);
    }

    void olderSourceIsUpgradedOnACopy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("into a file") << "file";
        QTest::newRow("into a server") << "server";
    }

    void olderSourceIsUpgradedOnACopy()
    {
        QFETCH(QString, target);
        if (target == QLatin1String("server") && !serverRun())
            QSKIP("needs the test server");
        ProgramFixture fixture;
        DataModule::close();
        const QString source = QDir(fixture.folder()).filePath(QStringLiteral("release1.db"));
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db")),
                            source));
        // The stored release1.db is copied into the fixture folder and given owner read and write.
        // Its unchanged hash then shows that the migration itself left the file alone.
        QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = hashOf(source);
        const ConnectionSettings into = newTarget(target, fixture, QStringLiteral("target"));

        QStringList progress;
        const QList<Migration::TableRows> tables =
            Migration::migrate(ConnectionSettings::file(source), into, [&progress](const QString &line) { progress << line; });
        QCOMPARE(hashOf(source), before);
        // The first progress line must report the older version.
        QVERIFY2(progress.first().contains(QStringLiteral("旧版本")), qPrintable(progress.first()));
        // Position 5 of the result is 操作员, with the one row that database holds.
        QCOMPARE(tables.at(5).table, QStringLiteral("操作员"));
        QCOMPARE(tables.at(5).rows, 1);
        // The source stays at version 0, while the target reaches the current version with all
        // seven tables. The upgrade therefore ran on a copy.
        QCOMPARE(versionOf(ConnectionSettings::file(source)), 0);
        QCOMPARE(versionOf(into), Schema::currentVersion());
        QCOMPARE(ourTablesIn(into), Tables::names());
        if (into.engine == Engine::PostgreSQL)
            TestServer::dropDatabase(into.database);
    }

    void newerSourceIsRefused()
    {
        ProgramFixture fixture;
        DataModule::close();
        const ConnectionSettings source = ConnectionSettings::file(QDir(fixture.folder()).filePath(QStringLiteral("newer.db")));
        createDatabase(source.path);
        {
            QSqlDatabase db = Dialect::of(Engine::SQLite).addConnection(source, Other);
            QVERIFY(db.open());
            // setVersion returns the statements that store a schema version. One past the current
            // version makes the source newer than this program.
            for (const QString &statement : Dialect::of(db).setVersion(Schema::currentVersion() + 1))
                QVERIFY(QSqlQuery(db).exec(statement));
            db.close();
        }
        QSqlDatabase::removeDatabase(Other);
        const ConnectionSettings into = newTarget(QStringLiteral("file"), fixture, QStringLiteral("target"));

        const QString message = refusal([&] { Migration::migrate(source, into); });
        QVERIFY2(message.contains(QStringLiteral("较新版本")), qPrintable(message));
        // The refusal must leave no target file and must not touch the source's version.
        QVERIFY(!QFile::exists(into.path));
        QCOMPARE(versionOf(source), Schema::currentVersion() + 1);
    }
};

QTEST_MAIN(TestMigration)
#include "tst_migration.moc"
