// Times the backup, the automatic backup at exit, the restore and the initialisation on a
// database of 1,000,000 service records. Run by hand:
//     bench_backup [records]   (default 1,000,000)
// Goals: each backup < 5 s, even while a list keeps a statement open; a restore (check,
// safety copy, replacement) < 10 s; the initialisation < 10 s.

#include "benchdb.h"
#include "benchreport.h"
#include "admin/backupstore.h"
#include "app/dm1frm.h"
#include "platform/programfolder.h"
#include "platform/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using BenchReport::milliseconds;
using BenchReport::report;

QTextStream out(stdout);

void require(bool done, const QString &error)
{
    if (!done)
        qFatal("%s", qPrintable(error));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int records = BenchDb::recordsWanted(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::override(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("database"));
    report(QStringLiteral("filling %1 records").arg(records),
           BenchDb::openFilled(dir.filePath(QStringLiteral("database")), records));
    const QString database = dir.filePath(QStringLiteral("database/database.db"));
    out << "database size: " << QFileInfo(database).size() / 1000000 << " MB" << Qt::endl;

    const QString manual = dir.filePath(QStringLiteral("manual.bak"));
    QString error;
    {
        // A list that has read only its first rows keeps its statement open.
        QSqlQuery list(Sql::connection());
        list.setForwardOnly(true);
        list.exec(QStringLiteral("select 编号, 串码 from 流水记录 order by 编号"));
        for (int row = 0; row < 256 && list.next(); ++row) {
        }
        report(QStringLiteral("manual backup, a list open"),
               milliseconds([&] { require(BackupStore::backupTo(manual, &error), error); }));
    }
    report(QStringLiteral("automatic backup at exit"), milliseconds([&] {
               require(BackupStore::backupForDay(QDate::currentDate(), &error), error);
           }));
    report(QStringLiteral("automatic backup again (file replaced)"), milliseconds([&] {
               require(BackupStore::backupForDay(QDate::currentDate(), &error), error);
           }));

    BackupStore::RestoreResult restored;
    report(QStringLiteral("restore"), milliseconds([&] {
               restored = BackupStore::restoreFrom(manual, QDateTime::currentDateTime());
           }));
    require(restored.outcome == BackupStore::RestoreResult::Outcome::Restored, restored.error);
    out << "  records after the restore: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toInt()
        << Qt::endl;

    report(QStringLiteral("initialisation"), milliseconds([] { BackupStore::initialise(); }));
    out << "  records after the initialisation: "
        << Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toInt() << Qt::endl;
    DataModule::close();
    return 0;
}
