#pragma once
// A grid's contents as written to a file: the title row, the data rows and an optional
// footer row. A cell is a text (QString), a number (double) or a date (QDate); every
// writer puts text as text, a number as a number and a date as a date where its format
// can tell them apart, and a date as the program shows it where it cannot.
//
// An export reads its rows once, forwards, from an ExportSource and writes each row as
// it comes, so a list of a million records never sits in memory as a whole: a data grid
// streams them from its statement. ExportTable holds a small table in memory and is a
// source of its own.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class ExportWriter;
class QFileDevice;

// The rows of an export, read once from first to last.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual QStringList titles() const = 0;
    // The next data row; false after the last one.
    virtual bool next(QVariantList &cells) = 0;
    // The footer row, asked for after the last data row; empty: no footer row.
    virtual QVariantList footer() const = 0;
    // How many data rows there are, for a progress display; -1 when not known.
    virtual qint64 rowCountHint() const { return -1; }
};

struct ExportTable {
    QStringList titles;
    QList<QVariantList> rows;
    QVariantList footer;  // empty: no footer row

    // The titles as a row of cells.
    QVariantList titleRow() const;
    // The widest of the title, data and footer rows.
    int columnCount() const;
    // The longest text of each column over all rows, in half-width characters (a CJK
    // character counts two): a measure for column widths on paper and in a sheet.
    QList<int> columnWidths() const;
};

// An ExportTable read as a source.
class ExportTableSource : public ExportSource {
public:
    explicit ExportTableSource(const ExportTable &table) : m_table(table) {}
    QStringList titles() const override { return m_table.titles; }
    bool next(QVariantList &cells) override;
    QVariantList footer() const override { return m_table.footer; }
    qint64 rowCountHint() const override { return m_table.rows.size(); }

private:
    const ExportTable &m_table;
    qsizetype m_next = 0;
};

enum class ExportFormat { Text, Csv, Html, Rtf, Xls };

// Told now and then how many data rows are written; returning false cancels the export.
using ExportProgress = std::function<bool(qint64 rowsWritten)>;

// Writes every row of `source` to `path` through a temporary file beside it that is
// renamed into place, so a failure or a cancelled export leaves no file behind. On failure
// returns false with a readable `error`; when `progress` cancels, returns false with
// `*cancelled` set and no error.
bool writeExportFile(ExportSource &source, ExportFormat format, const QString &path,
                     QString *error, const ExportProgress &progress = {},
                     bool *cancelled = nullptr);
bool writeExportFile(const ExportTable &table, ExportFormat format, const QString &path,
                     QString *error);
// The same with a writer of the caller's making, for a file laid out beyond a plain list.
using ExportWriterFactory = std::function<std::unique_ptr<ExportWriter>(QFileDevice *file)>;
bool writeExportFile(const ExportTable &table, const ExportWriterFactory &makeWriter,
                     const QString &path, QString *error);

namespace ExportCell {

// A number that a spreadsheet can hold as a number (finite, of a numeric type).
bool isNumber(const QVariant &cell);
// The cell as the grid shows it; numbers with up to 15 significant digits, no trailing
// zeros; dates in the program's format.
QString text(const QVariant &cell);
// A text's width in half-width characters: a CJK character counts two.
int displayWidth(const QString &text);

} // namespace ExportCell
