// Times the export of a history list in every format. Run by hand:
// bench_exportwriters [rows]   (default 100,000 rows of 25 columns)

#include "formats/exporttable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Builds the whole table in memory before any timing starts. Its first five columns vary by row:
// row 0 gives "0000000001", "客户0", "型号0", "86" followed by thirteen zeros, and 0.5; customers
// repeat every 500 rows, models every 80 and prices every 300.
ExportTable historyTable(int rows)
{
    ExportTable table;
    for (int c = 0; c < 25; ++c)
        table.titles << QStringLiteral("字段%1").arg(c);
    for (int i = 0; i < rows; ++i) {
        QVariantList row{QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')),
                         QStringLiteral("客户%1").arg(i % 500), QStringLiteral("型号%1").arg(i % 80),
                         QStringLiteral("86%1").arg(i, 13, 10, QLatin1Char('0')), double(i % 300) + 0.5};
        // The other 20 columns take a number modulo seven times the current column count: the
        // sixth column uses i % 35. The count is at least 5 here, so the modulus is never zero.
        while (row.size() < 25)
            row << QStringLiteral("屏幕碎裂，更换屏幕 %1").arg(i % (row.size() * 7));
        table.rows << row;
    }
    table.footer = {QStringLiteral("合计数量"), rows};
    return table;
}

// On Linux, getrusage gives ru_maxrss in kilobytes, so dividing by 1024 gives megabytes. It is the
// peak since the process started and never falls.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTextStream out(stdout);
    const ExportTable table = historyTable(rows);
    // The peak after building the table is the baseline. Later figures only show a format's own
    // cost when it exceeds everything measured before it.
    out << rows << " rows, table built, peak " << peakMegabytes() << " MB\n";
    QTemporaryDir dir;
    const struct {
        ExportFormat format;
        const char *extension;
    } formats[] = {{ExportFormat::Text, "txt"}, {ExportFormat::Csv, "csv"}, {ExportFormat::Html, "htm"},
                   {ExportFormat::Rtf, "rtf"}, {ExportFormat::Xls, "xls"}};
    // Each format is written in turn in the same process, into its own file in the temporary
    // folder.
    for (const auto &format : formats) {
        const QString path = dir.filePath(QStringLiteral("export.") + QLatin1String(format.extension));
        QElapsedTimer timer;
        timer.start();
        QString error;
        // The first failing writer stops the run through qFatal, so later formats are not timed.
        if (!writeExportFile(table, format.format, path, &error))
            qFatal("%s: %s", format.extension, qPrintable(error));
        // The time covers the write alone. The file size is integer megabytes, truncated, so a
        // file under 1 MB shows 0.
        out << format.extension << ": " << timer.elapsed() << " ms, "
            << QFileInfo(path).size() / (1024 * 1024) << " MB file, peak " << peakMegabytes()
            << " MB\n";
        out.flush();
    }
    return 0;
}
