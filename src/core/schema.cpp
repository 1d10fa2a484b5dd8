#include "schema.h"

#include "phonestage.h"
#include "tables.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {
namespace {

// One statement of a step and the engines it runs on.
struct Statement {
    enum On { Both, SQLiteOnly, PostgreSQLOnly };
    On on;
    QString sql;

    bool runsOn(Engine engine) const
    {
        return on == Both || (on == SQLiteOnly) == (engine == Engine::SQLite);
    }
};

Statement both(const QString &sql) { return {Statement::Both, sql}; }
Statement sqlite(const QString &sql) { return {Statement::SQLiteOnly, sql}; }
Statement postgres(const QString &sql) { return {Statement::PostgreSQLOnly, sql}; }

// What a new database holds before the first step: the first release's tables, indexes and
// administrator.
QList<Statement> firstRelease(const Dialect &dialect)
{
    QList<Statement> statements;
    for (const Tables::Table &table : Tables::all())
        statements << both(Tables::createStatement(table, dialect));
    return statements + QList<Statement>{
        // Batch numbers are looked up by their maximum, the stage lists by their flags in
        // intake order, the drop-downs and filters by customer and model.
        both(QStringLiteral("CREATE INDEX 流水记录_编号1 ON 流水记录(编号1)")),
        both(QStringLiteral("CREATE INDEX 流水记录_阶段 ON 流水记录(已检测, 退货, 已维修, 已返回, 接机日期)")),
        // The pick-up and repair lists, read in full and searched on every keystroke: one
        // partial index per stage holding exactly the list's columns in list order, so that
        // neither the list nor a search touches the table (records/store/stagestore.cpp).
        both(QStringLiteral("CREATE INDEX 流水记录_待领机 ON 流水记录(已检测, 退货, 接机日期, 编号, 串码, 型号, 配件,"
                            " 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 维修价格, 客户要求, 客户发货日期)"
                            " WHERE ") + PhoneStages::condition(PhoneStage::WaitingPickUp)),
        both(QStringLiteral("CREATE INDEX 流水记录_待维修 ON 流水记录(已检测, 退货, 已返回, 已维修, 接机日期, 编号, 串码,"
                            " 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 检测日期, 维修价格, 维修工程师, 检测备注,"
                            " 客户要求, 客户发货日期, 处理意见, 接机备注)"
                            " WHERE ") + PhoneStages::condition(PhoneStage::InRepair)),
        both(QStringLiteral("CREATE INDEX 流水记录_接机日期 ON 流水记录(接机日期)")),
        both(QStringLiteral("CREATE INDEX 流水记录_检测日期 ON 流水记录(检测日期)")),
        both(QStringLiteral("CREATE INDEX 流水记录_维修日期 ON 流水记录(维修日期)")),
        both(QStringLiteral("CREATE INDEX 流水记录_返回日期 ON 流水记录(返回日期)")),
        both(QStringLiteral("CREATE INDEX 流水记录_顾客名称 ON 流水记录(顾客名称, 接机日期)")),
        both(QStringLiteral("CREATE INDEX 流水记录_型号 ON 流水记录(型号)")),
        // The drop-downs' value lists (records/store/recordvalues.cpp).
        both(QStringLiteral("CREATE INDEX 流水记录_电话 ON 流水记录(电话)")),
        both(QStringLiteral("CREATE INDEX 流水记录_颜色 ON 流水记录(颜色)")),
        both(QStringLiteral("CREATE INDEX 流水记录_配件 ON 流水记录(配件)")),
        both(QStringLiteral("CREATE INDEX 流水记录_故障现象 ON 流水记录(故障现象)")),
        both(QStringLiteral("CREATE INDEX 流水记录_处理意见 ON 流水记录(处理意见)")),
        both(QStringLiteral("CREATE INDEX 流水记录_客户要求 ON 流水记录(客户要求)")),
        both(QStringLiteral("CREATE INDEX 流水记录_接机备注 ON 流水记录(接机备注)")),
        both(QStringLiteral("CREATE INDEX 流水记录_维修工程师 ON 流水记录(维修工程师)")),
        both(QStringLiteral("CREATE INDEX 流水记录_维修备注 ON 流水记录(维修备注)")),
        both(QStringLiteral("CREATE INDEX 领用记录_领用日期 ON 领用记录(领用日期)")),
        both(QStringLiteral("CREATE INDEX 权限清单_操作员 ON 权限清单(bianhao, quanxianming)")),
        both(QStringLiteral("INSERT INTO 操作员(操作员, 姓名) VALUES ('0001', '系统管理员')")),
    };
}

// For each table in `keys` (a table and its key column) a function that sends the notice of
// a statement's rows to the channel brenvik_changes, and the triggers that call it once per
// insert, update and delete statement. The function reads the key by name rather than
// through EXECUTE, whose statement the server would plan again on every call: a
// single-row statement then costs a few microseconds more, not tens.
QList<Statement> changeNotices(const QList<std::pair<QString, QString>> &keys)
{
    QList<Statement> statements;
    for (const auto &[table, key] : keys) {
        statements << postgres(QStringLiteral(
                                   "CREATE FUNCTION %1_通知() RETURNS trigger LANGUAGE plpgsql AS $$"
                                   " DECLARE n bigint; keys text;"
                                   " BEGIN"
                                   " IF TG_OP = 'DELETE' THEN"
                                   " SELECT count(*), string_agg(%2::text, ',') INTO n, keys FROM 旧行;"
                                   " ELSE"
                                   " SELECT count(*), string_agg(%2::text, ',') INTO n, keys FROM 新行;"
                                   " END IF;"
                                   " IF n > 0 THEN"
                                   " PERFORM pg_notify('brenvik_changes', json_build_object('table', TG_TABLE_NAME,"
                                   " 'rows', n, 'pid', pg_backend_pid(), 'keys', CASE WHEN n <= 100 THEN keys END)::text);"
                                   " END IF;"
                                   " RETURN NULL;"
                                   " END $$")
                                   .arg(table, key));
        for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
            const QString rows = qstrcmp(event, "DELETE") == 0 ? QStringLiteral("OLD TABLE AS 旧行")
                                                               : QStringLiteral("NEW TABLE AS 新行");
            statements << postgres(QStringLiteral("CREATE TRIGGER %1_通知_%2 AFTER %3 ON %1 REFERENCING %4"
                                                  " FOR EACH STATEMENT EXECUTE FUNCTION %1_通知()")
                                       .arg(table, QString::fromLatin1(event).toLower(), QLatin1String(event), rows));
        }
    }
    return statements;
}

