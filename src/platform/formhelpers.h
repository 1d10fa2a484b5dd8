#pragma once
// Small pieces every entry window uses.

#include <QString>

class QEvent;
class QLabel;
class QWidget;

namespace Form {

// The caption label of `control`: its buddy, and the control's accessible name.
QLabel *captionFor(QWidget *control, const QString &caption, QWidget *parent = nullptr);
// True for a key press of Return or Enter.
bool isEnterKey(const QEvent *event);
// A dialog's title bar offers the close box only: no minimise, no maximise, no help button.
void closeBoxOnly(QWidget *dialog);

} // namespace Form
