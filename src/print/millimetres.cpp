/*
 * Converts millimetres to device pixels with the device's logical resolution, so at 300 dots per
 * inch 25.4 mm is 300 pixels and 10 mm about 118 pixels. drawText paints a text in a padded box,
 * optionally framed, either shrunk and elided onto one line or wrapped. wrappedLines and
 * lineSpacing measure on the same device, with the same wrap option and padded width as drawText,
 * so a caller can size a box before drawing into it.
 */
#include "millimetres.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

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

namespace {

QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

double textWidth(const QPaintDevice *device, double width)
{
    return toPixelsX(device, width) - 2 * toPixelsX(device, paddingMm);
}

} // namespace

void drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
              Qt::Alignment alignment, Frame frame, Fit fit)
{
    QPaintDevice *device = painter.device();
    // The pen, font and clip changed below are undone by the restore at the end, leaving the
    // caller's painter as it was.
    painter.save();
    if (frame == Frame::Box) {
        QPen pen(Qt::black);
        pen.setWidthF(toPixelsX(device, thinLineMm));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    const double padding = toPixelsX(device, paddingMm);
    // Padding comes off the left and right only; vertical alignment uses the box's full height.
    const QRectF inner = box.adjusted(padding, 0, -padding, 0);
    QFont fitted = font;
    QString shown = text;
    if (fit == Fit::OneLine && !text.isEmpty()) {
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
    // IntersectClip keeps any clip the caller set; wrapped lines running below the box are cut
    // here.
    painter.setClipRect(box, Qt::IntersectClip);
    if (fit == Fit::Wrap)
        painter.drawText(inner, shown, wrapping(alignment));
    else
        painter.drawText(inner, int(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

int wrappedLines(QPaintDevice *device, const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font, device);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    const double lineWidth = textWidth(device, width);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        ++lines;
    }
    layout.endLayout();
    // At least 1 is returned, whatever the layout produced.
    return std::max(1, lines);
}

double lineSpacing(QPaintDevice *device, const QFont &font)
{
    // Converts pixels back to millimetres: 20 pixels at 96 dots per inch are 20 × 25.4 / 96 ≈ 5.29
    // mm.
    return QFontMetricsF(font, device).lineSpacing() * mmPerInch / device->logicalDpiY();
}

} // namespace Millimetres
