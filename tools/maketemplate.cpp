// Writes the sample workbook that the import dialog refers clerks to: one worksheet whose
// first row holds the headings the import reads.

#include "formats/exporttable.h"
#include "records/store/importstore.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brenvik-maketemplate FILE.xls\n");
        return 2;
    }
    ExportTable table;
    table.titles = ImportStore::headings();
    QString error;
    if (!writeExportFile(table, ExportFormat::Xls, QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "brenvik-maketemplate: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
