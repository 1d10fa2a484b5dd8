#include "schema.h"

#include "servicerecord.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Schema {
namespace {

using Kind = GridColumn::Kind;

struct Column {
    const char *name;
    Kind kind;
};

const Column packingList[] = {
    {"串码", Kind::Text},     {"型号", Kind::Text},         {"配件", Kind::Text},
    {"颜色", Kind::Text},     {"顾客名称", Kind::Text},     {"客户要求", Kind::Text},
    {"客户发货日期", Kind::Date}, {"处理意见", Kind::Text}, {"维修工程师", Kind::Text},
    {"新串码", Kind::Text},
};

const Column loanerStock[] = {
    {"串码", Kind::Text}, {"品牌", Kind::Text},     {"型号", Kind::Text},     {"颜色", Kind::Text},
    {"配件", Kind::Text}, {"领用", Kind::YesNo},    {"顾客姓名", Kind::Text}, {"领用日期", Kind::Date},
};

const Column loans[] = {
    {"顾客", Kind::Text},       {"故障机串码", Kind::Text}, {"故障机型号", Kind::Text},
    {"说明", Kind::Text},       {"领用日期", Kind::Date},   {"备用机串码", Kind::Text},
    {"备用机品牌", Kind::Text}, {"备用机型号", Kind::Text}, {"备用机颜色", Kind::Text},
    {"备用机配件", Kind::Text}, {"已返还", Kind::YesNo},    {"返还日期", Kind::Date},
    {"返还说明", Kind::Text},
};

const Column operators[] = {{"操作员", Kind::Text}, {"姓名", Kind::Text}, {"密码", Kind::Text}};

const Column permissions[] = {
    {"xuhao", Kind::Number}, {"bianhao", Kind::Text}, {"quanxianming", Kind::Text}};

// `Field` is Column or ServiceRecord::Field: a name and a kind.
template <typename Field>
QString columnDefinition(const Field &column, const QString &uniqueKey)
{
    const QString name = QString::fromUtf8(column.name);
    QString definition = QStringLiteral("\"%1\" ").arg(name);
    switch (column.kind) {
    case Kind::Text:
    case Kind::Date:
        definition += QStringLiteral("TEXT");
        break;
    case Kind::Number:
        definition += QStringLiteral("REAL NOT NULL DEFAULT 0");
        break;
    case Kind::YesNo:
        definition += QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK (\"%1\" IN (0, 1))").arg(name);
        break;
    }
    if (name == uniqueKey)
        definition += QStringLiteral(" NOT NULL UNIQUE");
    return definition;
}

template <typename Field, size_t N>
QString createTable(const char *table, const Field (&columns)[N], const QString &uniqueKey = {},
                    const QString &identity = {})
{
    QStringList definitions;
    if (!identity.isEmpty())
        definitions << QStringLiteral("\"%1\" INTEGER PRIMARY KEY").arg(identity);
    for (const Field &column : columns)
        definitions << columnDefinition(column, uniqueKey);
    return QStringLiteral("CREATE TABLE \"%1\" (\n  %2\n) STRICT")
        .arg(QString::fromUtf8(table), definitions.join(QStringLiteral(",\n  ")));
}

QStringList createStatements()
{
    return {
        createTable(ServiceRecord::TableName, ServiceRecord::fields, QStringLiteral("编号")),
        createTable("临时", ServiceRecord::fields),
        createTable("装箱单", packingList),
        createTable("备用机库", loanerStock, QStringLiteral("串码")),
        createTable("领用记录", loans, {}, QStringLiteral("序号")),
        createTable("操作员", operators, QStringLiteral("操作员")),
        createTable("权限清单", permissions),
        // Batch numbers are looked up by their maximum, the stage lists by their flags in
        // intake order, the drop-downs and filters by customer and model.
        QStringLiteral("CREATE INDEX 流水记录_编号1 ON 流水记录(编号1)"),
        QStringLiteral("CREATE INDEX 流水记录_阶段 ON 流水记录(已检测, 退货, 已维修, 已返回, 接机日期)"),
        // The pick-up and repair lists, read in full and searched on every keystroke: one
        // partial index per stage holding exactly the list's columns in list order, so that
        // neither the list nor a search touches the table (records/store/stagestore.cpp).
        QStringLiteral("CREATE INDEX 流水记录_待领机 ON 流水记录(已检测, 退货, 接机日期, 编号, 串码, 型号, 配件,"
                       " 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 维修价格, 客户要求, 客户发货日期)"
                       " WHERE 退货 = 0 AND 已检测 = 0"),
        QStringLiteral("CREATE INDEX 流水记录_待维修 ON 流水记录(已检测, 退货, 已返回, 已维修, 接机日期, 编号, 串码,"
                       " 型号, 配件, 颜色, 价格, 顾客名称, 电话, 故障现象, 检测日期, 维修价格, 维修工程师, 检测备注,"
                       " 客户要求, 客户发货日期, 处理意见, 接机备注)"
                       " WHERE 退货 = 0 AND 已检测 = 1 AND 已返回 = 0 AND 已维修 = 0"),
        QStringLiteral("CREATE INDEX 流水记录_接机日期 ON 流水记录(接机日期)"),
        QStringLiteral("CREATE INDEX 流水记录_检测日期 ON 流水记录(检测日期)"),
        QStringLiteral("CREATE INDEX 流水记录_维修日期 ON 流水记录(维修日期)"),
        QStringLiteral("CREATE INDEX 流水记录_返回日期 ON 流水记录(返回日期)"),
        QStringLiteral("CREATE INDEX 流水记录_顾客名称 ON 流水记录(顾客名称, 接机日期)"),
        QStringLiteral("CREATE INDEX 流水记录_型号 ON 流水记录(型号)"),
        // The drop-downs' value lists (records/recordvalues.cpp).
        QStringLiteral("CREATE INDEX 流水记录_电话 ON 流水记录(电话)"),
        QStringLiteral("CREATE INDEX 流水记录_颜色 ON 流水记录(颜色)"),
        QStringLiteral("CREATE INDEX 流水记录_配件 ON 流水记录(配件)"),
        QStringLiteral("CREATE INDEX 流水记录_故障现象 ON 流水记录(故障现象)"),
        QStringLiteral("CREATE INDEX 流水记录_处理意见 ON 流水记录(处理意见)"),
        QStringLiteral("CREATE INDEX 流水记录_客户要求 ON 流水记录(客户要求)"),
        QStringLiteral("CREATE INDEX 流水记录_接机备注 ON 流水记录(接机备注)"),
        QStringLiteral("CREATE INDEX 流水记录_维修工程师 ON 流水记录(维修工程师)"),
        QStringLiteral("CREATE INDEX 流水记录_维修备注 ON 流水记录(维修备注)"),
        QStringLiteral("CREATE INDEX 领用记录_领用日期 ON 领用记录(领用日期)"),
        QStringLiteral("CREATE INDEX 权限清单_操作员 ON 权限清单(bianhao, quanxianming)"),
        QStringLiteral("INSERT INTO 操作员(操作员, 姓名) VALUES ('0001', '系统管理员')"),
    };
}

// The changes since the first release, oldest first: step i brings a database from version
// i to version i + 1. A released step is never edited; a change is a new step at the end.
const QList<QStringList> &upgradeSteps()
{
    static const QList<QStringList> steps = {
        // 1: the serial index (core/serialindex.h), filled with the records already there.
        // SQLite keeps the rowids of a table without an INTEGER PRIMARY KEY through VACUUM
        // and backups, so the index can key on them.
        {
            QStringLiteral("CREATE VIRTUAL TABLE 串码索引 USING fts5(串码, 新串码, content='流水记录',"
                           " content_rowid='rowid', tokenize='trigram')"),
            // While it holds a row, a bulk writer indexes its records itself.
            QStringLiteral("CREATE TABLE 串码索引_批量 (批量 INTEGER) STRICT"),
            QStringLiteral("CREATE TRIGGER 串码索引_新增 AFTER INSERT ON 流水记录"
                           " WHEN NOT EXISTS (SELECT 1 FROM 串码索引_批量) BEGIN"
                           " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                           " END"),
            QStringLiteral("CREATE TRIGGER 串码索引_修改 AFTER UPDATE OF 串码, 新串码 ON 流水记录"
                           " WHEN old.串码 IS NOT new.串码 OR old.新串码 IS NOT new.新串码 BEGIN"
                           " INSERT INTO 串码索引(串码索引, rowid, 串码, 新串码)"
                           " VALUES ('delete', old.rowid, old.串码, old.新串码);"
                           " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                           " END"),
            QStringLiteral("CREATE TRIGGER 串码索引_删除 AFTER DELETE ON 流水记录 BEGIN"
                           " INSERT INTO 串码索引(串码索引, rowid, 串码, 新串码)"
                           " VALUES ('delete', old.rowid, old.串码, old.新串码);"
                           " END"),
            QStringLiteral("INSERT INTO 串码索引(串码索引) VALUES ('rebuild')"),
        },
        // 2: the return list (records/store/stagestore.cpp), read from the index alone like the
        // pick-up and repair lists: every column it shows, in the list's order, and only the
        // phones it lists.
        {
            QStringLiteral("CREATE INDEX 流水记录_待返回 ON 流水记录(已维修, 已返回, 接机日期, 编号, 串码, 型号, 配件,"
                           " 颜色, 价格, 顾客名称, 电话, 故障现象, 处理意见, 客户要求, 客户发货日期, 接机备注,"
                           " 检测日期, 维修日期, 维修价格, 维修工程师, 维修备注, 已换机, 新串码, 新型号, 新颜色,"
                           " 新配件, 新价格) WHERE 已维修 = 1 AND 已返回 = 0"),
        },
        // 3: the loan list (loaners/store/loanerstore.cpp): by state in loan-date order; the
        // spare phone's serial searched through a trigram index of its own, kept by
        // triggers, or, for a piece most loans hold, read from an index that holds the
        // serials instead of from the table.
        {
            QStringLiteral("CREATE INDEX 领用记录_已返还 ON 领用记录(已返还, 领用日期)"),
            QStringLiteral("CREATE INDEX 领用记录_备用机串码 ON 领用记录(领用日期, 备用机串码)"),
            QStringLiteral("CREATE VIRTUAL TABLE 领用记录_串码索引 USING fts5(备用机串码, content='领用记录',"
                           " content_rowid='序号', tokenize='trigram')"),
            QStringLiteral("CREATE TRIGGER 领用记录_串码索引_新增 AFTER INSERT ON 领用记录 BEGIN"
                           " INSERT INTO 领用记录_串码索引(rowid, 备用机串码) VALUES (new.序号, new.备用机串码);"
                           " END"),
            QStringLiteral("CREATE TRIGGER 领用记录_串码索引_修改 AFTER UPDATE OF 备用机串码 ON 领用记录"
                           " WHEN old.备用机串码 IS NOT new.备用机串码 BEGIN"
                           " INSERT INTO 领用记录_串码索引(领用记录_串码索引, rowid, 备用机串码)"
                           " VALUES ('delete', old.序号, old.备用机串码);"
                           " INSERT INTO 领用记录_串码索引(rowid, 备用机串码) VALUES (new.序号, new.备用机串码);"
                           " END"),
            QStringLiteral("CREATE TRIGGER 领用记录_串码索引_删除 AFTER DELETE ON 领用记录 BEGIN"
                           " INSERT INTO 领用记录_串码索引(领用记录_串码索引, rowid, 备用机串码)"
                           " VALUES ('delete', old.序号, old.备用机串码);"
                           " END"),
            QStringLiteral("INSERT INTO 领用记录_串码索引(领用记录_串码索引) VALUES ('rebuild')"),
        },
        // 4: the reminders' waiting phones (records/reminderstore.cpp) by their stage date, and
        // the history's stages (records/historystore.cpp) with what its filters and footers
        // read, so that neither counts nor sums a stage from the table.
        {
            QStringLiteral("CREATE INDEX 流水记录_领机提醒 ON 流水记录(已检测, 已维修, 已返回, 检测日期, 维修价格)"
                           " WHERE 已检测 = 1 AND 已维修 = 0 AND 已返回 = 0"),
            QStringLiteral("CREATE INDEX 流水记录_维修提醒 ON 流水记录(已维修, 退货, 已返回, 维修日期, 维修价格)"
                           " WHERE 已维修 = 1 AND 退货 = 0 AND 已返回 = 0"),
            QStringLiteral("CREATE INDEX 流水记录_历史 ON 流水记录(退货, 已检测, 已维修, 已返回, 维修价格, 顾客名称,"
                           " 型号, 新型号)"),
        },
        // 5: the intake's texts as the intake and the import store them now: an empty box is
        // the empty text, not null, so that a "contains" search lists the phone. The first
        // release's import stored blank cells as nulls.
        {
            QStringLiteral("UPDATE 流水记录 SET 型号 = coalesce(型号, ''), 串码 = coalesce(串码, ''),"
                           " 颜色 = coalesce(颜色, ''), 配件 = coalesce(配件, ''), 故障现象 = coalesce(故障现象, ''),"
                           " 处理意见 = coalesce(处理意见, ''), 客户要求 = coalesce(客户要求, ''),"
                           " 接机备注 = coalesce(接机备注, ''), 顾客名称 = coalesce(顾客名称, ''), 电话 = coalesce(电话, '')"
                           " WHERE 型号 IS NULL OR 串码 IS NULL OR 颜色 IS NULL OR 配件 IS NULL OR 故障现象 IS NULL"
                           " OR 处理意见 IS NULL OR 客户要求 IS NULL OR 接机备注 IS NULL OR 顾客名称 IS NULL OR 电话 IS NULL"),
        },
        // 6: a phone and the spare phone lent against it: the return list looks up the open
        // loan of each phone by its serial (records/store/stagestore.cpp), the loan list the return
        // of each open loan's phone (loaners/store/loanerstore.cpp). Each index holds only the rows
        // asked for (open loans, returned phones), so an intake writes no more than before.
        {
            QStringLiteral("CREATE INDEX 领用记录_未返还故障机 ON 领用记录(故障机串码, 备用机串码) WHERE 已返还 = 0"),
            QStringLiteral("CREATE INDEX 流水记录_已返回串码 ON 流水记录(串码, 返回日期) WHERE 已返回 = 1"),
        },
        // 7: less to write for a new record. A batch of new records sets the serial index's
        // insert trigger aside (core/serialindex.cpp), so the flag that made the trigger idle
        // goes. Indexes that held mostly empty entries hold only the rows their statements
        // read: the remarks' and technicians' drop-downs the filled values (they ask for
        // "> ''", records/recordvalues.cpp), the pick-up, repair and return dates the
        // records that reached the stage (the history's and the dashboard's date ranges).
        {
            QStringLiteral("DROP TRIGGER 串码索引_新增"),
            QStringLiteral("CREATE TRIGGER 串码索引_新增 AFTER INSERT ON 流水记录 BEGIN"
                           " INSERT INTO 串码索引(rowid, 串码, 新串码) VALUES (new.rowid, new.串码, new.新串码);"
                           " END"),
            QStringLiteral("DROP TABLE 串码索引_批量"),
            QStringLiteral("DROP INDEX 流水记录_接机备注"),
            QStringLiteral("CREATE INDEX 流水记录_接机备注 ON 流水记录(接机备注) WHERE 接机备注 > ''"),
            QStringLiteral("DROP INDEX 流水记录_维修备注"),
            QStringLiteral("CREATE INDEX 流水记录_维修备注 ON 流水记录(维修备注) WHERE 维修备注 > ''"),
            QStringLiteral("DROP INDEX 流水记录_维修工程师"),
            QStringLiteral("CREATE INDEX 流水记录_维修工程师 ON 流水记录(维修工程师) WHERE 维修工程师 > ''"),
            QStringLiteral("DROP INDEX 流水记录_检测日期"),
            QStringLiteral("CREATE INDEX 流水记录_检测日期 ON 流水记录(检测日期) WHERE 检测日期 IS NOT NULL"),
            QStringLiteral("DROP INDEX 流水记录_维修日期"),
            QStringLiteral("CREATE INDEX 流水记录_维修日期 ON 流水记录(维修日期) WHERE 维修日期 IS NOT NULL"),
            QStringLiteral("DROP INDEX 流水记录_返回日期"),
            QStringLiteral("CREATE INDEX 流水记录_返回日期 ON 流水记录(返回日期) WHERE 返回日期 IS NOT NULL"),
        },
    };
    return steps;
}

bool runInTransaction(QSqlDatabase db, const QStringList &statements, int version, QString *error)
{
    // BEGIN IMMEDIATE, not the driver's plain BEGIN: another program's write lock is then
    // waited for within the busy timeout instead of failing the upgrade at its first write.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *error = query.lastError().text();
        return false;
    }
    for (const QString &statement : statements + QStringList{QStringLiteral("PRAGMA user_version = %1").arg(version)}) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

int currentVersion()
{
    return int(upgradeSteps().size());
}

int version(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QStringList tableNames()
{
    return {QStringLiteral("流水记录"), QStringLiteral("临时"),     QStringLiteral("装箱单"),
            QStringLiteral("备用机库"), QStringLiteral("领用记录"), QStringLiteral("操作员"),
            QStringLiteral("权限清单")};
}

bool create(QSqlDatabase db, QString *error)
{
    // A new database goes through the same steps as an upgraded one, so both end alike.
    QStringList statements = createStatements();
    for (const QStringList &step : upgradeSteps())
        statements += step;
    return runInTransaction(db, statements, currentVersion(), error);
}

bool upgrade(QSqlDatabase db, QString *error)
{
    const int from = version(db);
    if (from < 0) {
        *error = db.lastError().text();
        return false;
    }
    for (int step = from; step < currentVersion(); ++step) {
        if (!runInTransaction(db, upgradeSteps().at(step), step + 1, error))
            return false;
    }
    return true;
}

bool hasAllTables(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return false;
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    for (const QString &table : tableNames()) {
        if (!present.contains(table))
            return false;
    }
    return true;
}

} // namespace Schema
