/*
 * Opens, checks and closes the program's single default Qt SQL connection, and works out from the
 * environment and the settings file which database to use. open() runs a fixed sequence: file
 * check, connect, busy probe, table check, version check, upgrade, session setup. Any step that
 * fails goes through fail(), which closes the connection and records the Problem and the clerk's
 * text that problem() and failure() return. This state lives in file-local variables that each
 * open() resets.
 */
#include "dm1frm.h"

#include "schema.h"
#include "base/inifile.h"
#include "base/programfolder.h"
#include "base/settingsfile.h"
#include "sql/changenotices.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <optional>

namespace DataModule {
namespace {

Problem lastProblem = Problem::None;
QString lastFailure;
// Replaced only when an open succeeds, so after a failed open it still holds the last settings
// that worked.
ConnectionSettings lastOpened;

bool fail(Problem problem, const QString &text)
{
    // Closing first means a failed step never leaves a half-checked connection open.
    close();
    lastProblem = problem;
    lastFailure = text;
    return false;
}

QString driverText(const QSqlError &error)
{
    // Prefers the server's own message and falls back to the driver's when the server gave none.
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return text.trimmed();
}

bool failToConnect(const ConnectionSettings &settings, const QSqlError &error)
{
    const QString where = settings.description();
    // open() has already checked that the file exists, so a SQLite file that will not open is
    // reported as foreign or damaged rather than unreachable.
    if (settings.engine == Engine::SQLite) {
        return fail(Problem::NotOurs, QStringLiteral("%1 无法打开：它不是本系统的数据库，或已经损坏。\n（%2）\n"
                                                     "请检查该文件，或从备份恢复数据库。")
                                          .arg(where, driverText(error)));
    }
    // Any engine other than SQLite is asked here whether its settings lacked a password the server
    // needed. Otherwise the failure counts as Unreachable.
    if (Dialect::of(Engine::PostgreSQL).needsPassword(settings)) {
        return fail(Problem::PasswordNeeded,
                    QStringLiteral("无法登录%1：服务器要求用户 %2 的密码，没有提供密码或密码不正确。\n（%3）\n"
                                   "请检查密码文件 ~/.pgpass（或 PGPASSFILE 指定的文件）中的密码，"
                                   "或在启动时输入正确的数据库密码。")
                        .arg(where, settings.user.isEmpty() ? QStringLiteral("（默认用户）") : settings.user,
                             driverText(error)));
    }
    return fail(Problem::Unreachable,
                QStringLiteral("无法连接%1。\n（%2）\n请检查：数据库服务器是否已经启动，网络是否通畅，"
                               "设置文件 myini.ini 的 [数据库] 一节中的主机、端口、数据库名和用户是否正确。")
                    .arg(where, driverText(error)));
}

// Why the list of tables of `db` cannot be read; nothing when it can.
std::optional<SqlError> tableListFailure(const QSqlDatabase &db)
{
    const Dialect &dialect = Dialect::of(db);
    QSqlQuery tableList(db);
    if (tableList.exec(dialect.tableListStatement()))
        return std::nullopt;
    return dialect.error(tableList.lastError());
}

// An absent key reads as an empty string. That sends configured() to the file database when 类型 is
// unset.
QString settingsText(const QString &key) { return IniFile(SettingsFile::path()).readString(QStringLiteral("数据库"), key, QString()); }

} // namespace

bool open(const ConnectionSettings &settings)
{
    close();
    lastProblem = Problem::None;
    lastFailure.clear();
    const QString where = settings.description();
    // isFile() is false for a directory as well as for a missing path. Both are reported as
    // Missing before any connection is tried.
    if (settings.engine == Engine::SQLite && !QFileInfo(settings.path).isFile()) {
        return fail(Problem::Missing, QStringLiteral("找不到%1。\n请检查程序文件夹中 database 文件夹里的 database.db，"
                                                     "或从备份恢复数据库。")
                                          .arg(where));
    }
    const Dialect &dialect = Dialect::of(settings.engine);
    // The connection is registered as Qt's default one. isOpen(), close() and
    // QSqlDatabase::database() with no name all find it there.
    QSqlDatabase db = dialect.addConnection(settings, QLatin1String(QSqlDatabase::defaultConnection));
    if (!db.open())
        return failToConnect(settings, db.lastError());
    // A database another desk holds locked longer than the program waits is no sign of a
    // foreign one: said as such, so that nobody restores a backup over it.
    // The probe ends before the upgrade below, which a statement still reading would lock out.
    if (const std::optional<SqlError> unread = tableListFailure(db); unread && dialect.isBusy(*unread)) {
        return fail(Problem::Unreachable, QStringLiteral("%1 暂时无法读取：其他服务台正在长时间写入数据库。\n（%2）\n"
                                                         "请稍候片刻再启动程序。")
                                              .arg(where, unread->message()));
    }
    // The tables are checked before the version, which is read from the database itself.
    if (!Schema::hasAllTables(db)) {
        return fail(Problem::NotOurs, QStringLiteral("%1 不是本系统的数据库：其中没有本系统的数据表。\n"
                                                     "请检查设置的数据库是否正确；新的服务器数据库请用 brenvik-initdb 建立，"
                                                     "或用 brenvik-migrate 把现有的数据库迁移过去。")
                                          .arg(where));
    }
    const int version = Schema::version(db);
    // For example, with the ten upgrade steps here currentVersion() is 10. A database at version
    // 11 is refused. One at version 7 goes on to the upgrade, which runs steps 7, 8 and 9 to reach
    // 10.
    if (version > Schema::currentVersion()) {
        return fail(Problem::Newer, QStringLiteral("%1 是较新版本的程序建立的（数据库版本 %2，本程序只能打开版本 %3 及以前的数据库），"
                                                   "本程序不能使用它，以免损坏数据。\n请使用新版本的程序。")
                                        .arg(where)
                                        .arg(version)
                                        .arg(Schema::currentVersion()));
    }
    QString upgradeError;
    // Schema::upgrade runs each step in its own transaction and stops at the first one that fails.
    if (!Schema::upgrade(db, &upgradeError)) {
        return fail(Problem::UpgradeFailed, QStringLiteral("%1 是旧版本的数据库，升级到本程序的版本时出错，数据库没有改动。\n（%2）\n"
                                                           "请检查数据库的写入权限和磁盘空间后再试一次。")
                                                .arg(where, upgradeError));
    }
    // The session is prepared only once the schema is current. Only then are the settings,
    // password included, kept as lastOpened.
    dialect.prepareSession(db);
    lastOpened = settings;
    return true;
}

bool open(const QString &path) { return open(ConnectionSettings::file(path)); }

ConnectionSettings opened() { return lastOpened; }

void close()
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name))
        return;
    // Change notices are stopped while the connection still exists.
    ChangeNotices::stop();
    {
        // The handle lives in its own block so that it is destroyed before removeDatabase. Qt
        // expects no QSqlDatabase copies of a connection to remain when the connection is removed.
        // Passing false avoids reopening a connection that is about to close.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Dialect::of(db).endSession();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool isOpen()
{
    // Checking contains() first avoids asking Qt for a default connection that was never added.
    return QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))
           && QSqlDatabase::database().isOpen();
}

