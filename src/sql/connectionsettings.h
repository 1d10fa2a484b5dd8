#pragma once
// Where the program's database is: an SQLite file, or a database on a PostgreSQL server.
// The password of a server is never stored with the rest; libpq's own password file
// (~/.pgpass or PGPASSFILE) serves, or the clerk types it once per start.

#include "engine.h"

#include <QString>
#include <optional>

struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString path;  // SQLite: the database file

    // PostgreSQL; an empty host, port or user leaves it to libpq (PGHOST, the local socket, ...).
    QString host;  // a host name, or the folder of a Unix socket
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString applicationName;  // the desk's name, as the server shows it

    static ConnectionSettings file(const QString &path);
    // The database `name` on the server libpq's variables name (PGHOST, PGPORT, PGUSER), as
    // `application`.
    static ConnectionSettings onServer(const QString &name, const QString &application);
    // A file path, or a server's URI: postgresql://user@host:port/dbname or
    // postgresql:///dbname?host=/socket/folder (postgres:// as well). Nothing for a URI
    // without a database name or with an unreadable port.
    static std::optional<ConnectionSettings> fromText(const QString &text);

    // The URI of a server database, or the file path; never with the password.
    QString text() const;
    // For a clerk: "数据库文件 …" or "服务器 host:port 上的数据库 dbname".
    QString description() const;
};
