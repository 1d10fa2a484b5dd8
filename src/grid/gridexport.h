#pragma once
// Saving a data grid as a file (SaveGridToFile). A window owns one exporter for as long as
// it lives: the save dialog remembers the file type chosen last, and a new window starts
// again with "XLS".
//
//     GridExporter m_export;
//     m_export.save(this, *grid, QStringLiteral("详细记录"));

#include <QString>

class DataGrid;
class QWidget;

class GridExporter {
public:
    // Asks for a file name and type (proposing `defaultName` every time), adds the type's
    // extension unless the part of the name after its last dot already is it, writes every row
    // of the grid with titles and footer, and reports success. An export that runs longer
    // than half a second shows its progress with a cancel button. Cancelling the dialog or
    // the export does nothing more; a failure shows its error; either leaves no file.
    enum class Outcome { Written, Cancelled, Failed };
    Outcome save(QWidget *parent, const DataGrid &grid, const QString &defaultName);

    // The file type the dialog preselects, 0-based ("XLS" is 4).
    int typeIndex() const { return m_typeIndex; }

    // The name a chosen path is written to for the file type at `typeIndex`.
    static QString withExtension(const QString &path, int typeIndex);

private:
    int m_typeIndex = 4;
};
