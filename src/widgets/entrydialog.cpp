#include "entrydialog.h"

#include "formhelpers.h"

#include <QKeyEvent>

EntryDialog::EntryDialog(QWidget *parent) : QDialog(parent)
{
    Form::closeBoxOnly(this);
}

// By now the dialog has the size its layout and its minimum ask for.
void EntryDialog::showEvent(QShowEvent *event)
{
    setFixedSize(size());
    QDialog::showEvent(event);
}

// Enter that no control took would otherwise reach the dialog's default button.
void EntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (Form::isEnterKey(event))
        return;
    QDialog::keyPressEvent(event);
}
