#include "connectionsettings.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

ConnectionSettings ConnectionSettings::file(const QString &path)
{
    ConnectionSettings settings;
    settings.path = path;
    return settings;
}

ConnectionSettings ConnectionSettings::onServer(const QString &name, const QString &application)
{
    ConnectionSettings settings;
    settings.engine = Engine::PostgreSQL;
    settings.host = qEnvironmentVariable("PGHOST");
    // An unset or non-numeric PGPORT gives 0, which leaves the port to libpq.
    settings.port = qEnvironmentVariable("PGPORT").toInt();
    settings.user = qEnvironmentVariable("PGUSER");
    settings.database = name;
    settings.applicationName = application;
    return settings;
}

std::optional<ConnectionSettings> ConnectionSettings::fromText(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Any other scheme is a file, as is a plain path without a scheme or with a drive letter.
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
        return file(text);
    ConnectionSettings settings;
    settings.engine = Engine::PostgreSQL;
    settings.host = url.host();
    settings.user = url.userName();
    settings.password = url.password();
    // The path "/shop" gives the database "shop"; an empty path is rejected below.
    settings.database = url.path().mid(1);
    if (url.port() > 0)
        settings.port = url.port();
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        settings.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port"))) {
        bool ok = false;
        // "port=5433" gives 5433; "port=abc" fails toInt, and the whole text is refused.
        settings.port = query.queryItemValue(QStringLiteral("port")).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (query.hasQueryItem(QStringLiteral("user")))
        settings.user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    // Checked after the query is read, so a database name is required however the URI is written.
    if (!url.isValid() || settings.database.isEmpty())
        return std::nullopt;
    return settings;
}

QString ConnectionSettings::text() const
{
    if (engine == Engine::SQLite)
        return path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    // A socket folder is no host name: it goes in the query, as libpq writes it.
    if (host.startsWith(QLatin1Char('/')))
        query.addQueryItem(QStringLiteral("host"), host);
    else
        url.setHost(host);
    if (port > 0) {
        // A URI cannot carry a port without a host name, so host "/tmp" with port 5433 puts both
        // in the query.
        if (host.startsWith(QLatin1Char('/')) || host.isEmpty())
            query.addQueryItem(QStringLiteral("port"), QString::number(port));
        else
            url.setPort(port);
    }
    url.setQuery(query);
    return url.toString();
}

QString ConnectionSettings::description() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("数据库文件 %1").arg(QDir::toNativeSeparators(path));
    QString server = host.isEmpty() ? QStringLiteral("本机") : host;
    if (port > 0)
        server += QStringLiteral(":%1").arg(port);
    return QStringLiteral("服务器 %1 上的数据库 %2").arg(server, database);
}
