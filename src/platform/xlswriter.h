#pragma once
// An export as an Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file.
// A sheet holds at most 65536 rows; a longer table continues on further sheets
// ("Sheet2", ...), each starting with the title row, the footer row after the last data row.

#include "exporttable.h"

#include <QString>

class QIODevice;

namespace XlsWriter {

// Writes the workbook file to `device`. False with a reason when the table cannot be
// written (more than 256 columns) or writing fails.
bool write(const ExportTable &table, QIODevice *device, QString *error);

} // namespace XlsWriter
