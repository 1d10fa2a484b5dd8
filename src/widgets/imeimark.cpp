/*
 * Marks serials whose IMEI check digit is wrong, in single-line boxes and in grid cells. For a
 * box, watch attaches a LineEditMark child that re-checks the text on every change and swaps the
 * palette, tooltip and accessible description, keeping the box's own values to put back. For
 * grids, CellDelegate colours the cell, gives the hint as its tooltip and watches the editor it
 * creates. confirm turns a list of wrong serials into one yes-or-no question.
 */
#include "imeimark.h"

#include "prompt.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

namespace ImeiMark {
namespace {

// A selected cell keeps a red of its own, so that the mark shows on the current row too.
QColor selectedColour() { return QColor(200, 40, 40); }

// Lives as a child of its box. The box's own palette, tooltip and description are put back
// when the serial is corrected.
class LineEditMark : public QObject {
public:
    // Parented to the box, so it is deleted together with the box.
    explicit LineEditMark(QLineEdit *edit)
        : QObject(edit),
          m_edit(edit),
          m_ownPalette(edit->testAttribute(Qt::WA_SetPalette)),
          m_palette(edit->palette()),
          m_toolTip(edit->toolTip()),
          m_description(edit->accessibleDescription())
    {
        connect(edit, &QLineEdit::textChanged, this, &LineEditMark::follow);
        // Checks the starting text as well, so a box filled before watch is marked at once.
        follow(edit->text());
    }

private:
    void follow(const QString &text)
    {
        const std::optional<int> expected = Imei::wrongCheckDigit(text);
        // Acts only when the expected digit changes, so typing that leaves the same wrong result
        // does not reset the palette and tooltip again.
        if (expected == m_expected)
            return;
        m_expected = expected;
        if (expected) {
            // Built from the saved palette rather than the current one, so only the base colour
            // differs from the box's own.
            QPalette marked = m_palette;
            marked.setColor(QPalette::Base, colour());
            m_edit->setPalette(marked);
            m_edit->setToolTip(Imei::hint(*expected));
            m_edit->setAccessibleDescription(Imei::hint(*expected));
            return;
        }
        m_edit->setPalette(m_ownPalette ? m_palette : QPalette());
        m_edit->setToolTip(m_toolTip);
        m_edit->setAccessibleDescription(m_description);
    }

    QLineEdit *m_edit;
    bool m_ownPalette;
    QPalette m_palette;
    QString m_toolTip;
    QString m_description;
    // Empty while the text is fine; holds the expected digit while the box is marked.
    std::optional<int> m_expected;
};

std::optional<int> cellExpected(const QModelIndex &index)
{
    // Judges the displayed text of the cell.
    return Imei::wrongCheckDigit(index.data(Qt::DisplayRole).toString());
}

} // namespace

QColor colour() { return QColor(255, 190, 190); }

void watch(QLineEdit *edit) { new LineEditMark(edit); }

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Only line-edit editors are watched; other editors are returned unchanged.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        watch(edit);
    return editor;
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (cellExpected(index)) {
        option->backgroundBrush = colour();
        // The highlight colour changes too, so the mark still shows when the row is selected.
        option->palette.setColor(QPalette::Highlight, selectedColour());
    }
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip) {
        // Only marked cells get the hint; any other help request goes to the base delegate.
        if (const auto expected = cellExpected(index)) {
            QToolTip::showText(event->globalPos(), Imei::hint(*expected), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool confirm(QWidget *parent, const QList<Imei::WrongSerial> &wrong, const QString &ending)
{
    // Nothing wrong means no question is asked, and the answer counts as yes.
    if (wrong.isEmpty())
        return true;
    return Prompt::message(parent, Imei::question(wrong, ending), QStringLiteral("提示"), Prompt::Icon::Question,
                           Prompt::Buttons::YesNo)
           == Prompt::Answer::Yes;
}

bool confirm(QWidget *parent, QLineEdit *edit)
{
    // Wraps the single text in a list and lets wrongSerials decide whether it is wrong.
    if (confirm(parent, Imei::wrongSerials({edit->text()})))
        return true;
    // The focus goes back to the box so the clerk can correct the serial straight away.
    edit->setFocus();
    return false;
}

} // namespace ImeiMark
