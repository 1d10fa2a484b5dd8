#include "childwindows.h"

#include "app/mainfrm.h"
#include "records/baojiafrm.h"
#include "records/jiejifrm.h"
#include "records/weixiufrm.h"

namespace ChildWindows {

void registerAll(TMAIN &mainWindow)
{
    mainWindow.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new Tjieji; });
    mainWindow.registerChild(QStringLiteral("N29"), QStringLiteral("维修领机"), [] { return new Tbaojia; });
    mainWindow.registerChild(QStringLiteral("N30"), QStringLiteral("手机维修报价"), [] { return new Tweixiu; });
}

} // namespace ChildWindows
