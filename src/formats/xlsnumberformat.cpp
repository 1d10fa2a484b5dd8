/*
 * Classifies a cell's number format as a plain number, date, date with time or time, either from a
 * built-in format index or by scanning the first section of a format code for date and time
 * letters. value() then splits a serial number into whole days and seconds of the day and maps the
 * days onto a calendar date in the 1900 or 1904 epoch. serial() and dateCode() go the other way:
 * they turn a QDate into a 1900-epoch serial and a Qt date pattern into a format code.
 */
#include "xlsnumberformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace XlsNumberFormat {
namespace {

constexpr int secondsPerDay = 24 * 60 * 60;
// Beyond 31 December 9999 in either epoch.
constexpr double serialLimit = 2958466.0;

// Sections in square brackets are colours, conditions and locales, except the elapsed
// time units [h], [mm] and [ss].
QChar elapsedUnit(const QString &section)
{
    // A unit is returned only when every character of the section is that one letter: "mm" gives
    // 'm', "Red" or an empty section gives a null QChar.
    const QString lower = section.toLower();
    for (const QChar unit : {QLatin1Char('h'), QLatin1Char('m'), QLatin1Char('s')}) {
        if (!lower.isEmpty() && lower.count(unit) == lower.size())
            return unit;
    }
    return {};
}

// In the 1900 epoch, days below 60 count from 31 December 1899, so day 1 is 1 January 1900. Later
// days count from 30 December 1899, which absorbs the phantom day: day 61 is 1 March 1900.
QDate dayOf(qint64 days, bool from1904)
{
    if (from1904)
        return QDate(1904, 1, 1).addDays(days);
    // Excel counts a 29 February 1900 (day 60) that never was; day 0 is no day either.
    if (days == 0 || days == 60)
        return {};
    return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

} // namespace

Kind ofBuiltIn(quint16 index)
{
    switch (index) {
    case 14: case 15: case 16: case 17:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return Kind::Date;
    case 22:
        return Kind::DateTime;
    case 18: case 19: case 20: case 21:
    case 32: case 33: case 34: case 35:
    case 45: case 46: case 47:
    case 55: case 56:
        return Kind::Time;
    default:
        return Kind::Number;
    }
}

// Quoted text, escaped characters and bracketed sections are skipped so that their letters set no
// flags.
Kind ofCode(const QString &code)
{
    bool year = false, month = false, day = false, hour = false, second = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char(';'))
            break;  // the first section formats positive numbers, dates among them
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;  // an escaped character, or the one a padding or fill stands for
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QChar unit = elapsedUnit(code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            // An elapsed [mm] counts as an hour, so that "[mm]:ss" is a time and not a date.
            hour |= unit == QLatin1Char('h') || unit == QLatin1Char('m');
            second |= unit == QLatin1Char('s');
            i = end < 0 ? code.size() : end;
        } else {
            year |= c == QLatin1Char('y');
            month |= c == QLatin1Char('m');
            day |= c == QLatin1Char('d');
            hour |= c == QLatin1Char('h');
            second |= c == QLatin1Char('s');
        }
    }
    // A lone 'm' means minutes once an hour or second is present: "h:mm" is a Time, while "mmm"
    // alone is a Date.
    if (year || day)
        return (hour || second) ? Kind::DateTime : Kind::Date;
    if (hour || second)
        return Kind::Time;
    return month ? Kind::Date : Kind::Number;
}

QVariant value(double serial, Kind kind, bool from1904)
{
    if (kind == Kind::Number || !std::isfinite(serial) || serial < 0 || serial >= serialLimit)
        return {};
    // For example, 45000.75 gives 45000 days and 64800 seconds, which is 18:00.
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(days)) * secondsPerDay);
    // A fraction just below 1 rounds to a full day; it becomes midnight of the next day instead of
    // an invalid time.
    if (seconds >= secondsPerDay) {
        ++days;
        seconds -= secondsPerDay;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // A time of day ignores the day count.
    if (kind == Kind::Time)
        return time;
    const QDate date = dayOf(days, from1904);
    if (!date.isValid() || date.year() > 9999)
        return {};
    return kind == Kind::Date ? QVariant(date) : QVariant(QDateTime(date, time));
}

double serial(const QDate &date)
{
    if (!date.isValid() || date < QDate(1900, 3, 1) || date.year() > 9999)
        return -1;
    // 1 March 1900 gives 61, the same number that dayOf maps back to it.
    return double(QDate(1899, 12, 30).daysTo(date));
}

QString dateCode(const QString &pattern)
{
    QString code;
    QString literal;
    const auto closeLiteral = [&] {
        if (literal.isEmpty())
            return;
        // Consecutive literal characters are gathered and quoted together: "d 'de' M" gives d" de
        // "m.
        code += QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // 'text' is literal text; '' is a single quote, inside or outside.
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            // Two adjacent quotes stand for one quote; an unclosed quote takes the rest of the
            // pattern as text.
            if (end == i + 1)
                literal += QLatin1Char('\'');
            else
                literal += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            closeLiteral();
            // Qt and Excel name the fields alike, but for the month's letter case and
            // Qt's one-letter year, which is the year in full.
            const qsizetype length = c == QLatin1Char('y') ? (run == 2 ? 2 : 4) : std::min<qsizetype>(run, 4);
            code += QString(length, c == QLatin1Char('M') ? QLatin1Char('m') : c);
        } else if (c == QLatin1Char('"')) {
            closeLiteral();
            // Each double quote becomes an escaped \" rather than joining a quoted literal, where
            // it would end the quotes.
            for (qsizetype k = 0; k < run; ++k)
                code += QStringLiteral("\\\"");
        } else {
            literal += QString(run, c);
        }
        i += run;
    }
    closeLiteral();
    return code;
}

} // namespace XlsNumberFormat
