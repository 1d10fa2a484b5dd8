#include "childwindows.h"

#include "admin/backupcommands.h"
#include "admin/caozuorenyuanfrm.h"
#include "admin/dayinshezhifrm.h"
#include "admin/guanyufrm.h"
#include "admin/guaqi1.h"
#include "admin/help.h"
#include "admin/xiugaimimafrm.h"
#include "shell/mainfrm.h"
#include "loaners/beiyongshoujifrm.h"
#include "loaners/lingyongfrm.h"
#include "loaners/shoujifanhuanfrm.h"
#include "records/baojiafrm.h"
#include "records/fanhuifrm.h"
#include "records/gaikuangfrm.h"
#include "records/jiejifrm.h"
#include "records/tixingfrm.h"
#include "records/weixiufrm.h"
#include "records/xiangxijilufrm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ChildWindows {
namespace {

// The history window, opened or brought to the front through its menu item (so only for an
// operator allowed to use it), listing the phones of `filter`.
void showHistory(TMAIN &mainWindow, const HistoryStore::Filter &filter)
{
    mainWindow.clickItem(QStringLiteral("N5"));
    for (QMdiSubWindow *window : mainWindow.mdiArea()->subWindowList()) {
        if (auto *history = qobject_cast<Txiangxijilu *>(window->widget()))
            history->showFiltered(filter);
    }
}

} // namespace

void registerAll(TMAIN &mainWindow)
{
    mainWindow.registerChild(QStringLiteral("N2"), QStringLiteral("操作人员设置"), [] { return new Tcaozuorenyuan; });
    mainWindow.registerChild(QStringLiteral("N11"), QStringLiteral("修改密码"), [] { return new Txiugaimima; });
    mainWindow.registerChild(QStringLiteral("N7"), QStringLiteral("店铺名称及小票打印设置"), [&mainWindow] {
        auto *window = new Tdayinshezhi;
        QObject::connect(window, &Tdayinshezhi::backgroundChosen, &mainWindow, &TMAIN::loadBackground);
        return window;
    });
    mainWindow.setCommand(QStringLiteral("N33"), [&mainWindow] {
        Tguaqi lock(&mainWindow);
        lock.exec();
    });
    auto *about = new Tguanyu(&mainWindow);
    mainWindow.setCommand(QStringLiteral("N28"), [about] { about->exec(); });
    Help::attach(mainWindow);
    BackupCommands::install(mainWindow);
    mainWindow.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new Tjieji; });
    mainWindow.registerChild(QStringLiteral("N29"), QStringLiteral("维修领机"), [] { return new Tbaojia; });
    mainWindow.registerChild(QStringLiteral("N30"), QStringLiteral("手机维修报价"), [] { return new Tweixiu; });
    mainWindow.registerChild(QStringLiteral("N31"), QStringLiteral("手机返回交付给顾客"), [] { return new Tfanhui; });
    mainWindow.registerChild(QStringLiteral("N5"), QStringLiteral("手机售后服务历史记录查询"), [] { return new Txiangxijilu; });
    mainWindow.registerChild(QStringLiteral("N6"), QStringLiteral("提醒"), [] { return new Ttixing; });
    mainWindow.registerChild(QStringLiteral("N32"), QStringLiteral("服务台概况"), [&mainWindow] {
        auto *window = new Tgaikuang;
        QObject::connect(window, &Tgaikuang::historyRequested, &mainWindow,
                         [&mainWindow](const HistoryStore::Filter &filter) { showHistory(mainWindow, filter); });
        QObject::connect(window, &Tgaikuang::remindersRequested, &mainWindow,
                         [&mainWindow] { mainWindow.clickItem(QStringLiteral("N6")); });
        return window;
    });
    mainWindow.registerChild(QStringLiteral("N14"), QStringLiteral("备用手机档案管理"), [] { return new Tbeiyongshouji; });
    mainWindow.registerChild(QStringLiteral("N15"), QStringLiteral("备用手机领用"), [] { return new Tlingyong; });
    mainWindow.registerChild(QStringLiteral("N16"), QStringLiteral("备用手机使用情况/返还"), [] { return new Tshoujifanhuan; });
}

} // namespace ChildWindows
