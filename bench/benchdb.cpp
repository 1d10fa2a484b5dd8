/*
 * Builds large benchmark databases, either in an SQLite file or, when the environment asks for the
 * server engine, in a server database that is dropped and made again on each run. create builds
 * the tables on a temporary connection of its own. open then makes the program's connection, and
 * fillServiceRecords inserts every record with a single statement on that connection, so the calls
 * must come in the order create, open, fill. openFilled runs these three steps and times only the
 * filling. openCopyOrFilled and openExisting let a benchmark work on a copy of a prepared file
 * instead.
 */
#include "benchdb.h"

#include "core/dm1frm.h"
#include "core/schema.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace BenchDb {
namespace {

// create drops and remakes this database, and open connects to it. The name is put into SQL
// unquoted, so it must stay a plain identifier.
const QString ServerDatabase = QStringLiteral("brenvik_bench");
const QString BenchApplication = QStringLiteral("brenvik-bench");

// Runs `work` on a connection of its own to `settings`' database.
void onConnection(const ConnectionSettings &settings, const std::function<void(QSqlDatabase &)> &work)
{
    {
        // The fixed connection name keeps this connection apart from the program's. The inner
        // block ends every QSqlDatabase handle before removeDatabase, because Qt warns about
        // removing a connection that is still in use.
        QSqlDatabase db = Dialect::of(settings.engine).addConnection(settings, QStringLiteral("benchcreate"));
        if (settings.engine == Engine::SQLite)
            db.setDatabaseName(settings.path);  // created when missing
        // Any failure here ends the whole benchmark through qFatal; callers never see an error
        // returned.
        if (!db.open())
            qFatal("cannot connect: %s", qPrintable(db.lastError().text()));
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchcreate"));
}

// Every later step needs these tables, so a schema failure aborts the run and keeps Schema's
// reason.
void createTables(QSqlDatabase &db)
{
    QString error;
    if (!Schema::create(db, &error))
        qFatal("cannot create the database: %s", qPrintable(error));
}

// The same records on both engines: SQLite's and the server's way of counting and of
// adding days.
QString fillStatement()
{
    // Both statements share this list of 23 columns, so each SELECT list must give 23 values in
    // exactly this order.
    const QString columns = QStringLiteral(
        "insert into 流水记录(编号, 编号1, 顾客名称, 电话, 型号, 串码, 颜色, 配件, 价格,"
        " 故障现象, 处理意见, 客户要求, 客户发货日期, 接机日期, 接机经手人, 已检测, 检测日期,"
        " 维修工程师, 维修价格, 已维修, 维修日期, 已返回, 返回日期)");
    // Worked example with i = 12: 编号 is "0000000012" and 编号1 is "0000000002", because (12 + 9) /
    // 10 = 2, so ten records share each 编号1. Since 12 % 10 = 2, the record is checked and
    // repaired, and since 12 % 5 = 2 it is also returned. With i = 10 the record is not checked,
    // and with i = 11 it is checked but not repaired.
    if (onServer()) {
        return columns + QStringLiteral(
            " select lpad(i::text, 10, '0'), lpad(((i + 9) / 10)::text, 10, '0'), '客户' || (i % 500),"
            " '1380000' || (i % 500), '型号' || (i % 80), '86' || lpad(i::text, 13, '0'),"
            " '色' || (i % 7), '配件' || (i % 9), 50, '故障' || (i % 30), '意见' || (i % 12),"
            " '要求' || (i % 10), date '2015-01-01' + i % 3000, date '2015-01-02' + i % 3000, '0001',"
            " (i % 10 <> 0)::int, case when i % 10 <> 0 then date '2015-01-03' + i % 3000 end,"
            " case when i % 10 <> 0 then '工程师' || (i % 6) end, (i % 10 > 1)::int * 80,"
            " (i % 10 > 1)::int, case when i % 10 > 1 then date '2015-01-04' + i % 3000 end,"
            " (i % 10 > 1 and i % 5 = 2)::int, case when i % 10 > 1 and i % 5 = 2 then date '2015-01-05' + i % 3000 end"
            " from generate_series(1, ?) i");
    }
    // SQLite has no generate_series here, so a recursive CTE counts i from 1 up to the bound
    // value. printf pads like lpad does, and date() with a "+N days" modifier adds the days.
    // Comparisons already give 0 or 1, so no casts are needed.
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) ") + columns
           + QStringLiteral(
               " select printf('%010d', i), printf('%010d', (i + 9) / 10), '客户' || (i % 500),"
               " '1380000' || (i % 500), '型号' || (i % 80), '86' || printf('%013d', i),"
               " '色' || (i % 7), '配件' || (i % 9), 50, '故障' || (i % 30), '意见' || (i % 12),"
               " '要求' || (i % 10), date('2015-01-01', '+' || (i % 3000) || ' days'),"
               " date('2015-01-02', '+' || (i % 3000) || ' days'), '0001',"
               " i % 10 <> 0, case when i % 10 <> 0 then date('2015-01-03', '+' || (i % 3000) || ' days') end,"
               " case when i % 10 <> 0 then '工程师' || (i % 6) end, (i % 10 > 1) * 80,"
               " i % 10 > 1, case when i % 10 > 1 then date('2015-01-04', '+' || (i % 3000) || ' days') end,"
               " i % 10 > 1 and i % 5 = 2, case when i % 10 > 1 and i % 5 = 2 then date('2015-01-05', '+' || (i % 3000) || ' days') end"
               " from n");
}

} // namespace

