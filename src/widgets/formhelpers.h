#pragma once
// Small pieces every entry window uses.

#include <QString>

#include <initializer_list>

class QDateEdit;
class QEvent;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QObject;
class QVBoxLayout;
class QPushButton;
class QWidget;

namespace Form {

// The caption label of `control`: its buddy, and the control's accessible name.
QLabel *captionFor(QWidget *control, const QString &caption, QWidget *parent = nullptr);
// A row of a form: the control and the caption shown before it.
struct Row {
    QWidget *control;
    QString caption;
};
// Adds the rows to `form` in order, each control with its caption label (captionFor).
void addRows(QFormLayout *form, QWidget *parent, std::initializer_list<Row> rows);
// A push button named `name` for tests and by its text for screen readers, which Enter in
// another control of the window does not press.
QPushButton *button(const QString &name, const QString &text, QWidget *parent);
// The row of a window's command buttons, kept together at the right in the given order.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);
// Lays out the parts of `window` from top to bottom: widgets and layouts, in order.
QVBoxLayout *stack(QWidget *window, std::initializer_list<QObject *> parts);
// True for a key press of Return or Enter.
bool isEnterKey(const QEvent *event);
// A dialog's title bar offers the close box only: no minimise, no maximise, no help button.
void closeBoxOnly(QWidget *dialog);
// Moves a dialog to the middle of the screen's work area; called as it is shown.
void centreOnScreen(QWidget *dialog);
// A date picker named `name`: the date in the program's format, a calendar to drop down.
// The keys of every date picker come from the application (DateEditKeys).
QDateEdit *datePicker(const QString &name, QWidget *parent);
// The frame around a child window: its sub-window in the main window's work area, or the
// window itself when it stands alone (as in tests).
QWidget *frameOf(QWidget *window);
// Closes a child window together with its frame, so that no empty frame stays behind.
void closeWithFrame(QWidget *window);

} // namespace Form
