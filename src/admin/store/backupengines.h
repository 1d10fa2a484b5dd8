#pragma once
// How each engine writes a backup of the program's open database and puts one in its place.

#include "backupstore.h"

// The SQLite file: a page copy with SQLite's online backup API on the program's connection,
// consistent even while a list keeps a statement open (VACUUM INTO fails then).
namespace FileBackup {
bool backupTo(const QString &target, QString *error);
BackupStore::RestoreResult restoreFrom(const QString &source, const QDateTime &now);
} // namespace FileBackup

// A PostgreSQL server: pg_dump's custom archive of the whole database, restored by
// pg_restore into a database of its own that then takes the old one's name.
namespace ServerBackup {
bool backupTo(const QString &target, QString *error);
BackupStore::RestoreResult restoreFrom(const QString &source, const QDateTime &now);
} // namespace ServerBackup
