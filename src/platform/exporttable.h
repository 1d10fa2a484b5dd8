#pragma once
// A grid's contents as written to a file: the title row, the data rows and an optional
// footer row. A cell is either a text (QString) or a number (double); every writer puts
// text as text and a number as a number where its format can tell them apart.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ExportTable {
    QStringList titles;
    QList<QVariantList> rows;
    QVariantList footer;  // empty: no footer row
};

enum class ExportFormat { Text, Csv, Html, Rtf, Xls };

// Writes `table` to `path` through a temporary file beside it that is renamed into place,
// so a failure leaves no file behind. On failure returns false with a readable `error`.
bool writeExportFile(const ExportTable &table, ExportFormat format, const QString &path,
                     QString *error);
