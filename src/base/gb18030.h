#pragma once
// GB18030: the program's text-file encoding. Byte-identical to GBK for every GBK character,
// and it keeps every other character instead of losing it.

#include <QByteArray>
#include <QString>

namespace Gb18030 {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

} // namespace Gb18030
