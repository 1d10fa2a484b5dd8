#include "entrydialog.h"

#include "formhelpers.h"

#include <QKeyEvent>

// Enter that no control took would otherwise reach the dialog's default button.
void EntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (Form::isEnterKey(event))
        return;
    QDialog::keyPressEvent(event);
}
