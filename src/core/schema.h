#pragma once
// The seven tables of the database, the statements that create them, and the steps that
// bring a database of an earlier release up to date.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Schema {

// The seven table names.
QStringList tableNames();
// Creates tables, indexes and the administrator row in `db`, in one transaction, at the
// current version.
bool create(QSqlDatabase db, QString *error);

// The schema version this program writes (PRAGMA user_version); the first release's is 0.
int currentVersion();
// The version of `db`, or -1 when it cannot be read.
int version(QSqlDatabase db);
// Brings an older `db` to the current version, one step at a time, each step in its own
// transaction; a newer database is left as it is.
bool upgrade(QSqlDatabase db, QString *error);
// True when every one of the seven tables exists in `db`.
bool hasAllTables(QSqlDatabase db);

} // namespace Schema
