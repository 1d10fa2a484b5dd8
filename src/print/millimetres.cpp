#include "millimetres.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace Millimetres {
namespace {

constexpr double mmPerInch = 25.4;
// Space between a box's line and its text.
constexpr double paddingMm = 0.5;
constexpr double thinLineMm = 0.15;
constexpr double smallestShrink = 0.5;

} // namespace

double toPixelsX(const QPaintDevice *device, double mm) { return mm * device->logicalDpiX() / mmPerInch; }

double toPixelsY(const QPaintDevice *device, double mm) { return mm * device->logicalDpiY() / mmPerInch; }

QRectF rect(const QPaintDevice *device, double left, double top, double width, double height)
{
    return QRectF(toPixelsX(device, left), toPixelsY(device, top), toPixelsX(device, width),
                  toPixelsY(device, height));
}

void drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
              Qt::Alignment alignment, Frame frame, bool wrap)
{
    QPaintDevice *device = painter.device();
    painter.save();
    if (frame == Frame::Box) {
        QPen pen(Qt::black);
        pen.setWidthF(toPixelsX(device, thinLineMm));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    const double padding = toPixelsX(device, paddingMm);
    const QRectF inner = box.adjusted(padding, 0, -padding, 0);
    QFont fitted = font;
    QString shown = text;
    if (!wrap && !text.isEmpty()) {
        const double width = QFontMetricsF(font, device).horizontalAdvance(text);
        if (width > inner.width()) {
            // A little below the exact ratio, as glyph widths do not scale exactly.
            const double shrink = std::max(smallestShrink, 0.97 * inner.width() / width);
            fitted.setPointSizeF(font.pointSizeF() * shrink);
            shown = QFontMetricsF(fitted, device).elidedText(text, Qt::ElideRight, inner.width());
        }
    }
    painter.setFont(fitted);
    painter.setPen(Qt::black);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawText(inner, int(alignment) | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine), shown);
    painter.restore();
}

} // namespace Millimetres