Problem problem() { return lastProblem; }
QString failure() { return lastFailure; }

ConnectionSettings configured()
{
    ConnectionSettings settings;
    const QString overridden = qEnvironmentVariable(DatabaseVariable);
    if (!overridden.isEmpty()) {
        // A value that fromText cannot parse as server settings is taken whole as a file path,
        // such as a test's temporary .db file.
        settings = ConnectionSettings::fromText(overridden).value_or(ConnectionSettings::file(overridden));
    } else if (settingsText(QStringLiteral("类型")).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        settings.engine = Engine::PostgreSQL;
        settings.host = settingsText(QStringLiteral("主机"));
        // toInt() gives 0 for an empty or non-numeric port.
        settings.port = settingsText(QStringLiteral("端口")).toInt();
        settings.database = settingsText(QStringLiteral("数据库名"));
        settings.user = settingsText(QStringLiteral("用户"));
        settings.applicationName = settingsText(QStringLiteral("服务台"));
    } else {
        // Returns early, so the host-name fallback below only applies to server settings, whether
        // from the environment or the settings file.
        return ConnectionSettings::file(defaultPath());
    }
    // The server shows each desk by its name: the one set here, or the machine's.
    if (settings.applicationName.isEmpty())
        settings.applicationName = QSysInfo::machineHostName();
    return settings;
}

QString defaultPath()
{
    return ProgramFolder::filePath(QStringLiteral("database/database.db"));
}

} // namespace DataModule
