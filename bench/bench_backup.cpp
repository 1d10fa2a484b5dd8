// Times the backup, the automatic backup at exit, the restore and the initialisation on a
// database of 1,000,000 service records. Run by hand:
//     bench_backup [records | database file]   (default 1,000,000 records)
// A database file (one bench_makedb wrote) is copied and used instead of filling a new one,
// which takes minutes. Goals: each backup < 5 s, even while a list keeps a statement open;
// a restore (check, safety copy, replacement) < 10 s; the initialisation < 10 s.
// Each step shows its wall-clock time and the processor time it used: on a busy machine
// the two differ by the time spent waiting for a processor.

#include "benchdb.h"
#include "benchreport.h"
#include "admin/store/backupstore.h"
#include "core/dm1frm.h"
#include "base/programfolder.h"
#include "sql/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <ctime>
#include <functional>

namespace {

QTextStream out(stdout);

void require(bool done, const QString &error)
{
    if (!done)
        qFatal("%s", qPrintable(error));
}

void timed(const QString &what, const std::function<void()> &step)
{
    const std::clock_t processor = std::clock();
    const double ms = BenchReport::milliseconds(step);
    BenchReport::report(what, ms,
                        QStringLiteral(" (processor %1 ms)")
                            .arg(double(std::clock() - processor) * 1000.0 / CLOCKS_PER_SEC, 0, 'f', 0));
}

int recordCount() { return Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toInt(); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::override(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("database"));
    const QString database = dir.filePath(QStringLiteral("database/database.db"));
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (QFileInfo(given).isFile()) {
        require(QFile::copy(given, database) && DataModule::open(database), QStringLiteral("cannot open ") + given);
    } else {
        const int records = BenchDb::recordsWanted(argc, argv);
        BenchDb::openFilled(dir.filePath(QStringLiteral("database")), records);
    }
    out << "database: " << recordCount() << " records, " << QFileInfo(database).size() / 1000000 << " MB"
        << Qt::endl;

    const QString manual = dir.filePath(QStringLiteral("manual.bak"));
    QString error;
    {
        // A list that has read only its first rows keeps its statement open.
        QSqlQuery list(Sql::connection());
        list.setForwardOnly(true);
        list.exec(QStringLiteral("select 编号, 串码 from 流水记录 order by 编号"));
        for (int row = 0; row < 256 && list.next(); ++row) {
        }
        timed(QStringLiteral("manual backup, a list open"),
              [&] { require(BackupStore::backupTo(manual, &error), error); });
    }
    timed(QStringLiteral("automatic backup at exit"),
          [&] { require(BackupStore::backupForDay(QDate::currentDate(), &error), error); });
    timed(QStringLiteral("automatic backup again (file replaced)"),
          [&] { require(BackupStore::backupForDay(QDate::currentDate(), &error), error); });

    BackupStore::RestoreResult restored;
    timed(QStringLiteral("restore"), [&] { restored = BackupStore::restoreFrom(manual, QDateTime::currentDateTime()); });
    require(restored.outcome == BackupStore::RestoreResult::Outcome::Restored, restored.error);
    out << "  records after the restore: " << recordCount() << Qt::endl;

    timed(QStringLiteral("initialisation"), [] { BackupStore::initialise(); });
    out << "  records after the initialisation: " << recordCount() << Qt::endl;
    DataModule::close();
    return 0;
}
