// brenvik-migrate FROM TO: copies the program's database FROM into the empty database TO,
// each an SQLite file path or a PostgreSQL URI (postgresql://user@host:port/dbname or
// postgresql:///dbname?host=/socket/folder). Progress and the summary go to standard output;
// a refusal or failure to standard error, with exit code 1.

#include "admin/store/migration.h"
#include "base/failure.h"
#include "sql/connectionsettings.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

ConnectionSettings settingsOf(const QString &text)
{
    const std::optional<ConnectionSettings> settings = ConnectionSettings::fromText(text);
    if (!settings)
        throw Refusal(QStringLiteral("无法识别的数据库地址：%1").arg(text));
    ConnectionSettings named = *settings;
    named.applicationName = QStringLiteral("brenvik-migrate");
    return named;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: brenvik-migrate FROM TO\n"
               "  FROM, TO: an SQLite file path, or postgresql://user@host:port/dbname\n"
               "            or postgresql:///dbname?host=/socket/folder\n";
        return 2;
    }
    try {
        const ConnectionSettings source = settingsOf(args.at(1));
        const ConnectionSettings target = settingsOf(args.at(2));
        const QList<Migration::TableRows> tables = Migration::migrate(source, target, [&out](const QString &line) {
            out << line << Qt::endl;
        });
        out << Migration::summary(source, target, tables) << Qt::endl;
    } catch (const Failure &failure) {
        err << QStringLiteral("迁移失败：") << failure.message() << Qt::endl;
        return 1;
    }
    return 0;
}
