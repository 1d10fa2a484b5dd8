#pragma once
// A dialog in which Enter never presses a button that does not have the focus: Enter in an
// entry field does what that field says (often: move on), and Enter on a focused button
// presses that button.

#include <QDialog>

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
