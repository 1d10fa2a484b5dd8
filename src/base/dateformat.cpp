/*
 * Builds the program's date pattern once from the default locale's short format, then formats
 * dates and stored ISO texts with it.
 */
#include "dateformat.h"

#include <QLocale>
#include <QRegularExpression>

namespace DateFormat {

QString pattern()
{
    static const QString format = [] {
        QString f = QLocale().dateFormat(QLocale::ShortFormat);
        // Any run of y becomes four: a short format "yy/M/d" turns into "yyyy/M/d".
        if (!f.contains(QLatin1String("yyyy")))
            f.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
        return f;
    }();
    return format;
}

QString text(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, pattern()) : QString();
}

QString storedText(const QString &stored)
{
    // Only the first 10 characters are parsed, so a stored value with a time after the date still
    // shows as a date.
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? text(date) : stored;
}

} // namespace DateFormat
