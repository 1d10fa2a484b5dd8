#pragma once
// The data module: owns the program's one database connection, on the SQLite file of a
// single desk or on a PostgreSQL server that several desks share.

#include "sql/connectionsettings.h"

#include <QString>

namespace DataModule {

// Why the database could not be opened.
enum class Problem {
    None,
    Missing,         // no database file there
    Unreachable,     // no connection: a server down or unknown, a wrong port or database name
    PasswordNeeded,  // the server asks for a password that was not given, or refused it
    NotOurs,         // not a database of this program (no file of SQLite's, or without the tables)
    UpgradeFailed,   // an older database that could not be brought up to date
    Newer,           // made by a newer release of the program
};

// Opens the database of `settings` read-write, never creating it, checks that it holds the
// program's seven tables and brings an older one up to date. On failure the connection is
// closed, false returned, and problem() and failure() say why.
bool open(const ConnectionSettings &settings);
// The SQLite file at `path`.
bool open(const QString &path);
// Where the database last opened is, with the password typed for it.
ConnectionSettings opened();
void close();
bool isOpen();

// Why the last open failed, and what the clerk is told: the database named, the reason,
// what to check.
Problem problem();
QString failure();

// Where the program's database is: the environment variable BRENVIK_DATABASE (a file path
// or a server's URI, for a trial or a test), else the settings file's section [数据库], or
// without it the file database/database.db beside the executable.
inline constexpr const char *DatabaseVariable = "BRENVIK_DATABASE";
ConnectionSettings configured();
// The database file beside the executable.
QString defaultPath();

} // namespace DataModule
