// A database made by an earlier release is brought up to date when the program opens it,
// and ends with exactly the tables, columns, indexes, triggers and functions of a new database; one
// made by a newer release is refused and left as it is. On both engines.

#include "core/dm1frm.h"
#include "core/schema.h"
#include "fixture.h"
#include "sql/dialect.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString BuildConnection = QStringLiteral("build");

// The first release's empty database file, as its brenvik-initdb made it.
QString firstReleaseFile()
{
    return QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db"));
}

// A database of this test's engine without any table: a file name in `dir`, or a new
// database on the test server.
ConnectionSettings emptyDatabase(const QTemporaryDir &dir, const QString &name)
{
    if (ProgramFixture::engine() == Engine::SQLite) {
        // An empty file is an empty SQLite database; the program never creates one itself.
        const QString path = dir.filePath(name + QStringLiteral(".db"));
        QFile(path).open(QIODevice::WriteOnly);
        return ConnectionSettings::file(path);
    }
    return TestServer::settings(TestServer::createEmptyDatabase());
}

// Runs `work` on a connection of its own to `settings`' database.
template <typename Work> void onConnection(const ConnectionSettings &settings, Work work)
{
    {
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, BuildConnection);
        QVERIFY(db.open());
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(BuildConnection);
}

// Makes the tables of `settings`' database as the release of schema `version` made them.
void makeAt(const ConnectionSettings &settings, int version)
{
    onConnection(settings, [version](QSqlDatabase db) {
        QString error;
        QVERIFY2(Schema::createAt(db, version, &error), qPrintable(error));
    });
}

QStringList rows(const QString &statement)
{
    QSqlQuery query;
    if (!query.exec(statement))
        qFatal("%s", qPrintable(statement));
    QStringList objects;
    while (query.next())
        objects << query.value(0).toString();
    return objects;
}

// Every schema object of the program's connection with its definition.
QStringList schemaObjects()
{
    if (ProgramFixture::engine() == Engine::SQLite) {
        return rows(QStringLiteral("select type || ' ' || name || ': ' || coalesce(sql, '') from sqlite_master"
                                   " where name not like 'sqlite_%' order by type, name"));
    }
    return rows(QStringLiteral("select concat_ws(' ', table_name, ordinal_position, column_name, data_type, column_default,"
                               " is_nullable, is_identity, collation_name, numeric_precision, numeric_scale)"
                               " from information_schema.columns where table_schema = 'public'"
                               " order by table_name, ordinal_position"))
        + rows(QStringLiteral("select indexname || ': ' || indexdef from pg_indexes where schemaname = 'public'"
                              " order by indexname"))
        + rows(QStringLiteral("select conrelid::regclass || ' ' || conname || ': ' || pg_get_constraintdef(oid)"
                              " from pg_constraint where connamespace = 'public'::regnamespace order by 1"))
        + rows(QStringLiteral("select pg_get_triggerdef(oid) from pg_trigger where not tgisinternal order by 1"))
        + rows(QStringLiteral("select pg_get_functiondef(p.oid) from pg_proc p where pronamespace = 'public'::regnamespace"
                              " and not exists (select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e')"
                              " order by 1"));
}

int openedVersion() { return Schema::version(QSqlDatabase::database()); }

// The indexes of `db` other than those its tables' keys make, with the serial index and its
// triggers.
int indexCount(QSqlDatabase db)
{
    QSqlQuery query(db);
    const bool read = query.exec(ProgramFixture::engine() == Engine::SQLite
                                     ? QStringLiteral("select count(*) from sqlite_master where type in ('index', 'trigger')"
                                                      " and sql is not null or name like '%串码索引%'")
                                     : QStringLiteral("select count(*) from pg_indexes where schemaname = 'public'"
                                                      " and indexname not like '%\\_key' and indexname not like '%\\_pkey'"))
                      && query.next();
    return read ? query.value(0).toInt() : -1;
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void firstReleaseDatabaseEndsLikeANewOne()
    {
        QTemporaryDir dir;
        const ConnectionSettings fresh = emptyDatabase(dir, QStringLiteral("fresh"));
        onConnection(fresh, [](QSqlDatabase db) {
            QString error;
            QVERIFY2(Schema::create(db, &error), qPrintable(error));
        });
        QVERIFY2(DataModule::open(fresh), qPrintable(DataModule::failure()));
        const QStringList expected = schemaObjects();
        QCOMPARE(openedVersion(), Schema::currentVersion());
        DataModule::close();

        // On SQLite the first release's own file; on the server, which it never ran on,
        // the tables of schema version 0.
        const ConnectionSettings old = emptyDatabase(dir, QStringLiteral("old"));
        if (old.engine == Engine::SQLite) {
            QFile::remove(old.path);
            QVERIFY(QFile::copy(firstReleaseFile(), old.path));
            QFile(old.path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        } else {
            makeAt(old, 0);
        }
        QVERIFY2(DataModule::open(old), qPrintable(DataModule::failure()));
        QCOMPARE(openedVersion(), Schema::currentVersion());
        QCOMPARE(schemaObjects(), expected);
        // The operators of the old release are kept, the administrator first.
        QCOMPARE(rows(QStringLiteral("select 操作员 || ' ' || 序号 from 操作员 order by 序号")),
                 QStringList{QStringLiteral("0001 1")});
        DataModule::close();
    }

    // A migration makes the tables, fills them and then builds the indexes, all in one
    // transaction of its own: the two parts end exactly as a database made at once.
    void twoPartsEndLikeOneMadeAtOnce()
    {
        QTemporaryDir dir;
        const ConnectionSettings whole = emptyDatabase(dir, QStringLiteral("whole"));
        makeAt(whole, Schema::currentVersion());
        QVERIFY2(DataModule::open(whole), qPrintable(DataModule::failure()));
        const QStringList expected = schemaObjects();
        DataModule::close();

        const ConnectionSettings parts = emptyDatabase(dir, QStringLiteral("parts"));
        onConnection(parts, [](QSqlDatabase db) {
            QSqlQuery query(db);
            QVERIFY(query.exec(Dialect::of(db).beginStatement()));
            QString error;
            QVERIFY2(Schema::createTables(db, &error), qPrintable(error));
            QCOMPARE(indexCount(db), 0);
            QVERIFY2(Schema::createIndexes(db, &error), qPrintable(error));
            QVERIFY(query.exec(QStringLiteral("COMMIT")));
        });
        QVERIFY2(DataModule::open(parts), qPrintable(DataModule::failure()));
        QCOMPARE(openedVersion(), Schema::currentVersion());
        QCOMPARE(schemaObjects(), expected);
        DataModule::close();
    }

    void newerDatabaseIsRefusedAndLeftAsItIs()
    {
        QTemporaryDir dir;
        const ConnectionSettings settings = emptyDatabase(dir, QStringLiteral("newer"));
        makeAt(settings, Schema::currentVersion());
        const int newer = Schema::currentVersion() + 3;
        onConnection(settings, [newer](QSqlDatabase db) {
            for (const QString &statement : Dialect::of(db).setVersion(newer))
                QVERIFY(QSqlQuery(db).exec(statement));
        });

        QVERIFY(!DataModule::open(settings));
        QCOMPARE(DataModule::problem(), DataModule::Problem::Newer);
        QVERIFY(DataModule::failure().contains(QString::number(newer)));
        onConnection(settings, [newer](QSqlDatabase db) { QCOMPARE(Schema::version(db), newer); });
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
