#pragma once
// The data module: owns the program's one database connection.

#include <QString>

namespace DataModule {

// Opens the database file at `path` read-write, never creating it, and checks that it
// holds the program's seven tables. On failure the connection is closed and false returned.
bool open(const QString &path);
void close();
bool isOpen();

// The database file beside the executable.
QString defaultPath();

} // namespace DataModule
