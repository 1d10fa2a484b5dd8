#pragma once
// What a number in a worksheet cell stands for, judged by its number format: a plain
// number, a date, a date with a time, or a time of day; and the value it then has. For
// writing, the other way round: a date's serial day number and a format code that shows
// it as a Qt date pattern does.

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

// The serial day number of `date` in the 1900 epoch; -1 for a date Excel cannot hold as
// one (before 1 March 1900, where Excel's count is off by its 29 February 1900, or after
// 9999).
double serial(const QDate &date);
// The format code that shows a date as the Qt date pattern `pattern` does: "yyyy/M/d"
// gives yyyy"/"m"/"d". Texts between the fields are quoted, so that no spreadsheet takes
// "/" for its own date separator.
QString dateCode(const QString &pattern);

} // namespace XlsNumberFormat
