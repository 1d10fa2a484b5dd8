#pragma once
// What a number in a worksheet cell stands for, judged by its number format: a plain
// number, a date, a date with a time, or a time of day; and the value it then has.

#include <QString>
#include <QVariant>

namespace XlsNumberFormat {

enum class Kind { Number, Date, DateTime, Time };

// Excel's built-in formats by index, the Chinese date and time formats included.
Kind ofBuiltIn(quint16 index);
// A format code such as "yyyy-mm-dd" or "h:mm AM/PM".
Kind ofCode(const QString &code);

// The serial day number `serial` (days since the workbook's epoch, 1900 or 1904, the time
// of day as its fraction) as a QDate, QDateTime or QTime; an invalid QVariant when it lies
// outside the years 1900 to 9999.
QVariant value(double serial, Kind kind, bool from1904);

} // namespace XlsNumberFormat
