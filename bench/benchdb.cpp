#include "benchdb.h"

#include "app/dm1frm.h"
#include "app/schema.h"
#include "platform/sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>

namespace BenchDb {

void create(const QString &path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchcreate"));
        db.setDatabaseName(path);
        QString error;
        if (!db.open() || !Schema::create(db, &error))
            qFatal("cannot create the database: %s", qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchcreate"));
}

void fillServiceRecords(int rows)
{
    Sql::Transaction transaction;
    Sql::exec(QStringLiteral(
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?)"
                  " insert into 流水记录(编号, 编号1, 顾客名称, 电话, 型号, 串码, 颜色, 配件, 价格,"
                  " 故障现象, 处理意见, 客户要求, 客户发货日期, 接机日期, 接机经手人, 已检测, 检测日期,"
                  " 维修工程师, 维修价格, 已维修, 维修日期, 已返回, 返回日期)"
                  " select printf('%010d', i), printf('%010d', (i + 9) / 10), '客户' || (i % 500),"
                  " '1380000' || (i % 500), '型号' || (i % 80), '86' || printf('%013d', i),"
                  " '色' || (i % 7), '配件' || (i % 9), 50, '故障' || (i % 30), '意见' || (i % 12),"
                  " '要求' || (i % 10), date('2015-01-01', '+' || (i % 3000) || ' days'),"
                  " date('2015-01-02', '+' || (i % 3000) || ' days'), '0001',"
                  " i % 10 <> 0, case when i % 10 <> 0 then date('2015-01-03', '+' || (i % 3000) || ' days') end,"
                  " case when i % 10 <> 0 then '工程师' || (i % 6) end, (i % 10 > 1) * 80,"
                  " i % 10 > 1, case when i % 10 > 1 then date('2015-01-04', '+' || (i % 3000) || ' days') end,"
                  " i % 10 > 1 and i % 5 = 2, case when i % 10 > 1 and i % 5 = 2 then date('2015-01-05', '+' || (i % 3000) || ' days') end"
                  " from n"),
              {rows});
    transaction.commit();
}

double openFilled(const QString &dir, int records)
{
    const QString path = QDir(dir).filePath(QStringLiteral("database.db"));
    create(path);
    if (!DataModule::open(path))
        qFatal("cannot open the database");
    QElapsedTimer timer;
    timer.start();
    fillServiceRecords(records);
    return timer.nsecsElapsed() / 1e6;
}

int recordsWanted(int argc, char *argv[])
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
}

} // namespace BenchDb
