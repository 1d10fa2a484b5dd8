/*
 * Picks the SQL dialect by engine or by a connection's driver name, any driver but QPSQL counting
 * as SQLite.
 */
#include "dialect.h"

#include <QSqlDriver>
#include <QSqlQuery>

const Dialect &sqliteDialect();
const Dialect &postgresDialect();

const Dialect &Dialect::of(Engine engine)
{
    return engine == Engine::PostgreSQL ? postgresDialect() : sqliteDialect();
}

const Dialect &Dialect::of(const QSqlDatabase &db)
{
    return of(db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite);
}

QStringList Dialect::tableNames(const QSqlDatabase &db) const
{
    QSqlQuery query(db);
    QStringList names;
    // A failed statement gives an empty list, as no tables would.
    if (!query.exec(tableListStatement()))
        return names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}
