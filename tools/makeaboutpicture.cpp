// Draws the about box's picture: a phone with a wrench across its screen. Shapes only, so
// that no font is needed at build time.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brenvik-makeaboutpicture FILE.png\n");
        return 2;
    }
    QImage image(112, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath body;
    body.addRoundedRect(QRectF(14, 6, 84, 148), 14, 14);
    QLinearGradient metal(0, 0, image.width(), 0);
    metal.setColorAt(0.0, QColor(0x3a, 0x3f, 0x47));
    metal.setColorAt(0.5, QColor(0x6b, 0x72, 0x7c));
    metal.setColorAt(1.0, QColor(0x2c, 0x30, 0x36));
    painter.fillPath(body, metal);

    const QRectF screen(22, 22, 68, 108);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, QColor(0x1d, 0x5a, 0x8c));
    glass.setColorAt(1.0, QColor(0x0b, 0x2a, 0x4a));
    painter.fillRect(screen, glass);

    // The wrench: a handle and an open jaw, turned across the screen.
    painter.save();
    painter.translate(screen.center());
    painter.rotate(-45);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-6, -10, 12, 52), 6, 6);
    wrench.addEllipse(QPointF(0, -22), 17, 17);
    QPainterPath jaw;
    jaw.addRect(QRectF(-7, -44, 14, 24));
    painter.fillPath(wrench.subtracted(jaw), QColor(0xff, 0xd7, 0x00));
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x22, 0x26));
    painter.drawRoundedRect(QRectF(44, 12, 24, 4), 2, 2);
    painter.drawEllipse(QPointF(56, 142), 6, 6);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
