/*
 * A 40 ms timer moves an offset on by one pixel each tick. Painting draws the red text that far
 * left of the right edge, so it enters at the right, leaves at the left, and then starts again.
 */
#include "marqueelabel.h"

#include <QPainter>

MarqueeLabel::MarqueeLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeLabel::step);
    m_timer.start(40);
}

void MarqueeLabel::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    m_offset = 0;
    update();
}

QSize MarqueeLabel::sizeHint() const
{
    return {300, fontMetrics().height() + 4};
}

void MarqueeLabel::step()
{
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    // The cycle is the widget width plus the text width, so the text restarts only once it has
    // fully gone; qMax keeps the divisor at least 1. For example, width 300 and text 100 give
    // offsets 0 to 399.
    m_offset = (m_offset + 1) % qMax(1, width() + textWidth);
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::red);
    const int x = width() - m_offset;
    painter.drawText(QRect(x, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
