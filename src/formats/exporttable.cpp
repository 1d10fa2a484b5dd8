#include "exporttable.h"

#include "textexport.h"
#include "xlswriter.h"

#include "base/dateformat.h"

#include <QDate>
#include <QDir>
#include <QHash>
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
    qsizetype count = std::max(titles.size(), footer.size());
    for (const QVariantList &row : rows)
        count = std::max(count, row.size());
    return int(count);
}

namespace {

void widen(QList<int> &widths, const QVariantList &cells)
{
    for (int column = 0; column < cells.size() && column < widths.size(); ++column)
        widths[column] = std::max(widths[column], ExportCell::displayWidth(ExportCell::text(cells[column])));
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

namespace {

// Formatting a date through the locale is slow, and a list holds few distinct dates:
// each is formatted once.
QString dateText(const QDate &date)
{
    thread_local QHash<qint64, QString> known;
    const auto found = known.constFind(date.toJulianDay());
    if (found != known.cend())
        return *found;
    if (known.size() >= 4096)
        known.clear();
    return *known.insert(date.toJulianDay(), DateFormat::text(date));
}

} // namespace

namespace ExportCell {

bool isNumber(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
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
    if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Float)
        return QString::number(cell.toDouble(), 'g', 15);
    if (cell.typeId() == QMetaType::QDate)
        return dateText(cell.toDate());
    return cell.toString();
}

int displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate())
            width += c.unicode() >= 0x1100 ? 2 : 1;
    }
    return width;
}

} // namespace ExportCell

bool ExportTableSource::next(QVariantList &cells)
{
    if (m_next >= m_table.rows.size())
        return false;
    cells = m_table.rows.at(m_next++);
    return true;
}

namespace {

// Column widths are measured on the title row and this many data rows: enough to see
// what a column holds, few enough to keep in memory.
constexpr int measuredRows = 1000;
// How often the progress is told, in data rows.
constexpr int progressStep = 512;

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Writes the title row, every data row and the footer row; returns why it failed, or an
// empty text. Sets `*cancelled` when the progress asks to stop.
QString writeRows(ExportSource &source, ExportWriter &writer, const ExportProgress &progress,
                  bool *cancelled)
{
    const QStringList titles = source.titles();
    const QVariantList titleRow(titles.cbegin(), titles.cend());
    QList<QVariantList> measured;
    QVariantList cells;
    while (measured.size() < measuredRows && source.next(cells))
        measured.append(cells);
    qsizetype columns = titles.size();
    for (const QVariantList &row : std::as_const(measured))
        columns = std::max(columns, row.size());
    QList<int> widths(columns, 0);
    widen(widths, titleRow);
    for (const QVariantList &row : std::as_const(measured))
        widen(widths, row);

    writer.begin(int(columns), widths);
    if (!writer.failure().isEmpty())
        return writer.failure();
    writer.row(titleRow, ExportWriter::RowKind::Title);
    qint64 written = 0;
    // False when the export is to stop here.
    const auto wrote = [&] {
        if (++written % progressStep != 0)
            return true;
        if (!writer.failure().isEmpty())
            return false;
        if (progress && !progress(written)) {
            *cancelled = true;
            return false;
        }
        return true;
    };
    for (const QVariantList &row : std::as_const(measured)) {
        writer.row(row, ExportWriter::RowKind::Data);
        if (!wrote())
            return writer.failure();
    }
    measured.clear();
    while (source.next(cells)) {
        writer.row(cells, ExportWriter::RowKind::Data);
        if (!wrote())
            return writer.failure();
    }
    if (progress && !progress(written)) {
        *cancelled = true;
        return QString();
    }
    const QVariantList footer = source.footer();
    if (!footer.isEmpty())
        writer.row(footer, ExportWriter::RowKind::Footer);
    writer.finish();
    return writer.failure();
}

} // namespace

namespace {

// Writes every row of `source` with the writer `makeWriter` gives for the file, through a
// temporary file as writeExportFile tells.
bool writeThrough(ExportSource &source, const ExportWriterFactory &makeWriter, const QString &path,
                  QString *error, const ExportProgress &progress, bool *cancelled)
{
    // QSaveFile writes beside the target and renames on commit; on any failure, and on a
    // cancelled export, it removes its temporary file and leaves an existing target
    // untouched.
    QSaveFile file(path);
    QString reason;
    bool stopped = false;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else {
        const std::unique_ptr<ExportWriter> writer = makeWriter(&file);
        reason = writeRows(source, *writer, progress, &stopped);
        if (reason.isEmpty() && !stopped) {
            if (file.commit())
                return true;
            reason = file.errorString();
        }
        file.cancelWriting();
    }
    if (cancelled)
        *cancelled = stopped;
    if (stopped && reason.isEmpty())
        return false;
    if (reason.isEmpty())
        reason = file.errorString();
    if (error)
        *error = failure(path, reason);
    return false;
}

} // namespace

bool writeExportFile(ExportSource &source, ExportFormat format, const QString &path,
                     QString *error, const ExportProgress &progress, bool *cancelled)
{
    const QString title = QFileInfo(path).completeBaseName();
    const ExportWriterFactory makeWriter = [format, title](QFileDevice *file) {
        return format == ExportFormat::Xls ? XlsWriter::writer(file) : TextExport::writer(format, file, title);
    };
    return writeThrough(source, makeWriter, path, error, progress, cancelled);
}

bool writeExportFile(const ExportTable &table, ExportFormat format, const QString &path,
                     QString *error)
{
    ExportTableSource source(table);
    return writeExportFile(source, format, path, error);
}

bool writeExportFile(const ExportTable &table, const ExportWriterFactory &makeWriter,
                     const QString &path, QString *error)
{
    ExportTableSource source(table);
    return writeThrough(source, makeWriter, path, error, {}, nullptr);
}
