// Times the import of a 50,000-row workbook into a database that already holds 1,000,000
// service records. Run by hand: bench_import [rows in database | DATABASE] [rows in workbook] [workbook]
// (DATABASE made by bench_makedb is copied and the copy written to; with a workbook of your
// own, sheet "sheet1", it is imported instead of a written one).

#include "benchdb.h"
#include "benchreport.h"
#include "core/dm1frm.h"
#include "formats/exporttable.h"
#include "sql/sql.h"
#include "formats/xlsreader.h"
#include "records/store/importstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

ExportTable workbookTable(int rows)
{
    ExportTable table;
    table.titles = ImportStore::headings();
    for (int i = 0; i < rows; ++i) {
        table.rows << QVariantList{QStringLiteral("型号%1").arg(i % 80), QStringLiteral("87%1").arg(i, 13, 10, QLatin1Char('0')),
                                   QStringLiteral("白色"), QStringLiteral("电池+充电器"), double(i % 300),
                                   QStringLiteral("屏幕碎裂"), QStringLiteral("更换屏幕"), QStringLiteral("尽快"),
                                   QStringLiteral("第%1台").arg(i), QStringLiteral("批量客户%1").arg(i % 40),
                                   QStringLiteral("0755-8888%1").arg(i % 40, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("2024-05-06"), QString()};
    }
    return table;
}

double seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int workbookRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50000;

    QTemporaryDir dir;
    out << BenchDb::openCopyOrFilled(dir.path(), argc, argv) << "\n";
    const qint64 databaseRows = Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toLongLong();
    QElapsedTimer timer;

    const QString workbook = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("import.xls"));
    QString error;
    if (argc <= 3) {
        timer.restart();
        if (!writeExportFile(workbookTable(workbookRows), ExportFormat::Xls, workbook, &error))
            qFatal("cannot write the workbook: %s", qPrintable(error));
        out << "wrote a " << workbookRows << "-row workbook in " << seconds(timer) << " s\n";
    }

    timer.restart();
    XlsReader reader;
    if (!reader.open(workbook, QStringLiteral("sheet1"), &error))
        qFatal("%s", qPrintable(error));
    for (int row = 0; row < reader.rowCount(); ++row)
        reader.row(row);
    out << "read the workbook's " << reader.rowCount() << " rows alone in " << seconds(timer) << " s\n";

    // A failing import throws its Failure out of main, with its text.
    std::optional<ImportStore::Booked> imported;
    const BenchReport::Cost cost = BenchReport::timed(
        [&] { imported = ImportStore::importRecords(workbook, QStringLiteral("sheet1"), QStringLiteral("0001")); });
    out.flush();
    BenchReport::report(QStringLiteral("imported %1 rows into %2 records").arg(imported ? imported->count : 0).arg(databaseRows), cost);
    out << "records now: " << Sql::scalar(QStringLiteral("select count(*) from 流水记录")).toLongLong() << "\n";
    DataModule::close();
    return 0;
}
