/*
 * Backs up and restores the program's PostgreSQL database with the pg_dump and pg_restore client
 * programs. backupTo dumps into a StagedFile, reads the archive back with pg_restore --list and
 * moves it into place only when every table of Schema::tableNames() is listed. restoreFrom checks
 * the archive the same way, ends this desk's session, pauses change notices and refuses while
 * other desks are connected. It then restores into a new database, judges and upgrades it over a
 * connection of its own, and swaps names so the restored database takes the old name and the old
 * one stays under a dated safety name. Each failure after the new database exists drops it again,
 * until the swap has succeeded.
 */
#include "backupengines.h"

#include "base/stagedfile.h"
#include "core/dm1frm.h"
#include "core/schema.h"
#include "sql/changenotices.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <optional>

namespace ServerBackup {
namespace {

using Outcome = BackupStore::RestoreResult::Outcome;
using BackupStore::RestoreResult;

// PostgreSQL's longest name, in bytes.
constexpr int NameBytes = 63;

QString quotedName(const QString &name)
{
    // Doubles each embedded double quote and wraps the result, so a"b becomes "a""b" as an
    // identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// `base` with `suffix`, shortened at the front's end to a name the server keeps whole.
QString databaseName(const QString &base, const QString &suffix)
{
    QString name = base;
    // Counts UTF-8 bytes, where each Chinese character of the suffixes takes three. The suffix
    // "_恢复中_" plus a stamp is 26 bytes, so a base of up to 37 bytes stays whole and a longer one
    // loses characters from its end.
    while (!name.isEmpty() && (name + suffix).toUtf8().size() > NameBytes)
        name.chop(1);
    return name + suffix;
}

// Runs a PostgreSQL client program on the database of `settings`; libpq's variables carry
// the connection, so no password appears on a command line.
bool runClient(const QString &program, const QStringList &arguments, const ConnectionSettings &settings,
               QByteArray *output, QString *error)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&environment](const char *name, const QString &value) {
        // Empty values are left out, so whatever the inherited environment or libpq's defaults
        // provide applies instead; a port of 0 or less counts as empty.
        if (!value.isEmpty())
            environment.insert(QString::fromLatin1(name), value);
    };
    set("PGHOST", settings.host);
    set("PGPORT", settings.port > 0 ? QString::number(settings.port) : QString());
    set("PGUSER", settings.user);
    set("PGPASSWORD", settings.password);
    set("PGDATABASE", settings.database);
    environment.insert(QStringLiteral("PGAPPNAME"), settings.applicationName + QStringLiteral(" 备份"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *error = QStringLiteral("无法运行 %1，请安装 postgresql-client。").arg(program);
        return false;
    }
    // Nothing is sent to the program; closing its input lets a client that reads standard input
    // see the end instead of waiting.
    process.closeWriteChannel();
    // -1 waits with no time limit, so a long dump or restore is never cut off.
    process.waitForFinished(-1);
    if (output)
        *output = process.readAllStandardOutput();
    // A crash counts as failure just like a nonzero exit; standard error becomes the message, or a
    // generic one when it is empty.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("%1 失败").arg(program);
        return false;
    }
    return true;
}

// The archive's table of contents, or nothing when `path` is no archive of pg_dump.
std::optional<QString> contentsOf(const QString &path, const ConnectionSettings &settings, QString *error)
{
    QByteArray listing;
    if (!runClient(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, settings, &listing, error))
        return std::nullopt;
    return QString::fromUtf8(listing);
}

bool holdsOurTables(const QString &contents)
{
    for (const QString &table : Schema::tableNames()) {
        // Each table must appear after " TABLE public ", bare or double-quoted, and a single
        // missing table rejects the archive. The spaces on both sides keep a name from matching a
        // longer one that begins with it.
        if (!contents.contains(QStringLiteral(" TABLE public %1 ").arg(table))
            && !contents.contains(QStringLiteral(" TABLE public \"%1\" ").arg(table)))
            return false;
    }
    return true;
}

// A connection of its own to another database of the same server, as the same user.
class ServerConnection {
public:
    // A unique Qt connection name from the static counter lets several of these live beside the
    // program's own connection. The settings arrive by value, so the caller's database name is
    // left alone. A failed open is not thrown; callers check db().isOpen().
    ServerConnection(ConnectionSettings settings, const QString &database)
        : m_name(QStringLiteral("serverbackup-%1").arg(++s_count))
    {
        settings.database = database;
        m_db = Dialect::of(Engine::PostgreSQL).addConnection(settings, m_name);
        m_db.open();
    }
    // The handle is dropped before removeDatabase, since Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    ~ServerConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    const QSqlDatabase &db() const { return m_db; }
    bool exec(const QString &statement, QString *error) const
    {
        QSqlQuery query(m_db);
        if (query.exec(statement))
            return true;
        *error = query.lastError().text();
        return false;
    }

private:
    static inline int s_count = 0;
    QString m_name;
    QSqlDatabase m_db;
};

// Judges the restored database: the program's, not newer, brought up to date.
RestoreResult judgeRestored(const ConnectionSettings &settings, const QString &database)
{
    // The checks run in order: open, all tables, version not above currentVersion, then upgrade;
    // the first to fail decides the outcome. afterBulkLoad runs only on a database that passed
    // them all.
    ServerConnection restored(settings, database);
    QString error;
    if (!restored.db().isOpen())
        return RestoreResult::notRestored(Outcome::Failed, restored.db().lastError().text());
    if (!Schema::hasAllTables(restored.db()))
        return RestoreResult::notRestored(Outcome::NotOurs, QStringLiteral("缺少本系统的数据表"));
    const int version = Schema::version(restored.db());
    if (version > Schema::currentVersion())
        return RestoreResult::notRestored(Outcome::Newer, QStringLiteral("数据库版本 %1").arg(version));
    if (!Schema::upgrade(restored.db(), &error))
        return RestoreResult::notRestored(Outcome::NotOurs, error);
    Sql::dialect().afterBulkLoad(restored.db());
    return {Outcome::Restored, QString(), QString()};
}

// The other desks connected to the program's database now, by name.
QStringList otherDesks()
{
    QStringList desks;
    // Desks marked as this program's own are skipped, and a desk seen on several connections is
    // listed once.
    for (const DeskSession &desk : Sql::dialect().desks(Sql::connection())) {
        if (!desk.own && !desks.contains(desk.desk))
            desks << desk.desk;
    }
    return desks;
}

// Gives the restored database the old one's name, keeping the old one as `safety`.
bool switchDatabases(const ConnectionSettings &settings, const QString &restored, const QString &safety, QString *error)
{
    const QString old = settings.database;
    const auto rename = [&settings](const QString &on, const QString &from, const QString &to, QString *failure) {
        return ServerConnection(settings, on).exec(
            QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedName(from), quotedName(to)), failure);
    };
    // A database cannot be renamed from a connection to itself.
    DataModule::close();
    // While connected to the restored database, the old one moves to `safety`; then, connected to
    // `safety`, the restored one takes the old name. If that second step fails, the first is
    // undone and its own error discarded, so `error` keeps the second rename's message.
    if (!rename(restored, old, safety, error))
        return false;
    if (rename(safety, restored, old, error))
        return true;
    QString ignored;
    rename(restored, safety, old, &ignored);
    return false;
}

