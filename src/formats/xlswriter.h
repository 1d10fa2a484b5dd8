#pragma once
// An export as an Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file.
// A sheet holds at most 65536 rows; a longer list continues on further sheets
// ("Sheet2", ...), each starting with the title row, the footer row after the last data
// row. Dates are date cells (a serial day number shown in the program's date format), so
// that a spreadsheet sorts and filters them as dates.
//
// Every sheet prints landscape with its title row on every page. A list of up to twelve
// columns is scaled to one page wide; a wider one keeps its normal size and breaks onto
// further pages between columns, a page's columns printed top to bottom before the next.
//
// The rows go to a temporary file as they come; the workbook is put together from it at
// the end, so memory stays small however long the list is.

#include "textexport.h"

#include <QList>

#include <memory>

class QFileDevice;

namespace XlsWriter {

// Rows and columns of a sheet, counted from 0, the last ones included.
struct CellRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

// A sheet that is a form rather than a list, such as a packing list: texts that stand
// over several columns, ruled cells and a paragraph that wraps. Rows count from the
// title row (0).
struct Form {
    QList<int> columnWidths;   // in half-width characters; they replace the measured ones
    QList<CellRange> merged;   // each shown as one cell, its text centred
    QList<CellRange> boxed;    // every cell ruled on all four sides
    int wrappedRow = -1;       // a row whose text wraps, from the top left of its cell
    int wrappedLines = 1;      // that row's height in lines
};

// Most columns a sheet prints scaled to one page wide.
constexpr int mostColumnsFitted = 12;

// A writer to `file` (open for writing). Its failure tells why a table cannot be
// written (more than 256 columns) or why writing failed.
std::unique_ptr<ExportWriter> writer(QFileDevice *file, const Form &form = {});

} // namespace XlsWriter
