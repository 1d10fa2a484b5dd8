/*
 * Paints the footer band with one cell per section of the view's horizontal header, placing each
 * cell from that section's viewport position and size. The widget repaints whenever a section is
 * resized, sections are added or removed, the header's geometry changes or the view scrolls
 * sideways. setCells also refreshes the accessible description from the joined cell texts.
 */
#include "gridfooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("合计行"));
    const QHeaderView *header = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::setCells(const QList<Cell> &cells)
{
    m_cells = cells;
    // simplified() collapses the spaces that empty cells leave: "合计", "" and "12" give "合计 12".
    setAccessibleDescription(texts().join(QLatin1Char(' ')).simplified());
    update();
}

QStringList GridFooter::texts() const
{
    QStringList texts;
    for (const Cell &cell : m_cells)
        texts << cell.text;
    return texts;
}

QSize GridFooter::sizeHint() const
{
    // One text line plus 8 pixels of padding. minimumSizeHint keeps this height but allows width
    // 0, so the band can shrink sideways.
    return QSize(m_view->sizeHint().width(), fontMetrics().height() + 8);
}

QSize GridFooter::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Qt::yellow));
    const QColor line = QColor::fromRgba(
        QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, m_view)));
    const QRect viewport = m_view->viewport()->geometry();
    // Clipping to the viewport's span keeps cells scrolled out of view (negative section
    // positions) from painting over the area left of the rows.
    painter.setClipRect(viewport.left(), 0, viewport.width(), height());
    const QHeaderView *header = m_view->horizontalHeader();
    // Stops at the shorter of header count and cell list: surplus cells are not drawn, and columns
    // without a cell stay plain yellow.
    for (int column = 0; column < header->count() && column < m_cells.size(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QRect cell(viewport.left() + header->sectionViewportPosition(column), 0,
                         header->sectionSize(column), height());
        painter.setPen(line);
        painter.drawLine(cell.topRight(), cell.bottomRight());
        // 3 pixels of padding on the left and 4 on the right; text wider than that is elided at
        // the right.
        const QRect textRect = cell.adjusted(3, 0, -4, 0);
        const QString text = fontMetrics().elidedText(m_cells.at(column).text, Qt::ElideRight,
                                                      textRect.width());
        painter.setPen(Qt::black);
        // Only the horizontal part of the column's alignment is used; the text is always centred
        // vertically.
        const Qt::Alignment alignment = m_cells.at(column).alignment & Qt::AlignHorizontal_Mask;
        painter.drawText(textRect, int(alignment | Qt::AlignVCenter), text);
    }
    painter.setPen(line);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
