#pragma once
// Moves the program's database to another place or engine: the rows of the seven tables
// (core/tables.h) copied into an empty database of either engine, an SQLite file or a
// PostgreSQL server. Every value is checked against its column on the way, and at the end
// each table's rows are counted and compared with the source's, value by value, through one
// checksum. The target's tables, the copy, the indexes and the comparison are one
// transaction, so that a refusal or a failure leaves the target as it was.

#include "sql/connectionsettings.h"

#include <QList>
#include <QString>
#include <functional>

namespace Migration {

struct TableRows {
    QString table;
    qint64 rows = 0;
};

// Tells what the migration is doing, a line at a time.
using Progress = std::function<void(const QString &line)>;

// Copies the program's open database, which is up to date, into the database of `target`:
// a file that is not there is created; a database that holds any of the program's tables is
// refused. Returns the rows of each table. Throws a Refusal (such a target, a value that
// does not fit its column) or an SqlError; the target is then as it was, and a file created
// for it removed.
QList<TableRows> copyOpenDatabase(const ConnectionSettings &target, const Progress &progress = {});

// As copyOpenDatabase, from the database of `source`, which becomes the program's connection
// for the while. An older one is brought up to date first: an SQLite file on a copy of its
// own, so that the file stays as it was; a server's database in place, as the program does
// when it opens one. A database of a newer program is refused.
QList<TableRows> migrate(const ConnectionSettings &source, const ConnectionSettings &target,
                         const Progress &progress = {});

// What a clerk is told when the migration is done: where from and where to, each table's
// rows and their sum.
QString summary(const ConnectionSettings &source, const ConnectionSettings &target, const QList<TableRows> &tables);

} // namespace Migration
