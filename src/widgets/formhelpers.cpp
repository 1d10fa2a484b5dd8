/*
 * Builds the common pieces of entry windows: caption labels tied to their controls, buttons that
 * Enter does not press, right-aligned button rows, top-to-bottom window layouts and date pickers.
 * It also holds small helpers for the dialog title bar, centring, spotting Enter, and closing a
 * child window together with its frame.
 */
#include "formhelpers.h"

#include "base/dateformat.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Form {

QLabel *captionFor(QWidget *control, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    // The buddy lets the caption's mnemonic move the focus to the control.
    label->setBuddy(control);
    control->setAccessibleName(caption);
    return label;
}

void addRows(QFormLayout *form, QWidget *parent, std::initializer_list<Row> rows)
{
    for (const Row &row : rows)
        form->addRow(captionFor(row.control, row.caption, parent), row.control);
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *created = new QPushButton(text, parent);
    created->setObjectName(name);
    created->setAccessibleName(text);
    // Not auto-default, so Enter in another control never presses this button as the dialog's
    // default.
    created->setAutoDefault(false);
    return created;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch goes first, so the buttons are pushed to the right edge.
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

QVBoxLayout *stack(QWidget *window, std::initializer_list<QObject *> parts)
{
    auto *layout = new QVBoxLayout(window);
    for (QObject *part : parts) {
        if (auto *widget = qobject_cast<QWidget *>(part))
            layout->addWidget(widget);
        else
            layout->addLayout(qobject_cast<QLayout *>(part));
    }
    return layout;
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void closeBoxOnly(QWidget *dialog)
{
    // Replaces all window flags; CustomizeWindowHint turns off the default title-bar buttons so
    // that only the listed ones appear.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void centreOnScreen(QWidget *dialog)
{
    if (const QScreen *current = dialog->screen())
        dialog->move(current->availableGeometry().center() - dialog->rect().center());
}

QDateEdit *datePicker(const QString &name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DateFormat::pattern());
    return picker;
}

QWidget *frameOf(QWidget *window)
{
    // A window placed in a QMdiSubWindow has that sub-window as its parent, so closing the
    // sub-window removes both.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return subWindow;
    return window;
}

void closeWithFrame(QWidget *window) { frameOf(window)->close(); }

} // namespace Form
