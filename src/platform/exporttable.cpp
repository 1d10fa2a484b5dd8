/*
 * Measures an export table and writes it to a file in one of five formats. columnCount and
 * columnWidths size the output from the title, data and footer rows together. writeExportFile
 * builds text, CSV, HTML or RTF bytes in memory, or lets the XLS writer write straight into the
 * device. All formats go through one QSaveFile, which replaces the target only on commit.
 */
#include "exporttable.h"

#include "textexport.h"
#include "xlswriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

QVariantList ExportTable::titleRow() const
{
    QVariantList cells;
    cells.reserve(titles.size());
    for (const QString &title : titles)
        cells.append(title);
    return cells;
}

int ExportTable::columnCount() const
{
    // Rows can be ragged: a data or footer row longer than the titles widens the table, so the
    // count takes the widest of all three.
    qsizetype count = std::max(titles.size(), footer.size());
    for (const QVariantList &row : rows)
        count = std::max(count, row.size());
    return int(count);
}

namespace {

int displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

void widen(QList<int> &widths, const QVariantList &cells)
{
    // widths must hold at least cells.size() entries; columnWidths ensures this by sizing to
    // columnCount() first.
    for (int column = 0; column < cells.size(); ++column)
        widths[column] = std::max(widths[column], displayWidth(ExportCell::text(cells[column])));
}

} // namespace

QList<int> ExportTable::columnWidths() const
{
    QList<int> widths(columnCount(), 0);
    widen(widths, titleRow());
    for (const QVariantList &row : rows)
        widen(widths, row);
    widen(widths, footer);
    return widths;
}

namespace ExportCell {

bool isNumber(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and the infinities have a numeric type but are not counted as numbers.
        return std::isfinite(cell.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString text(const QVariant &cell)
{
    // Fifteen significant digits in 'g' form drop trailing zeros, so 0.1+0.2 prints as "0.3", not
    // "0.30000000000000004".
    if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Float)
        return QString::number(cell.toDouble(), 'g', 15);
    return cell.toString();
}

} // namespace ExportCell

namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

bool writeContents(const ExportTable &table, ExportFormat format, const QString &path,
                   QIODevice *file, QString *reason)
{
    QByteArray bytes;
    switch (format) {
    case ExportFormat::Text:
        bytes = TextExport::text(table);
        break;
    case ExportFormat::Csv:
        bytes = TextExport::csv(table);
        break;
    case ExportFormat::Html:
        // HTML is given the file name without its last suffix, e.g. "报表" for "报表.html".
        bytes = TextExport::html(table, QFileInfo(path).completeBaseName());
        break;
    case ExportFormat::Rtf:
        bytes = TextExport::rtf(table);
        break;
    case ExportFormat::Xls:
        // XLS writes into the device itself and sets reason on failure; the other formats are
        // written below in a single call.
        return XlsWriter::write(table, file, reason);
    }
    // A short write counts as failure, and the device's error string becomes the reason.
    if (file->write(bytes) == bytes.size())
        return true;
    *reason = file->errorString();
    return false;
}

} // namespace

bool writeExportFile(const ExportTable &table, ExportFormat format, const QString &path,
                     QString *error)
{
    // QSaveFile writes beside the target and renames on commit; on any failure it removes
    // its temporary file and leaves an existing target untouched.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (writeContents(table, format, path, &file, &reason) && file.commit())
        return true;
    // A failed commit leaves reason empty, so the save file's own error fills it in here.
    if (reason.isEmpty())
        reason = file.errorString();
    // error may be null when the caller only needs the result.
    if (error)
        *error = failure(path, reason);
    return false;
}
