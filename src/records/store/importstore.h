#pragma once
// Booking phones in from an Excel 97-2003 worksheet: every data row that names a model
// becomes one row of `流水记录`, as if entered at intake. The whole worksheet is read and
// checked first, without touching the database, so that every question is asked before
// anything is written; then one transaction stores all its rows, or none.

#include "base/imei.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace ImportStore {

// Told now and then that `done` of `total` rows are through; false stops the import, and
// nothing is stored.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Asked with every row whose serial has a wrong IMEI check digit (each placed as
// "工作表第N行："); true goes on with the import.
using ConfirmSerials = std::function<bool(const QList<Imei::WrongSerial> &)>;

// What an import booked in: how many phones, and the record numbers of the first and the
// last of them (empty when none).
struct Booked {
    int count = 0;
    QString first;
    QString last;
};

// The headings the worksheet's first row must hold, in any order; other columns are ignored.
QStringList headings();

// A worksheet read and checked whole: the rows that name a model, with their values as they
// will be stored.
class Workbook {
public:
    // Reads the worksheet `sheet` (any case) of the workbook at `path` and checks every row
    // it would import: headings, prices, dates. A workbook that cannot be read, or a row that
    // cannot be taken, is a Refusal naming it. Empty when `progress` stopped the reading.
    static std::optional<Workbook> read(const QString &path, const QString &sheet, const Progress &progress = {});

    // The phones to be booked in.
    int rowCount() const { return int(m_rows.size()); }
    // The rows whose serial has a wrong check digit, numbered as in the sheet.
    QList<Imei::WrongSerial> wrongSerials() const;

    // Stores the rows in one transaction: one new batch number, consecutive record numbers in
    // sheet order, `operatorNumber` as the intake operator. A failing row is a Failure naming
    // its sheet row. Empty when `progress` stopped the writing. Either way nothing is stored.
    std::optional<Booked> store(const QString &operatorNumber, const Progress &progress = {}) const;

private:
    struct Row {
        int sheetRow;         // as numbered in the sheet, the heading row being 1
        QVariantList values;  // from 型号 to 客户发货日期, as the insert takes them
    };
    // Inserts every row; false when `progress` stopped it.
    bool insertRows(const QString &operatorNumber, const Progress &progress, Booked &booked) const;

    QList<Row> m_rows;
};

// Reads, asks `confirmSerials` about wrong serials (without it they go in unasked) and
// stores. Empty when the wrong serials were not confirmed.
std::optional<Booked> importRecords(const QString &path, const QString &sheet, const QString &operatorNumber,
                                    const ConfirmSerials &confirmSerials = {});

} // namespace ImportStore