RestoreResult dropAndFail(const QString &database, const RestoreResult &result)
{
    try {
        // Runs on the program's connection, never on the database being dropped; IF EXISTS keeps
        // an already missing database from raising an error.
        Sql::exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(database)));
    } catch (const SqlError &) {
        // The failure already reported is the one the clerk needs.
    }
    return result;
}

} // namespace

// The target changes only through moveIntoPlace, which is reached after both the dump and the
// table check succeed.
bool backupTo(const QString &target, QString *error)
{
    const ConnectionSettings settings = DataModule::opened();
    StagedFile staged(target);
    if (!staged.create(error))
        return false;
    // The whole database with its extension, in pg_dump's compressed custom format; the
    // archive is read back before it takes the target's place.
    if (!runClient(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + staged.path()},
                   settings, nullptr, error))
        return false;
    const std::optional<QString> contents = contentsOf(staged.path(), settings, error);
    if (!contents)
        return false;
    if (!holdsOurTables(*contents)) {
        *error = QStringLiteral("备份文件中缺少本系统的数据表");
        return false;
    }
    return staged.moveIntoPlace(error);
}

RestoreResult restoreFrom(const QString &source, const QDateTime &now)
{
    const ConnectionSettings settings = DataModule::opened();
    QString error;
    const std::optional<QString> contents = contentsOf(source, settings, &error);
    // A failed listing reports pg_restore's message; an archive that lists fine but lacks a table
    // reports an empty one.
    if (!contents || !holdsOurTables(*contents))
        return RestoreResult::notRestored(Outcome::NotOurs, error);
    // The program's own reading and listening connections are no other desk's.
    Sql::dialect().endSession();
    ChangeNotices::pause();
    const QStringList desks = otherDesks();
    if (!desks.isEmpty()) {
        return RestoreResult::notRestored(
            Outcome::Failed, QStringLiteral("其他服务台（%1）正在使用数据库，请先让它们退出程序。").arg(desks.join(QStringLiteral("、"))));
    }

    // Both names share one stamp and differ in their suffixes, so the restored and safety
    // databases of one restore pair up without colliding.
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString restored = databaseName(settings.database, QStringLiteral("_恢复中_") + stamp);
    const QString safety = databaseName(settings.database, QStringLiteral("_恢复前_") + stamp);
    try {
        Sql::exec(QStringLiteral("CREATE DATABASE %1").arg(quotedName(restored)));
    } catch (const SqlError &failure) {
        return RestoreResult::notRestored(Outcome::Failed, failure.message());
    }
    // Everything but the extension's comment, which only a superuser may set again.
    QTemporaryFile list;
    if (!list.open())
        return dropAndFail(restored, RestoreResult::notRestored(Outcome::Failed, list.errorString()));
    // The --list output becomes the --use-list file, without its COMMENT - EXTENSION entries; the
    // other entries restore as listed.
    for (const QString &line : contents->split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String(" COMMENT - EXTENSION ")))
            list.write(line.toUtf8() + '\n');
    }
    // Closed so that pg_restore reads the complete file; QTemporaryFile still removes it when it
    // goes out of scope.
    list.close();
    ConnectionSettings into = settings;
    into.database = restored;
    // --single-transaction with --exit-on-error means a failing archive leaves the new database
    // without content, which is then dropped; --no-owner and --no-privileges leave everything
    // owned by the restoring user.
    if (!runClient(QStringLiteral("pg_restore"),
                   {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                    QStringLiteral("--single-transaction"), QStringLiteral("--use-list=") + list.fileName(),
                    QStringLiteral("--dbname=") + restored, source},
                   into, nullptr, &error))
        return dropAndFail(restored, RestoreResult::notRestored(Outcome::NotOurs, error));
    const RestoreResult judged = judgeRestored(settings, restored);
    if (judged.outcome != Outcome::Restored)
        return dropAndFail(restored, judged);

    // After a failed swap the program's connection is reopened with the unchanged settings, then
    // the restored database is dropped through it.
    if (!switchDatabases(settings, restored, safety, &error)) {
        DataModule::open(settings);
        return dropAndFail(restored, RestoreResult::notRestored(Outcome::Failed, error));
    }
    // By now the restored data carries the old name, so the unchanged settings reach it; a failure
    // here drops nothing.
    if (!DataModule::open(settings))
        return RestoreResult::notRestored(Outcome::Failed, DataModule::failure());
    ConnectionSettings kept = settings;
    kept.database = safety;
    // The safety database's description tells the clerk where the old data is kept.
    return {Outcome::Restored, kept.description(), QString()};
}

} // namespace ServerBackup
