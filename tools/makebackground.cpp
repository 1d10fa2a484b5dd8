// Draws the program's default background picture: a calm blue gradient with soft rings.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Wrong usage exits with 2, kept apart from 1, which means the save failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: brenvik-makebackground FILE.bmp\n");
        return 2;
    }
    QImage image(1600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, QColor(0x0b, 0x2a, 0x4a));
    sky.setColorAt(0.6, QColor(0x1d, 0x5a, 0x8c));
    sky.setColorAt(1.0, QColor(0x3d, 0x8b, 0xc0));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 6; ++i) {
        // Circles march rightwards while i%3 cycles the height: i=0 sits at (240,720), i=5 at
        // (1360,540).
        const QPointF centre(image.width() * (0.15 + 0.14 * i), image.height() * (0.8 - 0.1 * (i % 3)));
        // Radius grows from 160 to 360 and matches the ellipse, so each glow fades fully
        // transparent exactly at its edge.
        QRadialGradient glow(centre, 160 + 40 * i);
        glow.setColorAt(0.0, QColor(255, 255, 255, 40));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setBrush(glow);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre, 160 + 40 * i, 160 + 40 * i);
    }
    // Painting must end before the image is saved.
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "BMP") ? 0 : 1;
}
