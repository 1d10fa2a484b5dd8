/*
 * Checks IMEI check digits and words the question asked before saving serials that fail.
 * wrongSerials passes each serial to wrongCheckDigit, which skips anything but 15 digits and
 * compares the last digit with checkDigit's Luhn digit of the first 14. question then turns the
 * resulting list into one sentence, or into one line per serial.
 */
#include "imei.h"

#include <QStringList>

namespace Imei {
namespace {

// Assumes an ASCII digit at index; checkDigit relies on its caller for that.
int digitAt(QStringView text, qsizetype index) { return text.at(index).unicode() - u'0'; }

QString line(const WrongSerial &wrong)
{
    return QStringLiteral("%1串码%2的校验位不正确（应为%3）").arg(wrong.where, wrong.serial).arg(wrong.expected);
}

} // namespace

bool isImeiText(QStringView text)
{
    if (text.size() != Length)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Luhn over the 14 body digits: from the left, every second digit is doubled and its
// digits summed; the check digit brings the total to a multiple of ten.
int checkDigit(QStringView text)
{
    int sum = 0;
    for (qsizetype i = 0; i < Length - 1; ++i) {
        int digit = digitAt(text, i);
        // Odd indexes are every second digit from the left; a 7 there becomes 14, then 14 - 9 = 5.
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    // A sum of 52 gives (10 - 2) % 10 = 8; a sum of 50 gives 0, through the outer % 10.
    return (10 - sum % 10) % 10;
}

std::optional<int> wrongCheckDigit(QStringView text)
{
    if (!isImeiText(text))
        return std::nullopt;
    const int expected = checkDigit(text);
    if (digitAt(text, Length - 1) == expected)
        return std::nullopt;
    return expected;
}

QString hint(int expected) { return QStringLiteral("IMEI校验位应为 %1").arg(expected); }

QList<WrongSerial> wrongSerials(const QStringList &serials)
{
    QList<WrongSerial> wrong;
    for (const QString &serial : serials) {
        if (const auto expected = wrongCheckDigit(serial))
            wrong << WrongSerial{QString(), serial, *expected};
    }
    return wrong;
}

QString question(const QList<WrongSerial> &wrong, const QString &ending)
{
    // One wrong serial is asked in a single sentence; two or more are listed on separate lines.
    if (wrong.size() == 1)
        return line(wrong.constFirst()) + QStringLiteral("，") + ending;
    QStringList lines;
    for (qsizetype i = 0; i < wrong.size() && i < MaxLines; ++i)
        lines << line(wrong.at(i));
    // With 23 wrong serials, 20 lines are listed and one more line counts the other 3.
    if (wrong.size() > MaxLines)
        lines << QStringLiteral("……另有%1个串码的校验位不正确").arg(wrong.size() - MaxLines);
    lines << ending;
    return lines.join(QLatin1Char('\n'));
}

} // namespace Imei
