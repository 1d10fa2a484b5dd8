#include "childwindows.h"

#include "app/mainfrm.h"
#include "records/jiejifrm.h"

namespace ChildWindows {

void registerAll(TMAIN &mainWindow)
{
    mainWindow.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new Tjieji; });
}

} // namespace ChildWindows
