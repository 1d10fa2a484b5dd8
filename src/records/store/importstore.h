#pragma once
// Booking phones in from an Excel 97-2003 worksheet: every data row that names a model
// becomes one row of `流水记录`, as if entered at intake. One import is one transaction:
// all its rows are stored, or none.

#include "base/imei.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ImportStore {

// Asked once, before anything is written, with every row whose serial has a wrong IMEI check
// digit (each placed as "工作表第N行："); true goes on with the import.
using ConfirmSerials = std::function<bool(const QList<Imei::WrongSerial> &)>;

// The headings the worksheet's first row must hold, in any order; other columns are ignored.
QStringList headings();

// Imports the worksheet `sheet` (any case) of the workbook at `path`. All rows share one new
// batch number and get consecutive record numbers in sheet order; `operatorNumber` is
// stamped as the intake operator. Without `confirmSerials` wrong serials go in unasked.
// Returns the number of rows stored, or nothing when the wrong serials were not confirmed.
// A workbook that cannot be read or a row that cannot be taken is a Refusal, a database
// failure an SqlError; either way nothing is stored.
std::optional<int> importRecords(const QString &path, const QString &sheet, const QString &operatorNumber,
                     const ConfirmSerials &confirmSerials = {});

} // namespace ImportStore
