// Times the intake window's save of 1,000 rows and its drop-down lists on a database of
// 1,000,000 service records. Run by hand:
//     bench_intake [records]   (default 1,000,000)
//     bench_intake DATABASE    (made by bench_makedb; a copy of it is written to)
// Goal: a save of 1,000 rows in under one second.

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "records/store/intakestore.h"
#include "records/store/recordvalues.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using BenchReport::report;
using BenchReport::timed;

namespace {

QList<IntakeStore::Row> thousandRows()
{
    QList<IntakeStore::Row> rows;
    for (int i = 1; i <= 1000; ++i) {
        IntakeStore::Row row;
        row.row = i;
        row.model = QStringLiteral("型号%1").arg(i % 80);
        row.serial = QStringLiteral("99%1").arg(i, 13, 10, QLatin1Char('0'));
        row.colour = QStringLiteral("黑色");
        row.accessories = QStringLiteral("电池");
        row.price = i % 3 ? QString::number(i % 200) : QString();
        row.fault = QStringLiteral("不开机");
        row.request = QStringLiteral("尽快");
        rows << row;
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QTextStream(stdout) << BenchDb::openCopyOrFilled(dir.path(), argc, argv) << "\n";

    const IntakeStore::Header header{QStringLiteral("华强店"), QStringLiteral("13800000000"), QDate::currentDate(),
                                     QDate::currentDate(), QStringLiteral("0001")};
    const QList<IntakeStore::Row> rows = thousandRows();
    for (int run = 1; run <= 3; ++run)
        report(QStringLiteral("save of 1,000 rows, run %1").arg(run), timed([&] { IntakeStore::save(header, rows); }));
    for (const char *column : {"顾客名称", "电话", "型号", "颜色", "配件", "故障现象", "处理意见", "客户要求", "接机备注",
                               "维修工程师", "维修备注"}) {
        int count = 0;
        const BenchReport::Cost cost = timed([&] { count = RecordValues::distinct(QString::fromUtf8(column)).size(); });
        report(QStringLiteral("drop-down list of %1").arg(QString::fromUtf8(column)), cost, QStringLiteral(" (%1 values)").arg(count));
    }
    report(QStringLiteral("latest phone of a customer"), timed([] { IntakeStore::latestPhone(QStringLiteral("客户7")); }));
    DataModule::close();
    return 0;
}
