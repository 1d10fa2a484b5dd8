#include "startup.h"

#include "core/dm1frm.h"
#include "widgets/generalerror.h"
#include "login.h"
#include "core/loginstore.h"
#include "mainfrm.h"
#include "core/session.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "base/singleinstance.h"

#include <QApplication>
#include <QScreen>

namespace Startup {

int run(QApplication &app, const std::function<void(TMAIN &)> &registerWindows)
{
    SingleInstance instance(QStringLiteral("shoujidianBrenvik"));
    if (!instance.acquire())
        return 0;

    TMAIN mainWindow;
    registerWindows(mainWindow);
    if (!DataModule::open(DataModule::defaultPath())) {
        Prompt::message(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！"), QStringLiteral("错误"),
                        Prompt::Icon::Error);
        return 1;
    }

    Tloginform login;
    try {
        login.load();
    } catch (const Failure &error) {
        GeneralError::show(nullptr, error.message());
    }
    if (login.exec() != QDialog::Accepted)
        return 0;
    mainWindow.applyLogin(Session::currentOperator(), LoginStore::permissionsOf(Session::currentOperator()));
    // Restored from maximised, the window stands in the middle of the screen, title bar and
    // all, a little smaller than the screen.
    const QRect screen = mainWindow.screen()->availableGeometry();
    QRect restored(QPoint(), screen.size() * 0.85);
    restored.moveCenter(screen.center());
    mainWindow.setGeometry(restored);
    mainWindow.showMaximized();
    return app.exec();
}

} // namespace Startup