// The changes since the first release, oldest first: step i brings a database from version
// i to version i + 1. A released step is never edited; a change is a new step at the end.
const QList<QList<Statement>> &upgradeSteps()
{
    static const QList<QList<Statement>> steps = {
        // 1: the serial index (core/serialindex.h, searched through the dialect of each
        // engine, sql/*dialect.cpp), filled with the records already there. On SQLite an
        // FTS5 trigram table kept by triggers: SQLite keeps the rowids of a table without an
        // INTEGER PRIMARY KEY through VACUUM and backups, so the index can key on them. On
        // the server a pg_trgm GIN index over both columns.
        {
            postgres(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")),
            postgres(QStringLiteral("CREATE INDEX 串码索引 ON 流水记录 USING gin (串码 gin_trgm_ops, 新串码 gin_trgm_ops)")),
            sqlite(QStringLiteral("CREATE VIRTUAL TABLE 串码索引 USING fts5(串码, 新串码, content='流水记录',"
                                  " content_rowid='rowid', tokenize='trigram')")),
            // While it holds a row, a bulk writer indexes its records itself.
            sqlite(QStringLiteral("CREATE TABLE 串码索引_批量 (批量 INTEGER) STRICT")),
            sqlite(QStringLiteral("CREATE TRIGGER 串码索引_新增 AFTER INSERT ON 流水记录"
                                  " WHEN NOT EXISTS (SELECT 1 FROM 串码索引_批量) BEGIN"
                                  " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                                  " END")),
            sqlite(QStringLiteral("CREATE TRIGGER 串码索引_修改 AFTER UPDATE OF 串码, 新串码 ON 流水记录"
                                  " WHEN old.串码 IS NOT new.串码 OR old.新串码 IS NOT new.新串码 BEGIN"
                                  " INSERT INTO 串码索引(串码索引, rowid, 串码, 新串码)"
                                  " VALUES ('delete', old.rowid, old.串码, old.新串码);"
                                  " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                                  " END")),
            sqlite(QStringLiteral("CREATE TRIGGER 串码索引_删除 AFTER DELETE ON 流水记录 BEGIN"
                                  " INSERT INTO 串码索引(串码索引, rowid, 串码, 新串码)"
                                  " VALUES ('delete', old.rowid, old.串码, old.新串码);"
                                  " END")),
            sqlite(QStringLiteral("INSERT INTO 串码索引(串码索引) VALUES ('rebuild')")),
        },
        // 2: the return list (records/store/stagestore.cpp), read from the index alone like the
        // pick-up and repair lists: every column it shows, in the list's order, and only the
        // phones it lists.
        {
            both(QStringLiteral("CREATE INDEX 流水记录_待返回 ON 流水记录(已维修, 已返回, 接机日期, 编号, 串码, 型号, 配件,"
                                " 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 客户要求, 客户发货日期, 接机备注,"
                                " 检测日期, 维修日期, 维修价格, 维修工程师, 维修备注, 已换机, 新串码, 新型号, 新颜色,"
                                " 新配件, 新价格) WHERE ") + PhoneStages::condition(PhoneStage::WaitingReturn)),
        },
        // 3: the loan list (loaners/store/loanerstore.cpp): by state in loan-date order; the
        // spare phone's serial searched through a trigram index of its own, kept by
        // triggers, or, for a piece most loans hold, read from an index that holds the
        // serials instead of from the table.
        {
            both(QStringLiteral("CREATE INDEX 领用记录_已返还 ON 领用记录(已返还, 领用日期)")),
            both(QStringLiteral("CREATE INDEX 领用记录_备用机串码 ON 领用记录(领用日期, 备用机串码)")),
            postgres(QStringLiteral("CREATE INDEX 领用记录_串码索引 ON 领用记录 USING gin (备用机串码 gin_trgm_ops)")),
            sqlite(QStringLiteral("CREATE VIRTUAL TABLE 领用记录_串码索引 USING fts5(备用机串码, content='领用记录',"
                                  " content_rowid='序号', tokenize='trigram')")),
            sqlite(QStringLiteral("CREATE TRIGGER 领用记录_串码索引_新增 AFTER INSERT ON 领用记录 BEGIN"
                                  " INSERT INTO 领用记录_串码索引(rowid, 备用机串码) VALUES (new.序号, new.备用机串码);"
                                  " END")),
            sqlite(QStringLiteral("CREATE TRIGGER 领用记录_串码索引_修改 AFTER UPDATE OF 备用机串码 ON 领用记录"
                                  " WHEN old.备用机串码 IS NOT new.备用机串码 BEGIN"
                                  " INSERT INTO 领用记录_串码索引(领用记录_串码索引, rowid, 备用机串码)"
                                  " VALUES ('delete', old.序号, old.备用机串码);"
                                  " INSERT INTO 领用记录_串码索引(rowid, 备用机串码) VALUES (new.序号, new.备用机串码);"
                                  " END")),
            sqlite(QStringLiteral("CREATE TRIGGER 领用记录_串码索引_删除 AFTER DELETE ON 领用记录 BEGIN"
                                  " INSERT INTO 领用记录_串码索引(领用记录_串码索引, rowid, 备用机串码)"
                                  " VALUES ('delete', old.序号, old.备用机串码);"
                                  " END")),
            sqlite(QStringLiteral("INSERT INTO 领用记录_串码索引(领用记录_串码索引) VALUES ('rebuild')")),
        },
        // 4: the reminders' waiting phones (records/store/reminderstore.cpp) by their stage
        // date, and the history's stages (records/store/historystore.cpp) with what its filters and footers
        // read, so that neither counts nor sums a stage from the table.
        {
            // The condition of 流水记录_领机提醒 is implied by that of PhoneStage::InRepair,
            // which therefore reads it.
            both(QStringLiteral("CREATE INDEX 流水记录_领机提醒 ON 流水记录(已检测, 已维修, 已返回, 检测日期, 维修价格)"
                                " WHERE 已检测 = 1 AND 已维修 = 0 AND 已返回 = 0")),
            both(QStringLiteral("CREATE INDEX 流水记录_维修提醒 ON 流水记录(已维修, 退货, 已返回, 维修日期, 维修价格)"
                                " WHERE ") + PhoneStages::condition(PhoneStage::Repaired)),
            both(QStringLiteral("CREATE INDEX 流水记录_历史 ON 流水记录(退货, 已检测, 已维修, 已返回, 维修价格, 顾客名称,"
                                " 型号, 新型号)")),
        },
        // 5: the intake's texts as the intake and the import store them now: an empty box is
        // the empty text, not null, so that a "contains" search lists the phone. The first
        // release's import stored blank cells as nulls.
        {
            both(QStringLiteral("UPDATE 流水记录 SET 型号 = coalesce(型号, ''), 串码 = coalesce(串码, ''),"
                                " 颜色 = coalesce(颜色, ''), 配件 = coalesce(配件, ''), 故障现象 = coalesce(故障现象, ''),"
                                " 处理意见 = coalesce(处理意见, ''), 客户要求 = coalesce(客户要求, ''),"
                                " 接机备注 = coalesce(接机备注, ''), 顾客名称 = coalesce(顾客名称, ''), 电话 = coalesce(电话, '')"
                                " WHERE 型号 IS NULL OR 串码 IS NULL OR 颜色 IS NULL OR 配件 IS NULL OR 故障现象 IS NULL"
                                " OR 处理意见 IS NULL OR 客户要求 IS NULL OR 接机备注 IS NULL OR 顾客名称 IS NULL OR 电话 IS NULL")),
        },
        // 6: a phone and the spare phone lent against it: the return list looks up the open
        // loan of each phone by its serial (records/store/stagestore.cpp), the loan list the return
        // of each open loan's phone (loaners/store/loanerstore.cpp). Each index holds only the rows
        // asked for (open loans, returned phones), so an intake writes no more than before.
        {
            both(QStringLiteral("CREATE INDEX 领用记录_未返还故障机 ON 领用记录(故障机串码, 备用机串码) WHERE 已返还 = 0")),
            both(QStringLiteral("CREATE INDEX 流水记录_已返回串码 ON 流水记录(串码, 返回日期) WHERE 已返回 = 1")),
        },
        // 7: less to write for a new record. A batch of new records sets the serial index's
        // insert trigger aside (sql/sqlitedialect.cpp), so the flag that made the trigger idle
        // goes. Indexes that held mostly empty entries hold only the rows their statements
        // read: the remarks' and technicians' drop-downs the filled values (they ask for
        // "> ''", records/store/recordvalues.cpp), the pick-up, repair and return dates the
        // records that reached the stage (the history's and the dashboard's date ranges).
        {
            sqlite(QStringLiteral("DROP TRIGGER 串码索引_新增")),
            sqlite(QStringLiteral("CREATE TRIGGER 串码索引_新增 AFTER INSERT ON 流水记录 BEGIN"
                                  " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                                  " END")),
            sqlite(QStringLiteral("DROP TABLE 串码索引_批量")),
            both(QStringLiteral("DROP INDEX 流水记录_接机备注")),
            both(QStringLiteral("CREATE INDEX 流水记录_接机备注 ON 流水记录(接机备注) WHERE 接机备注 > ''")),
            both(QStringLiteral("DROP INDEX 流水记录_维修备注")),
            both(QStringLiteral("CREATE INDEX 流水记录_维修备注 ON 流水记录(维修备注) WHERE 维修备注 > ''")),
            both(QStringLiteral("DROP INDEX 流水记录_维修工程师")),
            both(QStringLiteral("CREATE INDEX 流水记录_维修工程师 ON 流水记录(维修工程师) WHERE 维修工程师 > ''")),
            both(QStringLiteral("DROP INDEX 流水记录_检测日期")),
            both(QStringLiteral("CREATE INDEX 流水记录_检测日期 ON 流水记录(检测日期) WHERE 检测日期 IS NOT NULL")),
            both(QStringLiteral("DROP INDEX 流水记录_维修日期")),
            both(QStringLiteral("CREATE INDEX 流水记录_维修日期 ON 流水记录(维修日期) WHERE 维修日期 IS NOT NULL")),
            both(QStringLiteral("DROP INDEX 流水记录_返回日期")),
            both(QStringLiteral("CREATE INDEX 流水记录_返回日期 ON 流水记录(返回日期) WHERE 返回日期 IS NOT NULL")),
        },
        // 8: the scratch tables' line numbers (行号) and the operators' order (序号), so that
        // every engine reads them back in the order they were written (core/tables.cpp adds
        // the columns); the operators keep the order they were added in. A return without a
        // new serial stored it as null, which a search for an empty box misses: it is the
        // empty text, as every other empty box.
        {
            sqlite(QStringLiteral("UPDATE 操作员 SET 序号 = rowid")),
            postgres(QStringLiteral("UPDATE 操作员 SET 序号 = ordered.n FROM (SELECT ctid AS row, row_number() OVER"
                                    " (ORDER BY ctid) AS n FROM 操作员) AS ordered WHERE 操作员.ctid = ordered.row")),
            both(QStringLiteral("UPDATE 流水记录 SET 新串码 = '' WHERE 已返回 = 1 AND 新串码 IS NULL")),
        },
        // 9: the desk (服务台) of each row of 临时 and 装箱单 (core/tables.cpp adds the
        // columns), so that desks sharing a server fill and read only their own batch.
        {},
        // 10: on the server, every statement that writes records, loans or spare phones
        // announces what it changed to the other desks' open lists (sql/changenotices.h): the
        // table, how many rows, the writing connection's process (a desk ignores its own) and,
        // for a short statement, the rows' keys, kept well under the server's 8000 bytes. One
        // notice per statement: an import of 500 rows a statement sends a notice, not 500.
        changeNotices({{QStringLiteral("流水记录"), QStringLiteral("编号")},
                       {QStringLiteral("领用记录"), QStringLiteral("序号")},
                       {QStringLiteral("备用机库"), QStringLiteral("串码")}}),
    };
    return steps;
}

// Runs the statements of `statements` that belong to `db`'s engine, in the transaction the
// caller holds open.
bool runStatements(QSqlDatabase db, const QList<Statement> &statements, QString *error)
{
    const Engine engine = Dialect::of(db).engine();
    QSqlQuery query(db);
    for (const Statement &statement : statements) {
        if (statement.runsOn(engine) && !query.exec(statement.sql)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool runInTransaction(QSqlDatabase db, const QList<Statement> &statements, int version, QString *error)
{
    const Dialect &dialect = Dialect::of(db);
    QList<Statement> all = statements;
    for (const QString &statement : dialect.setVersion(version))
        all << both(statement);
    // On SQLite BEGIN IMMEDIATE, not the driver's plain BEGIN: another program's write lock
    // is then waited for within the busy timeout instead of failing the upgrade at its
    // first write.
    QSqlQuery query(db);
    if (!query.exec(dialect.beginStatement())) {
        *error = query.lastError().text();
        return false;
    }
    if (!runStatements(db, all, error)) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        *error = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// The statements of step `index`: the columns of its version first, then its own.
QList<Statement> step(int index, const Dialect &dialect)
{
    QList<Statement> statements;
    for (const QString &added : Tables::addedColumns(index + 1, dialect))
        statements << both(added);
    return statements + upgradeSteps().at(index);
}

// The statements of a new database at version `target`: the first release's, then every
// step's. A new database goes through the same steps as an upgraded one, so both end alike.
QList<Statement> creation(const Dialect &dialect, int target)
{
    QList<Statement> statements = firstRelease(dialect);
    for (int index = 0; index < target; ++index)
        statements += step(index, dialect);
    return statements;
}

// Whether a statement makes (or remakes) what is built from the rows rather than holding
// them: an index, the serial index (with the extension it needs, its triggers and the FTS5
// command, "INSERT INTO x(x)", that fills it from the table).
bool isIndex(const Statement &statement)
{
    static const QRegularExpression index(
        QStringLiteral("^(CREATE|DROP) (INDEX|TRIGGER|VIRTUAL TABLE|EXTENSION) |^INSERT INTO (\\S+)\\(\\3\\)"));
    return index.match(statement.sql).hasMatch();
}

// The statements of a new database without those of an object that a later step drops: over
// rows already there, each index is then built once.
QList<Statement> withoutDropped(QList<Statement> statements)
{
    static const QRegularExpression drop(QStringLiteral("^DROP (INDEX|TRIGGER|TABLE) (\\S+)$"));
    for (qsizetype at = 0; at < statements.size(); ++at) {
        const QRegularExpressionMatch dropped = drop.match(statements.at(at).sql);
        if (!dropped.hasMatch())
            continue;
        const QString made = QStringLiteral("CREATE %1 %2 ").arg(dropped.captured(1), dropped.captured(2));
        for (qsizetype before = at - 1; before >= 0; --before) {
            if (statements.at(before).sql.startsWith(made) && statements.at(before).on == statements.at(at).on) {
                statements.remove(at);
                statements.remove(before);
                at -= 2;
                break;
            }
        }
    }
    return statements;
}

// The statements of a new database that make indexes, or those that do not, in order.
QList<Statement> creationPart(const Dialect &dialect, bool indexes)
{
    QList<Statement> part;
    for (const Statement &statement : withoutDropped(creation(dialect, currentVersion()))) {
        if (isIndex(statement) == indexes)
            part << statement;
    }
    return part;
}

} // namespace

int currentVersion()
{
    return int(upgradeSteps().size());
}

int version(QSqlDatabase db)
{
    return Dialect::of(db).version(db);
}

QStringList tableNames() { return Tables::names(); }

bool create(QSqlDatabase db, QString *error) { return createAt(db, currentVersion(), error); }

bool createAt(QSqlDatabase db, int target, QString *error)
{
    return runInTransaction(db, creation(Dialect::of(db), target), target, error);
}

bool createTables(QSqlDatabase db, QString *error)
{
    const Dialect &dialect = Dialect::of(db);
    QList<Statement> tables = creationPart(dialect, false);
    for (const QString &statement : dialect.setVersion(currentVersion()))
        tables << both(statement);
    return runStatements(db, tables, error);
}

bool createIndexes(QSqlDatabase db, QString *error)
{
    return runStatements(db, creationPart(Dialect::of(db), true), error);
}

bool upgrade(QSqlDatabase db, QString *error)
{
    const int from = version(db);
    if (from < 0) {
        *error = db.lastError().text();
        return false;
    }
    for (int index = from; index < currentVersion(); ++index) {
        if (!runInTransaction(db, step(index, Dialect::of(db)), index + 1, error))
            return false;
    }
    return true;
}

bool hasAllTables(QSqlDatabase db)
{
    const QStringList present = Dialect::of(db).tableNames(db);
    for (const QString &table : tableNames()) {
        if (!present.contains(table))
            return false;
    }
    return true;
}

} // namespace Schema
