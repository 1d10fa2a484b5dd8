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
// How a text wider than its box is fitted: on one line, shrunk (down to half its size) and
// clipped beyond that; or wrapped over as many lines as it needs, broken between words
// where it can and anywhere where a word is wider than the box, clipped below the box.
enum class Fit { OneLine, Wrap };

// Draws `text` inside `box`; a boxed text gets a thin line on all four sides.
void drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
              Qt::Alignment alignment, Frame frame = Frame::None, Fit fit = Fit::OneLine);
// How many lines `text` wraps onto in a box `width` millimetres wide, as drawText with
// Fit::Wrap draws it on `device`; 1 for an empty text.
int wrappedLines(QPaintDevice *device, const QString &text, const QFont &font, double width);
// The distance from one line of `font` to the next on `device`, in millimetres.
double lineSpacing(QPaintDevice *device, const QFont &font);

} // namespace Millimetres
