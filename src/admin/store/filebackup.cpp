#include "backupengines.h"

#include "base/stagedfile.h"
#include "core/dm1frm.h"
#include "core/schema.h"
#include "sql/sql.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace FileBackup {
namespace {

using Outcome = BackupStore::RestoreResult::Outcome;
using BackupStore::RestoreResult;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A connection of its own on one database file, for reading a source or checking a copy.
// Queries on it must end before it does.
class FileConnection {
public:
    FileConnection(const QString &path, bool readOnly)
        : m_name(QStringLiteral("backupstore-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~FileConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline int s_count = 0;
    QString m_name;
};

// Copies the database open on `from` into the file at `path`, page by page; the copy is
// synced to disk when this returns SQLITE_OK. Returns SQLite's result code.
int copyDatabase(sqlite3 *from, const QString &path, QString *error)
{
    sqlite3 *to = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main")) {
            const int stepped = sqlite3_backup_step(backup, -1);
            rc = sqlite3_backup_finish(backup);
            if (stepped != SQLITE_DONE && rc == SQLITE_OK)
                rc = stepped;
        } else {
            rc = sqlite3_errcode(to);
        }
    }
    if (rc != SQLITE_OK)
        *error = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(to);
    return rc;
}

// Reads every page of the database: a page written wrong, a broken tree or a value that
// breaks its column's rule fails. (A full integrity_check also matches every index entry
// against its row, which takes the better part of a minute on a desk of a million records
// and finds nothing a page copy can break.)
bool isSound(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    if (query.value(0).toString() != QLatin1String("ok")) {
        *error = query.value(0).toString();
        return false;
    }
    return true;
}

// Writes a copy of the database open on `from` to `target` and checks it before it takes
// the target's place.
bool writeCheckedCopy(sqlite3 *from, const QString &target, QString *error)
{
    StagedFile staged(target);
    if (!staged.create(error) || copyDatabase(from, staged.path(), error) != SQLITE_OK)
        return false;
    {
        FileConnection copy(staged.path(), true);
        if (!isSound(copy.db(), error))
            return false;
    }
    return staged.moveIntoPlace(error);
}

QString programDatabaseFile()
{
    sqlite3 *handle = handleOf(Sql::connection());
    return handle ? QString::fromUtf8(sqlite3_db_filename(handle, "main")) : QString();
}

// Judges the staged copy of a backup: sound, the program's, not newer, brought up to date.
RestoreResult judgeCopy(const QString &path)
{
    FileConnection copy(path, false);
    QString error;
    if (!isSound(copy.db(), &error))
        return RestoreResult::notRestored(Outcome::NotOurs, error);
    const int version = Schema::version(copy.db());
    if (version > Schema::currentVersion())
        return RestoreResult::notRestored(Outcome::Newer, QStringLiteral("数据库版本 %1").arg(version));
    if (!Schema::upgrade(copy.db(), &error))
        return RestoreResult::notRestored(Outcome::NotOurs, error);
    return {Outcome::Restored, QString(), QString()};
}

} // namespace

bool backupTo(const QString &target, QString *error)
{
    sqlite3 *from = handleOf(Sql::connection());
    if (!from) {
        *error = QStringLiteral("数据库未打开");
        return false;
    }
    // Inside a transaction the connection would hand over pages not yet committed.
    if (!sqlite3_get_autocommit(from)) {
        *error = QStringLiteral("数据库正在保存数据");
        return false;
    }
    return writeCheckedCopy(from, target, error);
}

RestoreResult restoreFrom(const QString &source, const QDateTime &now)
{
    const QString database = programDatabaseFile();
    if (database.isEmpty())
        return RestoreResult::notRestored(Outcome::Failed, QStringLiteral("数据库未打开"));
    QString error;

    // The source is copied beside the database and judged there, so that what is checked
    // is exactly what takes the database's place.
    StagedFile staged(database);
    if (!staged.create(&error))
        return RestoreResult::notRestored(Outcome::Failed, error);
    {
        FileConnection from(source, true);
        if (!Schema::hasAllTables(from.db()))
            return RestoreResult::notRestored(Outcome::NotOurs, from.db().lastError().text());
        const int copied = copyDatabase(handleOf(from.db()), staged.path(), &error);
        if (copied != SQLITE_OK) {
            const int primary = copied & 0xff;
            return RestoreResult::notRestored(
                primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Outcome::NotOurs : Outcome::Failed, error);
        }
    }
    const RestoreResult judged = judgeCopy(staged.path());
    if (judged.outcome != Outcome::Restored)
        return judged;

    // A copy of its own, never a second name of the live file: a kill after the link and
    // before the rename would leave the "safety copy" following every later save.
    const QString safetyCopy = QDir(BackupStore::backupFolder())
                                   .filePath(QStringLiteral("恢复前-%1.bak").arg(now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    if (!BackupStore::makeBackupFolder(&error) || !writeCheckedCopy(handleOf(Sql::connection()), safetyCopy, &error))
        return RestoreResult::notRestored(Outcome::Failed, error);
    DataModule::close();
    if (!staged.moveIntoPlace(&error)) {
        QFile::remove(safetyCopy);
        DataModule::open(database);
        return RestoreResult::notRestored(Outcome::Failed, error);
    }
    if (!DataModule::open(database)) {
        // Cannot happen to a checked copy; should it all the same, the old database returns.
        QFile::remove(database);
        QFile::copy(safetyCopy, database);
        DataModule::open(database);
        return RestoreResult::notRestored(Outcome::Failed, QStringLiteral("恢复的数据库无法打开"));
    }
    return {Outcome::Restored, safetyCopy, QString()};
}

} // namespace FileBackup
