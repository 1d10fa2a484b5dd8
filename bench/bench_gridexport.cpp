// Times the export of the history list (37 columns) from the database in one format,
// rows streamed from the grid's statement into the file. One format per run, so that the
// peak memory is that format's. Run by hand:
//     bench_makedb /tmp/bench.db
//     for f in txt csv htm rtf xls; do bench_gridexport /tmp/bench.db $f; done
//     bench_gridexport DATABASE FORMAT [ROWS]   (default: every record)
// Goals: 1,000,000 rows in every format under 300 MB; xls at most twice the csv's time.

#include "benchdb.h"
#include "benchreport.h"
#include "grid/datagrid.h"
#include "formats/exporttable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>
#include <sys/resource.h>

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchReport::offscreenUnlessSet();
    QApplication app(argc, argv);
    if (argc < 3)
        qFatal("usage: bench_gridexport DATABASE txt|csv|htm|rtf|xls [ROWS]");
    BenchDb::openExisting(QString::fromLocal8Bit(argv[1]));
    const QString extension = QString::fromLocal8Bit(argv[2]);
    const QStringList extensions{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("htm"),
                                 QStringLiteral("rtf"), QStringLiteral("xls")};
    if (!extensions.contains(extension))
        qFatal("unknown format %s", argv[2]);
    const ExportFormat format = ExportFormat(extensions.indexOf(extension));
    DataGrid grid;
    grid.setColumns(BenchDb::historyColumns());
    if (argc > 3)
        grid.setQuery(QStringLiteral("select * from 流水记录 limit ?"), {QString::fromLocal8Bit(argv[3]).toInt()});
    else
        grid.setQuery(QStringLiteral("select * from 流水记录"));
    QTextStream out(stdout);
    out << "rows: " << grid.rowCount() << ", peak before " << peakMegabytes() << " MB\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.") + extension);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const std::unique_ptr<ExportSource> rows = grid.exportSource();
    QString error;
    if (!writeExportFile(*rows, format, path, &error))
        qFatal("%s: %s", argv[2], qPrintable(error));
    out << extension << ": " << timer.elapsed() << " ms (processor "
        << qRound((cpuSeconds() - cpuStart) * 1000) << " ms), " << QFileInfo(path).size() / (1024 * 1024)
        << " MB file, peak " << peakMegabytes() << " MB\n";
    return 0;
}
