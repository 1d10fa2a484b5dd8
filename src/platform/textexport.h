#pragma once
// The text formats of an export (plain text, CSV, HTML, RTF) as the bytes of the file:
// GB18030, lines ended by carriage return and line feed.

#include "exporttable.h"

#include <QByteArray>

namespace TextExport {

// One line per row, cells separated by a tab; a tab or line break inside a cell becomes
// a space, since it would split the cell.
QByteArray text(const ExportTable &table);
// Every cell in double quotes (inner quotes doubled), separated by ";".
QByteArray csv(const ExportTable &table);
// A complete page with the rows as a table; `title` names the page.
QByteArray html(const ExportTable &table, const QString &title);
// A document with the rows as a table; text beyond ASCII as RTF unicode escapes.
QByteArray rtf(const ExportTable &table);

} // namespace TextExport
