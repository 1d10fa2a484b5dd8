#pragma once
// Pieces the administration windows share.

class QWidget;

namespace AdminForm {

// Closes a window shown in the main window's work area together with its frame; any other
// window simply closes.
void closeWindow(QWidget *window);

} // namespace AdminForm
