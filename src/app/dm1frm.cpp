/*
 * Opens, closes and locates the program's SQLite database on Qt's default connection. open first
 * drops any existing connection and accepts only an existing file that holds every schema table
 * and upgrades cleanly. On any failure it leaves no connection behind, and isOpen and close use
 * the same default connection name.
 */
#include "dm1frm.h"

#include "schema.h"
#include "platform/programfolder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

namespace DataModule {

bool open(const QString &path)
{
    close();
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // mode=rw: a missing file fails instead of being created.
    db.setDatabaseName(QStringLiteral("file:%1?mode=rw")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(
                               QFileInfo(path).absoluteFilePath(), "/"))));
    // QSQLITE_OPEN_URI makes the driver read the file: name above as a URI, so mode=rw takes
    // effect; the busy timeout waits up to 5000 ms on another connection's lock.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    QString upgradeError;
    if (!db.open() || !Schema::hasAllTables(db) || !Schema::upgrade(db, &upgradeError)) {
        close();
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return true;
}

void close()
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool isOpen()
{
    return QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))
           && QSqlDatabase::database().isOpen();
}

QString defaultPath()
{
    return ProgramFolder::filePath(QStringLiteral("database/database.db"));
}

} // namespace DataModule
