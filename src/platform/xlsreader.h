#pragma once
// One worksheet of an Excel 97-2003 workbook (.xls), read with FreeXL: the first row
// gives the column names, every further row is one data row.
//
// A cell arrives as a QVariant: a text (QString; numbers as their shortest decimal text,
// whole numbers without ".0"), a date (QDate), a date and time (QDateTime), a time of day
// (QTime), or an invalid QVariant for an empty cell.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class XlsReader {
public:
    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    // Opens the workbook at `path` and selects the worksheet called `sheet`, whatever the
    // case of its letters. On failure returns false with a text for the operator in `error`.
    bool open(const QString &path, const QString &sheet, QString *error);

    // The heading row, one text per column (an empty text for an empty heading cell).
    QStringList headings() const { return m_headings; }
    // Data rows, the heading row not counted.
    int rowCount() const { return m_rowCount; }
    // Data row `index` (0: the sheet's second row), one value per heading.
    QVariantList row(int index) const;

private:
    void close();
    QVariant cell(unsigned row, unsigned short column) const;

    const void *m_handle = nullptr;
    QStringList m_headings;
    int m_rowCount = 0;
};
