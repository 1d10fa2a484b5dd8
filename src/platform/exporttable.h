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

    // The titles as a row of cells.
    QVariantList titleRow() const;
    // The widest of the title, data and footer rows.
    int columnCount() const;
    // The longest text of each column over all rows, in half-width characters (a CJK
    // character counts two): a measure for column widths on paper and in a sheet.
    QList<int> columnWidths() const;
};

enum class ExportFormat { Text, Csv, Html, Rtf, Xls };

// Writes `table` to `path` through a temporary file beside it that is renamed into place,
// so a failure leaves no file behind. On failure returns false with a readable `error`.
bool writeExportFile(const ExportTable &table, ExportFormat format, const QString &path,
                     QString *error);

namespace ExportCell {

// A number that a spreadsheet can hold as a number (finite, of a numeric type).
bool isNumber(const QVariant &cell);
// The cell as the grid shows it; numbers with up to 15 significant digits, no trailing zeros.
QString text(const QVariant &cell);

} // namespace ExportCell
