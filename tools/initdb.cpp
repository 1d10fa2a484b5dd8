// brenvik-initdb PATH: creates a fresh, empty database for the program.

#include "core/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program exits with 2 on wrong usage and with 1 on any other failure.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: brenvik-initdb PATH\n");
        return 2;
    }
    const QString path = args.at(1);
    // An existing path is refused, so an existing file is never changed.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "brenvik-initdb: %s already exists; nothing written\n", qPrintable(path));
        return 1;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    bool created = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("initdb"));
        db.setDatabaseName(path);
        created = db.open() && Schema::create(db, &error);
        // When Schema::create gives no text of its own, the driver's last error explains the
        // failure.
        if (error.isEmpty() && !created)
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("initdb"));
    if (!created) {
        // The partly written file is deleted, so a rerun is not refused by the exists check.
        QFile::remove(path);
        std::fprintf(stderr, "brenvik-initdb: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
