/*
 * Sends backups and restores to the SQLite file engine or the PostgreSQL server engine, by the
 * connection's dialect, and resets the database to one administrator. Manual backups are named by
 * the clerk; daily ones are named by date in the program folder's backup folder. backupTo first
 * clears leftover staged files in the target's folder, then lets the engine write.
 */
#include "backupstore.h"

#include "backupengines.h"
#include "base/stagedfile.h"
#include "core/dm1frm.h"
#include "core/serialindex.h"
#include "base/programfolder.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QDir>
#include <QFileInfo>

namespace BackupStore {
namespace {

// The engine is read at each call, so every backup or restore follows the dialect the connection
// has at that moment.
bool onServer() { return Sql::dialect().engine() == Engine::PostgreSQL; }

} // namespace

QString manualBackupFile(const QString &chosenName) { return chosenName + QStringLiteral(".bak"); }

QString dailyBackupFile(const QDate &day)
{
    return QDir(backupFolder()).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak"));
}

QString backupFolder() { return ProgramFolder::filePath(QStringLiteral("backup")); }

bool makeBackupFolder(QString *error)
{
    if (QDir().mkpath(backupFolder()))
        return true;
    *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(backupFolder()));
    return false;
}

bool backupTo(const QString &target, QString *error)
{
    // What a killed backup left goes first, so that it never fills the disk for this one.
    StagedFile::removeLeftovers(QFileInfo(target).absolutePath());
    return onServer() ? ServerBackup::backupTo(target, error) : FileBackup::backupTo(target, error);
}

bool backupForDay(const QDate &day, QString *error)
{
    // The && stops here when the folder cannot be made: no backup is tried, and `error` holds the
    // folder's failure.
    return makeBackupFolder(error) && backupTo(dailyBackupFile(day), error);
}

RestoreResult restoreFrom(const QString &source, const QDateTime &now)
{
    return onServer() ? ServerBackup::restoreFrom(source, now) : FileBackup::restoreFrom(source, now);
}

void initialise()
{
    // A statement that throws skips commit, so the deletions and the insert are never committed
    // apart.
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral("delete from 备用机库"));
    Sql::exec(QStringLiteral("delete from 领用记录"));
    Sql::dialect().deleteAll(SerialIndex::records());
    Sql::exec(QStringLiteral("delete from 权限清单"));
    Sql::exec(QStringLiteral("delete from 操作员"));
    Sql::exec(QStringLiteral("insert into 操作员(操作员, 姓名, 序号) values (?, ?, 1)"),
              {QStringLiteral("0001"), QStringLiteral("系统管理员")});
    transaction.commit();
}

} // namespace BackupStore
