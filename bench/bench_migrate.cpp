// Times the migration of a database of 1,000,000 service records from its SQLite file to a
// throwaway PostgreSQL server (tests/postgres/server.sh in a temporary folder). Run by hand:
//     bench_migrate [records | database file]   (default 1,000,000 records)
// A database file (one bench_makedb wrote) is read as it is, never changed; otherwise a new
// one is filled with the records asked for, which takes a minute. Goal: the whole migration
// of 1,000,000 records, checks and indexes included, in under 60 s. Each step the migration
// reports is shown with the time since it began (and the processor time of the benchmark
// and of the server so far); at the end the whole, in wall-clock and
// processor time, and the processor time the server spent meanwhile (on a machine shared
// with other work the wall-clock time depends on how much of it the two processes got).

#include "benchdb.h"
#include "benchreport.h"
#include "admin/store/migration.h"
#include "base/failure.h"
#include "core/dm1frm.h"
#include "sql/dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

namespace {

QTextStream out(stdout);

// The throwaway server, started in a folder of its own and stopped at the end.
class Server {
public:
    Server() : m_folder(QStringLiteral("/tmp/bm-XXXXXX"))
    {
        if (!m_folder.isValid() || !script(QStringLiteral("start")))
            qFatal("cannot start the server");
    }
    ~Server() { script(QStringLiteral("stop")); }

    ConnectionSettings database(const QString &name) const
    {
        ConnectionSettings settings;
        settings.engine = Engine::PostgreSQL;
        settings.host = m_folder.path();
        settings.user = QStringLiteral("postgres");
        settings.database = name;
        return settings;
    }

    // A new empty database on the server.
    ConnectionSettings create(const QString &name) const
    {
        {
            QSqlDatabase db = Dialect::of(Engine::PostgreSQL).addConnection(database(QStringLiteral("postgres")), QStringLiteral("admin"));
            QSqlQuery query(db);
            if (!db.open() || !query.exec(QStringLiteral("create database %1").arg(name)))
                qFatal("cannot create the database: %s", qPrintable(query.lastError().text() + db.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        return database(name);
    }

    // The processor time the server's processes have used so far, in milliseconds: the
    // postmaster with the children it reaped, and the backends still running.
    double processorMilliseconds() const
    {
        QFile pidFile(QDir(m_folder.path()).filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray postmaster = pidFile.readLine().trimmed();
        qint64 ticks = 0;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The fields after the command's closing parenthesis: state, ppid, ... utime (14)
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 15)
                continue;
            const bool isPostmaster = entry.toLatin1() == postmaster;
            if (!isPostmaster && fields.at(1) != postmaster)
                continue;
            ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
            if (isPostmaster)
                ticks += fields.at(13).toLongLong() + fields.at(14).toLongLong();
        }
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

private:
    bool script(const QString &action) const
    {
        return QProcess::execute(QStringLiteral(BRENVIK_SERVER_SCRIPT), {action, m_folder.path()}) == 0;
    }

    QTemporaryDir m_folder;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QString source = given;
    if (!QFileInfo(given).isFile()) {
        const int records = BenchDb::recordsWanted(argc, argv);
        out << "filled " << records << " records in " << QString::number(BenchDb::openFilled(dir.path(), records), 'f', 0)
            << " ms" << Qt::endl;
        source = DataModule::opened().path;
        DataModule::close();
    }
    const Server server;
    const ConnectionSettings target = server.create(QStringLiteral("bench"));
    const double serverBefore = server.processorMilliseconds();
    QElapsedTimer since;
    since.start();
    QList<Migration::TableRows> tables;
    const BenchReport::Cost cost = BenchReport::timed([&] {
        try {
            tables = Migration::migrate(ConnectionSettings::file(source), target, [&](const QString &line) {
                out << QString::number(since.nsecsElapsed() / 1e9, 'f', 1) << " s (processor "
                    << QString::number(BenchReport::processorMilliseconds() / 1e3, 'f', 1) << " s, server "
                    << QString::number((server.processorMilliseconds() - serverBefore) / 1e3, 'f', 1) << " s)  " << line
                    << Qt::endl;
            });
        } catch (const Failure &failure) {
            qFatal("%s", qPrintable(failure.message()));
        }
    });
    out << Migration::summary(ConnectionSettings::file(source), target, tables) << Qt::endl;
    BenchReport::report(QStringLiteral("migration of %1 to the server").arg(QDir::toNativeSeparators(source)), cost,
                        QStringLiteral(", server processor %1 ms (goal for 1,000,000 records: < 60000 ms)")
                            .arg(server.processorMilliseconds() - serverBefore, 0, 'f', 1));
    return 0;
}
