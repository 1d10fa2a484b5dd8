#pragma once
// One worksheet of an Excel 97-2003 workbook (.xls): the first row gives the column
// names, every further row is one data row. The compound file is opened with libgsf;
// the BIFF8 records inside are read here.
//
// A cell arrives as a QVariant: a text (QString; numbers as their shortest decimal text,
// whole numbers without ".0"; a formula as its last computed result), a date (QDate), a
// date and time (QDateTime), a time of day (QTime), or an invalid QVariant for an empty
// cell. Numbers are dates or times when their cell's number format says so.
//
// A damaged workbook is refused whole: the records must read as their types say up to the
// end of the sheet, and every shared string a cell names must be in the string table.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class XlsReader {
public:
    // Opens the workbook at `path` and reads the worksheet called `sheet`, whatever the
    // case of its letters. On failure returns false with a text for the operator in `error`,
    // and holds no rows.
    bool open(const QString &path, const QString &sheet, QString *error);

    // The heading row, one text per column up to the last heading (empty for an empty cell).
    QStringList headings() const { return m_headings; }
    // Data rows up to the last one holding a value, the heading row not counted.
    int rowCount() const { return m_rowCount; }
    // Data row `index` (0: the sheet's second row), one value per heading.
    QVariantList row(int index) const;

    // A sheet's cell: its row and column packed into one sortable key, and its value.
    struct Cell {
        quint32 key;
        QVariant value;
    };

private:
    QVariantList cells(quint32 row, int columns) const;

    std::vector<Cell> m_cells;  // sorted by key, one per position
    QStringList m_headings;
    int m_rowCount = 0;
};
