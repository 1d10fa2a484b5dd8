/*
 * Connects each entry of ChildWindowTable to a factory for its window and registers both with
 * TMAIN, stopping the program when an entry has no factory. It then binds the commands N33 and
 * N28, the help and the backup commands. The factories for shop settings and the dashboard also
 * connect their windows' signals back to the main window.
 */
#include "childwindows.h"

#include "admin/backupcommands.h"
#include "core/childwindowtable.h"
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

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ChildWindows {
namespace {

QString item(const char *name) { return QString::fromLatin1(name); }

// The history window, opened or brought to the front through its menu item (so only for an
// operator allowed to use it), listing the phones of `filter`.
void showHistory(TMAIN &mainWindow, const HistoryStore::Filter &filter)
{
    mainWindow.clickItem(item(MenuItems::History));
    // Every open history window gets the filter; when clicking opened none, nothing happens.
    for (QMdiSubWindow *window : mainWindow.mdiArea()->subWindowList()) {
        if (auto *history = qobject_cast<Txiangxijilu *>(window->widget()))
            history->showFiltered(filter);
    }
}

// How each window of the child-window table is made.
QHash<QString, TMAIN::ChildFactory> factories(TMAIN &mainWindow)
{
    // Keys are the same item names ChildWindowTable uses; the lambdas capture mainWindow by
    // reference and so need it to outlive every window they make.
    return {
        {item(MenuItems::Operators), [] { return new Tcaozuorenyuan; }},
        {item(MenuItems::Password), [] { return new Txiugaimima; }},
        {item(MenuItems::ShopSettings),
         [&mainWindow] {
             auto *window = new Tdayinshezhi;
             // A background picture chosen here is loaded by the main window at once.
             QObject::connect(window, &Tdayinshezhi::backgroundChosen, &mainWindow, &TMAIN::loadBackground);
             return window;
         }},
        {item(MenuItems::Intake), [] { return new Tjieji; }},
        {item(MenuItems::PickUp), [] { return new Tbaojia; }},
        {item(MenuItems::Repair), [] { return new Tweixiu; }},
        {item(MenuItems::Return), [] { return new Tfanhui; }},
        {item(MenuItems::History), [] { return new Txiangxijilu; }},
        {item(MenuItems::Reminders), [] { return new Ttixing; }},
        {item(MenuItems::Dashboard),
         [&mainWindow] {
             auto *window = new Tgaikuang;
             // Using the main window as context ends these connections when either window is
             // destroyed.
             QObject::connect(window, &Tgaikuang::historyRequested, &mainWindow,
                              [&mainWindow](const HistoryStore::Filter &filter) { showHistory(mainWindow, filter); });
             QObject::connect(window, &Tgaikuang::remindersRequested, &mainWindow,
                              [&mainWindow] { mainWindow.clickItem(item(MenuItems::Reminders)); });
             return window;
         }},
        {item(MenuItems::LoanerStock), [] { return new Tbeiyongshouji; }},
        {item(MenuItems::Lending), [] { return new Tlingyong; }},
        {item(MenuItems::Loans), [] { return new Tshoujifanhuan; }},
    };
}

} // namespace

void registerAll(TMAIN &mainWindow)
{
    const QHash<QString, TMAIN::ChildFactory> makers = factories(mainWindow);
    for (const ChildWindowEntry &window : ChildWindowTable::all()) {
        // value() gives an empty function for an item without a factory, which the check below
        // catches.
        const TMAIN::ChildFactory make = makers.value(item(window.item));
        if (!make)
            qFatal("no window is made for menu item %s", window.item);
        mainWindow.registerChild(item(window.item), QString::fromUtf8(window.caption), make);
    }
    mainWindow.setCommand(QStringLiteral("N33"), [&mainWindow] {
        // A new Tguaqi is made for each N33 and run modally on the stack, so it is destroyed when
        // exec returns.
        Tguaqi lock(&mainWindow);
        lock.exec();
    });
    // One Tguanyu, owned by the main window, is shown modally again on every N28.
    auto *about = new Tguanyu(&mainWindow);
    mainWindow.setCommand(QStringLiteral("N28"), [about] { about->exec(); });
    Help::attach(mainWindow);
    BackupCommands::install(mainWindow);
}

} // namespace ChildWindows
