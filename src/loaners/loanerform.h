#pragma once
// The pieces the loaner windows are built from.

#include <QString>

class QDateEdit;
class QGroupBox;
class QLayout;
class QPushButton;
class QWidget;

namespace LoanerForm {

// A button named `name` for tests and `text` for screen readers, pressed by Enter when it
// has the focus.
QPushButton *button(const char *name, const QString &text, QWidget *parent);
// A frame titled `title` (none when empty) around `layout`, named by its title.
QGroupBox *frame(const QString &title, QLayout *layout, QWidget *parent);
// A date-only picker in the program's date format, set to today.
QDateEdit *datePicker(const char *name, QWidget *parent);

} // namespace LoanerForm
