#pragma once
// An export as an Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file.
// A sheet holds at most 65536 rows; a longer list continues on further sheets
// ("Sheet2", ...), each starting with the title row, the footer row after the last data
// row. Every sheet prints landscape, one page wide, with its title row on every page.
//
// The rows go to a temporary file as they come; the workbook is put together from it at
// the end, so memory stays small however long the list is.

#include "textexport.h"

#include <memory>

class QFileDevice;

namespace XlsWriter {

// A writer to `file` (open for writing). Its failure tells why a table cannot be
// written (more than 256 columns) or why writing failed.
std::unique_ptr<ExportWriter> writer(QFileDevice *file);

} // namespace XlsWriter
