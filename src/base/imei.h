#pragma once
// The check digit of a phone's serial. An IMEI is 15 digits whose last one is the Luhn
// check digit of the first 14, so a single mistyped digit shows. Any other serial (another
// length, letters, blanks) is no IMEI and is never questioned.
//
// Pure functions of the text: no database, no widgets.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace Imei {

constexpr int Length = 15;

// True for exactly 15 digits 0-9 and nothing else.
bool isImeiText(QStringView text);
// The Luhn check digit of the first 14 digits of `text`, which must hold at least 14 digits.
int checkDigit(QStringView text);
// The digit an IMEI should end in, when `text` is 15 digits ending in another one.
std::optional<int> wrongCheckDigit(QStringView text);

// The hint beside a marked serial: "IMEI校验位应为 7".
QString hint(int expected);

// One serial with a wrong check digit, and where it stands ("第3行：", or empty).
struct WrongSerial {
    QString where;
    QString serial;
    int expected = 0;
};

// The wrong ones among `serials`, in order, none of them with a place.
QList<WrongSerial> wrongSerials(const QStringList &serials);
// The question before storing `wrong` (not empty): one line per serial, at most `MaxLines`
// of them so that the box fits the screen, then `ending` ("确实要保存吗？").
constexpr int MaxLines = 20;
QString question(const QList<WrongSerial> &wrong, const QString &ending);

} // namespace Imei
