#include "backupstore.h"

#include "core/dm1frm.h"
#include "core/schema.h"
#include "core/serialindex.h"
#include "base/programfolder.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace BackupStore {
namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString backupFolder() { return ProgramFolder::filePath(QStringLiteral("backup")); }

bool makeBackupFolder(QString *error)
{
    if (QDir().mkpath(backupFolder()))
        return true;
    *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(backupFolder()));
    return false;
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

// A file written under a temporary name beside its target and renamed over the target once
// it is complete; removed again when it is never renamed.
class StagedFile {
public:
    explicit StagedFile(const QString &target)
        : m_target(QFileInfo(target).absoluteFilePath()),
          m_file(m_target + QStringLiteral(".XXXXXX.tmp"))
    {
    }

    bool create(QString *error)
    {
        if (!m_file.open()) {
            *error = m_file.errorString();
            return false;
        }
        m_file.close();
        const QFileDevice::Permissions ordinary = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        m_file.setPermissions(QFileInfo::exists(m_target) ? QFile::permissions(m_target) : ordinary);
        return true;
    }

    QString path() const { return m_file.fileName(); }

    bool moveIntoPlace(QString *error)
    {
        std::error_code code;
        std::filesystem::rename(nativePath(path()), nativePath(m_target), code);
        if (code) {
            *error = QString::fromLocal8Bit(code.message().c_str());
            return false;
        }
        m_file.setAutoRemove(false);
        return true;
    }

private:
    QString m_target;
    QTemporaryFile m_file;
};

// Copies the database open on `from` into the file at `path`, page by page; the copy is
// synced to disk when this returns SQLITE_OK. Returns SQLite's result code.
int copyDatabase(sqlite3 *from, const QString &path, QString *error)
{
    sqlite3 *to = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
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

// Keeps the closed database file at `safetyCopy`: as a second name of the same file where
// the file system allows it, else as a copy.
bool keepSafetyCopy(const QString &database, const QString &safetyCopy, QString *error)
{
    std::error_code code;
    std::filesystem::remove(nativePath(safetyCopy), code);
    std::filesystem::create_hard_link(nativePath(database), nativePath(safetyCopy), code);
    if (!code)
        return true;
    FileConnection old(database, true);
    return writeCheckedCopy(handleOf(old.db()), safetyCopy, error);
}

RestoreResult notRestored(RestoreResult::Outcome outcome, const QString &error)
{
    RestoreResult result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

} // namespace

QString manualBackupFile(const QString &chosenName) { return chosenName + QStringLiteral(".bak"); }

QString dailyBackupFile(const QDate &day)
{
    return QDir(backupFolder()).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak"));
}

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

bool backupForDay(const QDate &day, QString *error)
{
    return makeBackupFolder(error) && backupTo(dailyBackupFile(day), error);
}

RestoreResult restoreFrom(const QString &source, const QDateTime &now)
{
    using Outcome = RestoreResult::Outcome;
    const QString database = programDatabaseFile();
    if (database.isEmpty())
        return notRestored(Outcome::Failed, QStringLiteral("数据库未打开"));
    QString error;

    // The source is copied beside the database and judged there, so that what is checked
    // is exactly what takes the database's place.
    StagedFile staged(database);
    if (!staged.create(&error))
        return notRestored(Outcome::Failed, error);
    {
        FileConnection from(source, true);
        if (!Schema::hasAllTables(from.db()))
            return notRestored(Outcome::NotOurs, from.db().lastError().text());
        const int copied = copyDatabase(handleOf(from.db()), staged.path(), &error);
        if (copied != SQLITE_OK) {
            const int primary = copied & 0xff;
            return notRestored(primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Outcome::NotOurs
                                                                                     : Outcome::Failed,
                               error);
        }
    }
    {
        FileConnection copy(staged.path(), false);
        if (!isSound(copy.db(), &error) || !Schema::upgrade(copy.db(), &error))
            return notRestored(Outcome::NotOurs, error);
    }

    if (!makeBackupFolder(&error))
        return notRestored(Outcome::Failed, error);
    const QString safetyCopy = QDir(backupFolder()).filePath(
        QStringLiteral("恢复前-%1.bak").arg(now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    DataModule::close();
    if (!keepSafetyCopy(database, safetyCopy, &error)) {
        DataModule::open(database);
        return notRestored(Outcome::Failed, error);
    }
    if (!staged.moveIntoPlace(&error)) {
        QFile::remove(safetyCopy);
        DataModule::open(database);
        return notRestored(Outcome::Failed, error);
    }
    if (!DataModule::open(database)) {
        // Cannot happen to a checked copy; should it all the same, the old database returns.
        std::error_code code;
        std::filesystem::copy_file(nativePath(safetyCopy), nativePath(database),
                                   std::filesystem::copy_options::overwrite_existing, code);
        DataModule::open(database);
        return notRestored(Outcome::Failed, QStringLiteral("恢复的数据库无法打开"));
    }
    RestoreResult result;
    result.outcome = Outcome::Restored;
    result.safetyCopy = safetyCopy;
    return result;
}

void initialise()
{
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
