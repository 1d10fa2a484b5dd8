/*
 * An application-wide event filter that handles key presses meant for any enabled QDateTimeEdit.
 * Tab and Backtab are re-sent to the picker's parent as a new Tab key, so Qt's focus chain moves
 * on. A bare Left or Right moves the selected section. install adds the filter once, parented to
 * the application, and every other event passes through.
 */
#include "dateeditkeys.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>

namespace {

// The focus moves as Tab on the picker's parent would move it: Qt's own focus chain,
// starting from the picker, which keeps the focus until then.
void leave(QDateTimeEdit *edit, bool forward)
{
    QWidget *parent = edit->parentWidget();
    if (!parent)
        return;
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    // The parent handles Tab by moving focus to its next widget. When there is no parent, the key
    // is still consumed by eventFilter and the focus stays where it is.
    QCoreApplication::sendEvent(parent, &tab);
}

void stepSection(QDateTimeEdit *edit, int step)
{
    const int index = edit->currentSectionIndex() + step;
    // At the first or last section the key is consumed but nothing moves; for example, Left on
    // section 0 gives index -1.
    if (index < 0 || index >= edit->sectionCount())
        return;
    edit->setCurrentSectionIndex(index);
    edit->setSelectedSection(edit->sectionAt(index));
}

} // namespace

void DateEditKeys::install()
{
    // The filter is parented to qApp, so a direct child of this type means a filter is already
    // installed.
    if (qApp && !qApp->findChild<DateEditKeys *>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new DateEditKeys(qApp));
}

bool DateEditKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QDateTimeEdit *>(watched);
    if (!edit || !edit->isEnabled())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is dropped so that the number-pad arrows count as plain arrows.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab and Alt+Tab keep their usual meaning.
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Backtab, or Tab with Shift held, moves backwards.
        leave(edit, key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (modifiers != Qt::NoModifier)
            return false;
        stepSection(edit, key->key() == Qt::Key_Right ? 1 : -1);
        return true;
    default:
        return false;
    }
}
