#include "dialect.h"

#include <QSqlDriver>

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
