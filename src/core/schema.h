#pragma once
// The seven tables of the database (core/tables.h), the statements that create them, and
// the steps that bring a database of an earlier release up to date, on either engine. A new
// database is made by the same steps as an upgraded one: the first release's tables, then
// every step, each adding the columns of its version.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Schema {

// The seven table names.
QStringList tableNames();
// Creates tables, indexes and the administrator row in `db`, in one transaction, at the
// current version.
bool create(QSqlDatabase db, QString *error);
// As create, at an earlier `version`: a database as that release made it.
bool createAt(QSqlDatabase db, int version, QString *error);
// What create makes, in two parts within a transaction the caller holds open on `db`, for a
// caller that writes many rows in between (a migration): first the tables at the current
// version with the administrator row, then the indexes and the serial index, each built
// over the rows in one pass instead of kept up row by row.
bool createTables(QSqlDatabase db, QString *error);
bool createIndexes(QSqlDatabase db, QString *error);

// The schema version this program writes (SQLite: PRAGMA user_version, a server: the table
// 数据库版本); the first release's is 0.
int currentVersion();
// The version of `db`, or -1 when it cannot be read.
int version(QSqlDatabase db);
// Brings an older `db` to the current version, one step at a time, each step in its own
// transaction; a newer database is left as it is.
bool upgrade(QSqlDatabase db, QString *error);
// True when every one of the seven tables exists in `db`.
bool hasAllTables(QSqlDatabase db);

} // namespace Schema