// Any other value of the variable, or no value at all, selects SQLite.
bool onServer() { return qEnvironmentVariable("BRENVIK_BENCH_ENGINE") == QLatin1String("postgresql"); }

// On the server `path` is not used.
void create(const QString &path)
{
    if (!onServer()) {
        onConnection(ConnectionSettings::file(path), createTables);
        return;
    }
    // The server will not drop or create a database while connected to it, so this step connects
    // to the database named by PGDATABASE, or to "postgres" when that is unset.
    onConnection(ConnectionSettings::onServer(qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres")), BenchApplication), [](QSqlDatabase &db) {
        // The result is not checked, because "if exists" already covers a missing database; "with
        // (force)" drops it even while other sessions are connected.
        QSqlQuery(db).exec(QStringLiteral("drop database if exists %1 with (force)").arg(ServerDatabase));
        if (!QSqlQuery(db).exec(QStringLiteral("create database %1").arg(ServerDatabase)))
            qFatal("cannot create the bench database on the server");
    });
    // The tables are made on a second temporary connection, which is closed before open makes the
    // program's connection.
    onConnection(ConnectionSettings::onServer(ServerDatabase, BenchApplication), createTables);
}

// The engine is chosen the same way as in create, so open finds what create made.
void open(const QString &path)
{
    if (!DataModule::open(onServer() ? ConnectionSettings::onServer(ServerDatabase, BenchApplication) : ConnectionSettings::file(path)))
        qFatal("cannot open the database: %s", qPrintable(DataModule::failure()));
}

// The `{rows}` argument binds the statement's only placeholder, so the records are numbered from 1
// to `rows`.
void fillServiceRecords(int rows)
{
    // Filling a million records takes the server longer than the program lets a statement run.
    if (onServer())
        Sql::exec(QStringLiteral("set statement_timeout = 0"));
    // The single insert runs inside a transaction that is committed explicitly once the statement
    // returns.
    Sql::Transaction transaction;
    Sql::exec(fillStatement(), {rows});
    transaction.commit();
    // As after a migration or a restore (and on a server whose autovacuum has run).
    if (onServer())
        Sql::exec(QStringLiteral("reset statement_timeout"));
    // The timeout is reset before this step, so only the fill itself runs without the statement
    // limit.
    Sql::dialect().afterBulkLoad(Sql::connection());
}

// The database is always named database.db inside `dir`; on the server that path is passed along
// but not used.
double openFilled(const QString &dir, int records)
{
    const QString path = QDir(dir).filePath(QStringLiteral("database.db"));
    create(path);
    open(path);
    // The timer starts after create and open, so the result covers the fill and the after-load
    // step only. For example, 2,500,000,000 ns becomes 2500.0 ms.
    QElapsedTimer timer;
    timer.start();
    fillServiceRecords(records);
    return timer.nsecsElapsed() / 1e6;
}

// A file cannot be loaded into the server, so this call is refused outright on that engine.
void openExisting(const QString &path)
{
    if (onServer())
        qFatal("a database file is no server's database: give a number of records instead");
    if (!DataModule::open(path))
        qFatal("cannot open %s", qPrintable(path));
}

