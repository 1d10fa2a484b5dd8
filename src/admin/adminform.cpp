/*
 * Closes a window, going through its QMdiSubWindow frame when that frame is its parent.
 */
#include "adminform.h"

#include <QMdiSubWindow>

namespace AdminForm {

void closeWindow(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

} // namespace AdminForm
