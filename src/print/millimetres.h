#pragma once
// Drawing on a paint device in millimetres: positions are taken from the top left corner of
// the area the painter starts in (inside the page margins on a printer), and converted to
// device pixels here. The painter is never scaled, so fonts keep their point sizes.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace Millimetres {

double toPixelsX(const QPaintDevice *device, double mm);
double toPixelsY(const QPaintDevice *device, double mm);
QRectF rect(const QPaintDevice *device, double left, double top, double width, double height);

enum class Frame { None, Box };

// Draws `text` inside `box`: on one line, shrunk when it is wider than the box (down to
// half its size) and clipped to the box beyond that; with `wrap`, over as many lines as
// the box holds, clipped below. A boxed text gets a thin line on all four sides.
void drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
              Qt::Alignment alignment, Frame frame = Frame::None, bool wrap = false);

} // namespace Millimetres
