#include "dm1frm.h"

#include "schema.h"
#include "base/programfolder.h"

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
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    QString upgradeError;
    if (!db.open() || !Schema::hasAllTables(db) || !Schema::upgrade(db, &upgradeError)) {
        close();
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A batch of new records writes into some twenty indexes of 流水记录; in SQLite's
    // default cache of 2 MiB their pages are written out and read back while the batch
    // runs. 32 MiB hold them (an import of 50,000 rows takes a fifth less time).
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -32768"));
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
