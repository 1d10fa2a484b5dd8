#pragma once
// The one date format every window shows: the system's short date format, with a
// four-digit year.

#include <QDate>
#include <QString>

namespace DateFormat {

QString pattern();
QString text(const QDate &date);
// A stored yyyy-MM-dd value shown in the program's format; other texts unchanged.
QString storedText(const QString &stored);

} // namespace DateFormat
