// libFuzzer harness for the worksheet reader: every input is written to a file (the reader
// opens a path) and read as a workbook, heading row and all data rows.

#include "formats/xlsreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.xls"));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    XlsReader reader;
    QString error;
    if (!reader.open(path, QStringLiteral("sheet1"), &error))
        return 0;
    for (int row = 0; row < reader.rowCount(); ++row)
        reader.row(row);
    return 0;
}