// An absent argument leaves `given` empty, which is not a file, so that case fills a new database.
QString openCopyOrFilled(const QString &dir, int argc, char *argv[])
{
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (onServer() || !QFileInfo(given).isFile()) {
        // On the server, a file argument cannot serve as a record count, so the default of
        // 1,000,000 is used. A non-file argument goes to recordsWanted instead.
        const int records = onServer() && QFileInfo(given).isFile() ? 1000000 : recordsWanted(argc, argv);
        // Format 'f' with precision 0 rounds the milliseconds to whole numbers, so 1234.6 is shown
        // as 1235.
        return QStringLiteral("filled %1 records in %2 ms").arg(records).arg(openFilled(dir, records), 0, 'f', 0);
    }
    // QFile::copy does not overwrite an existing file, so `dir` must not already hold database.db.
    const QString copy = QDir(dir).filePath(QStringLiteral("database.db"));
    QElapsedTimer timer;
    // This time includes both the copy and the open.
    timer.start();
    if (!QFile::copy(given, copy))
        qFatal("cannot copy %s", qPrintable(given));
    openExisting(copy);
    return QStringLiteral("copied %1 in %2 ms").arg(given).arg(timer.nsecsElapsed() / 1e6, 0, 'f', 0);
}

// The table has 37 entries, and its order is the column order of the grid. The footers below are
// placed by position in this list.
QList<GridColumn> historyColumns()
{
    const struct {
        const char *field;
        GridColumn::Kind kind;
        int width;
    } fields[] = {
        {"编号", GridColumn::Text, 80},         {"串码", GridColumn::Text, 100},
        {"型号", GridColumn::Text, 70},         {"配件", GridColumn::Text, 70},
        {"颜色", GridColumn::Text, 40},         {"价格", GridColumn::Number, 60},
        {"顾客名称", GridColumn::Text, 60},     {"电话", GridColumn::Text, 100},
        {"故障现象", GridColumn::Text, 70},     {"处理意见", GridColumn::Text, 70},
        {"客户要求", GridColumn::Text, 80},     {"客户发货日期", GridColumn::Date, 80},
        {"接机日期", GridColumn::Date, 80},     {"接机经手人", GridColumn::Text, 70},
        {"接机备注", GridColumn::Text, 80},     {"已检测", GridColumn::YesNo, 80},
        {"维修价格", GridColumn::Number, 60},   {"检测日期", GridColumn::Date, 80},
        {"检测经手人", GridColumn::Text, 70},   {"检测备注", GridColumn::Text, 70},
        {"已维修", GridColumn::YesNo, 50},      {"退货", GridColumn::YesNo, 50},
        {"维修工程师", GridColumn::Text, 80},   {"维修日期", GridColumn::Date, 80},
        {"维修经手人", GridColumn::Text, 70},   {"维修备注", GridColumn::Text, 80},
        {"已换机", GridColumn::YesNo, 45},      {"新串码", GridColumn::Text, 100},
        {"新型号", GridColumn::Text, 60},       {"新颜色", GridColumn::Text, 50},
        {"新配件", GridColumn::Text, 65},       {"新价格", GridColumn::Number, 60},
        {"已返回", GridColumn::YesNo, 50},      {"返回日期", GridColumn::Date, 80},
        {"快递单号", GridColumn::Text, 80},     {"返回经手人", GridColumn::Text, 70},
        {"返回备注", GridColumn::Text, 80},
    };
    QList<GridColumn> columns;
    for (const auto &field : fields) {
        // The field names are UTF-8 literals, so they are converted with fromUtf8. Every column is
        // centred.
        columns << GridColumn(QString::fromUtf8(field.field), field.kind)
                       .sized(field.width)
                       .aligned(Qt::AlignCenter);
    }
    // Each footer call returns a column that is assigned back by index: 1 is 串码, 2 is 型号, 15 is
    // 已检测 and 16 is 维修价格. Reordering the table moves the footers too.
    columns[1] = columns[1].footerLabel(QStringLiteral("合计数量"));
    columns[2] = columns[2].footerCount();
    columns[15] = columns[15].footerLabel(QStringLiteral("合计维修价格"));
    columns[16] = columns[16].footerSum();
    return columns;
}

// An argument that is not a number becomes 0 through toInt, so "abc" asks for 0 records.
int recordsWanted(int argc, char *argv[])
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
}

} // namespace BenchDb
