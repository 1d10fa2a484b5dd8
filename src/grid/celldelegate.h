#pragma once
// Draws list cells as usual; a cell too narrow for its text shows the whole text as its
// tooltip, and a cell that shows its text in full has none.

#include <QStyledItemDelegate>

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The whole text of a cell drawn cut, or nothing when the cell shows it in full.
    QString cutText(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
