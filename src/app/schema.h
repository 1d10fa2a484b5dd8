#pragma once
// The seven tables of the database and the statements that create them.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Schema {

// Column names of the service-record table, in table order.
QStringList serviceRecordColumns();
// The seven table names.
QStringList tableNames();
// Creates tables, indexes and the administrator row in `db`, in one transaction.
bool create(QSqlDatabase db, QString *error);
// True when every one of the seven tables exists in `db`.
bool hasAllTables(QSqlDatabase db);

} // namespace Schema
