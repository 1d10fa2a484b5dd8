#pragma once
// The formats of an export, each written row by row to a device as the rows come. The
// text formats (plain text, CSV, HTML, RTF) are GB18030 with lines ended by carriage
// return and line feed.

#include "exporttable.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

class QIODevice;

// One export format being written.
class ExportWriter {
public:
    enum class RowKind { Title, Data, Footer };

    virtual ~ExportWriter() = default;
    // Before the first row: the number of columns and the widest text of each column
    // known so far, in half-width characters.
    virtual void begin(int columns, const QList<int> &widths) = 0;
    virtual void row(const QVariantList &cells, RowKind kind) = 0;
    // After the last row.
    virtual void finish() = 0;
    // Empty while every write has succeeded; otherwise why the writing failed.
    virtual QString failure() const = 0;
};

namespace TextExport {

// Plain text: one line per row, cells separated by a tab; a tab or line break inside a
// cell becomes a space, since it would split the cell.
// CSV: every cell in double quotes (inner quotes doubled), separated by ";".
// HTML: a page with the rows as a table, each cell on one line; `title` names the page.
// RTF: a document with the rows as a table that fits the page; text beyond ASCII as
// unicode escapes.
std::unique_ptr<ExportWriter> writer(ExportFormat format, QIODevice *device,
                                     const QString &title);

} // namespace TextExport
