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
        err << QStringLiteral("用法：brenvik-migrate 源 目标\n"
                              "  源、目标：SQLite 数据库文件的路径，或服务器地址 postgresql://用户@主机:端口/数据库名、"
                              "postgresql:///数据库名?host=/套接字文件夹\n"
                              "  目标中不能有本系统的数据表；不存在的数据库文件会自动建立。\n");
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
