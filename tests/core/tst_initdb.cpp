/*
 * Runs the database-creation tool named by the BRENVIK_INITDB environment variable as a separate
 * process. The first slot checks that the tool makes a new database, even in a folder that does
 * not exist yet. That database must hold a single administrator with no password and empty tables.
 * The second slot checks that running the tool again on an existing database fails and leaves the
 * file's bytes unchanged.
 */
#include "core/dm1frm.h"
#include "sql/sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the tool's exit code, or -1 when it runs longer than 30 seconds or does not exit
// normally, so a hang or a crash counts as a failure.
int runInitDb(const QString &path)
{
    QProcess tool;
    tool.start(QString::fromLocal8Bit(qgetenv("BRENVIK_INITDB")), {path});
    if (!tool.waitForFinished(30000))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Gives the SHA-256 of the whole file, or an empty array if the file cannot be read.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestInitDb : public QObject {
    Q_OBJECT
private slots:
    void createsAFreshDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database/database.db"));
        QCOMPARE(runInitDb(path), 0);
        QVERIFY(DataModule::open(path));
        QSqlQuery administrator = Sql::exec(QStringLiteral("select 操作员, 姓名, 密码 from 操作员"));
        QVERIFY(administrator.next());
        QCOMPARE(administrator.value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(administrator.value(1).toString(), QStringLiteral("系统管理员"));
        QVERIFY(administrator.value(2).isNull());
        // Exactly one operator row must exist.
        QVERIFY(!administrator.next());
        for (const char *table : {"流水记录", "临时", "装箱单", "备用机库", "领用记录", "权限清单"})
            QCOMPARE(Sql::scalar(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromUtf8(table))).toInt(), 0);
        DataModule::close();
    }

    void refusesToOverwrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("database.db"));
        QCOMPARE(runInitDb(path), 0);
        QVERIFY(DataModule::open(path));
        // The inserted record gives the second run something it could destroy, and the hash would
        // then reveal that.
        Sql::exec(QStringLiteral("insert into 流水记录(编号) values ('0000000001')"));
        DataModule::close();
        const QByteArray before = digest(path);
        // Any nonzero result counts as a refusal, including -1 for a timeout.
        QVERIFY(runInitDb(path) != 0);
        QCOMPARE(digest(path), before);
    }
};

QTEST_GUILESS_MAIN(TestInitDb)
#include "tst_initdb.moc"
