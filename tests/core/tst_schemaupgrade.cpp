// A database made by an earlier release is brought up to date when the program opens it,
// and ends with exactly the tables, indexes and triggers of a new database.

#include "core/dm1frm.h"
#include "core/schema.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first release's empty database, as its brenvik-initdb made it.
QString firstReleaseDatabase()
{
    return QDir(qEnvironmentVariable("BRENVIK_SOURCE_DIR")).filePath(QStringLiteral("tests/core/data/release1.db"));
}

// Every schema object of the program's connection with its statement.
QStringList schemaObjects()
{
    QSqlQuery query(QStringLiteral("select type || ' ' || name || ': ' || coalesce(sql, '') from sqlite_master"
                                   " where name not like 'sqlite_%' order by type, name"));
    QStringList objects;
    while (query.next())
        objects << query.value(0).toString();
    return objects;
}

int openedVersion()
{
    QSqlQuery query(QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void firstReleaseDatabaseEndsLikeANewOne()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
        createDatabase(fresh);
        QVERIFY(DataModule::open(fresh));
        const QStringList expected = schemaObjects();
        QCOMPARE(openedVersion(), Schema::currentVersion());
        DataModule::close();

        const QString old = dir.filePath(QStringLiteral("old.db"));
        QVERIFY(QFile::copy(firstReleaseDatabase(), old));
        QFile(old).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(DataModule::open(old));
        QCOMPARE(openedVersion(), Schema::currentVersion());
        QCOMPARE(schemaObjects(), expected);
        QCOMPARE(QSqlQuery(QStringLiteral("select 姓名 from 操作员 where 操作员 = '0001'")).next(), true);
        DataModule::close();
    }

    void newerDatabaseIsLeftAsItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("newer.db"));
        createDatabase(path);
        const int newer = Schema::currentVersion() + 3;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(newer)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        QVERIFY(DataModule::open(path));
        QCOMPARE(openedVersion(), newer);
        DataModule::close();
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
