/*
 * Decides whether a cell's text is cut by measuring it against the room the current style leaves
 * for it, and answers tooltip requests from that: the whole text when it does not fit, and a
 * hidden tooltip when it does.
 */
#include "celldelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

QString CellDelegate::cutText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return QString();
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The room the style leaves the text, less the margins it draws the text within.
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    // One focus-frame margin plus a pixel on each side: with a 100-pixel room and a margin metric
    // of 3, the text must fit in 100 - 2 * 4 = 92 pixels.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cell.fontMetrics.horizontalAdvance(cell.text) > room.width() - 2 * margin ? cell.text : QString();
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = cutText(option, index);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    // Tooltip events are always consumed here, so the base delegate's own tooltip handling never
    // runs for them.
    return true;
}
