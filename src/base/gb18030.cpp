/*
 * Converts between QString and GB18030 bytes with a fresh Qt encoder or decoder for each call, so
 * no state carries from one call to the next.
 */
#include "gb18030.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Gb18030 {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

} // namespace Gb18030
