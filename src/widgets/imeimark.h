#pragma once
// Where a serial is typed, an IMEI with a wrong check digit turns red at once, with the
// expected digit in its tooltip, and the clerk confirms it before it is stored. The mark is
// a pure function of the text (Imei), so it costs no database access per keystroke.

#include "base/imei.h"

#include <QColor>
#include <QStyledItemDelegate>

class QLineEdit;
class QWidget;

namespace ImeiMark {

// The background of a marked box or cell.
QColor colour();

// Marks `edit` whenever its text is an IMEI with a wrong check digit, and unmarks it when
// corrected. The mark follows every change of the text, typed or set.
void watch(QLineEdit *edit);

// A grid column of serials: a cell holding a wrong IMEI is drawn red with the expected
// digit as its tooltip, and its editor is watched while typing.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Asks the clerk whether the serials of `wrong` are to be stored all the same, in one
// question ending in `ending`. True when `wrong` is empty or the answer is Yes.
bool confirm(QWidget *parent, const QList<Imei::WrongSerial> &wrong,
             const QString &ending = QStringLiteral("确实要保存吗？"));
// The same for the serial in `edit`; on No the focus goes to `edit`.
bool confirm(QWidget *parent, QLineEdit *edit);

} // namespace ImeiMark
