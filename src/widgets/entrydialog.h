#pragma once
// The base of the program's dialogs. Its title bar offers the close box only, and it keeps
// the size it opens with, so that no window manager offers to maximise it. Enter never
// presses a button that does not have the focus: Enter in an entry field does what that
// field says (often: move on), and Enter on a focused button presses that button.

#include <QDialog>

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit EntryDialog(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
