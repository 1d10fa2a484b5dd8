#include "childwindows.h"

#include "app/mainfrm.h"

namespace ChildWindows {

void registerAll(TMAIN &mainWindow)
{
    Q_UNUSED(mainWindow);
}

} // namespace ChildWindows
