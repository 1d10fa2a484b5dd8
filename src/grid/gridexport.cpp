/*
 * Offers five file kinds in the save dialog and keeps the last chosen kind as the next
 * preselection, adds that kind's extension to the chosen path, then streams the grid's export
 * source into the file under a progress dialog. A write failure is shown with its operating-system
 * explanation, a thrown Failure with its own message, and a cancelled export silently.
 */
#include "gridexport.h"

#include "widgets/generalerror.h"
#include "base/osreason.h"
#include "datagrid.h"
#include "formats/exporttable.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "widgets/taskprogress.h"

#include <QFileInfo>

#include <iterator>

namespace {

struct FileKind {
    const char *name;
    const char *pattern;
    const char *extension;
    ExportFormat format;
};

// The save dialog's filter "文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS".
const FileKind fileKinds[] = {
    {"文本", "*.TXT", "txt", ExportFormat::Text},
    {"CSV", "*.CSV", "csv", ExportFormat::Csv},
    {"HTLM", "*.HTM", "htm", ExportFormat::Html},
    {"RTF", "*.RTF", "rtf", ExportFormat::Rtf},
    {"XLS", "*.XLS", "xls", ExportFormat::Xls},
};
constexpr int kindCount = int(std::size(fileKinds));

// The index is clamped into the table, so -1 gives the first kind (文本) and 7 gives the last (XLS);
// no index can read past the array.
const FileKind &fileKind(int typeIndex) { return fileKinds[qBound(0, typeIndex, kindCount - 1)]; }

} // namespace

QString GridExporter::withExtension(const QString &path, int typeIndex)
{
    // Only a name's own suffix counts: "历史记录-csv" has none, and neither has a name whose
    // only dot is in a folder's name.
    const QString extension = QString::fromLatin1(fileKind(typeIndex).extension);
    // QFileInfo::suffix is the text after the last dot of the file name, compared ignoring case:
    // with typeIndex 1, "报表.CSV" stays as it is, while "报表.txt" becomes "报表.txt.csv".
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}

GridExporter::Outcome GridExporter::save(QWidget *parent, const DataGrid &grid, const QString &defaultName)
{
    Prompt::FileRequest request;
    for (const FileKind &kind : fileKinds)
        request.types << Prompt::FileType{QString::fromUtf8(kind.name), QString::fromLatin1(kind.pattern)};
    request.typeIndex = m_typeIndex;
    request.fileName = defaultName;
    request.confirmOverwrite = true;
    const std::optional<Prompt::FileChoice> choice = Prompt::saveFile(parent, request);
    if (!choice)
        return Outcome::Cancelled;
    // Clamped before it is stored, so both fileKind below and the next dialog's preselection stay
    // inside the list.
    m_typeIndex = qBound(0, choice->typeIndex, kindCount - 1);

    const QString path = withExtension(choice->path, m_typeIndex);
    QString error;
    try {
        // The rows go from the grid's statement straight into the file.
        const std::unique_ptr<ExportSource> rows = grid.exportSource();
        // The row-count hint becomes the progress total; the writer reports rows written through
        // the lambda and receives the progress dialog's answer.
        TaskProgress progress(parent, QStringLiteral("正在导出数据..."), rows->rowCountHint());
        bool cancelled = false;
        if (!writeExportFile(*rows, fileKind(m_typeIndex).format, path, &error,
                             [&](qint64 written) { return progress.update(written); }, &cancelled)) {
            // cancelled separates a stop asked through the progress dialog from a real write
            // failure, so only a failure shows an error.
            if (cancelled)
                return Outcome::Cancelled;
            GeneralError::show(parent, OsReason::explained(error));
            return Outcome::Failed;
        }
    } catch (const Failure &failure) {
        GeneralError::show(parent, failure.message());
        return Outcome::Failed;
    }
    // Reached only when writeExportFile returned true.
    Prompt::message(parent, QStringLiteral("导出数据成功！"), QStringLiteral("提示"),
                    Prompt::Icon::Information);
    return Outcome::Written;
}
