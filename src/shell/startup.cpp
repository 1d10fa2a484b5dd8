#include "startup.h"

#include "core/dm1frm.h"
#include "widgets/generalerror.h"
#include "login.h"
#include "core/loginstore.h"
#include "mainfrm.h"
#include "core/session.h"
#include "widgets/prompt.h"
#include "sql/sql.h"
#include "base/programfolder.h"
#include "base/singleinstance.h"
#include "base/stagedfile.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>

namespace Startup {
namespace {

// Opens the configured database; a server that wants a password not kept in libpq's
// password file gets it asked for, once.
bool openDatabase()
{
    ConnectionSettings settings = DataModule::configured();
    if (DataModule::open(settings))
        return true;
    if (DataModule::problem() != DataModule::Problem::PasswordNeeded)
        return false;
    const std::optional<QString> password = Prompt::input(
        nullptr, QStringLiteral("连接数据库服务器"),
        QStringLiteral("%1\n请输入数据库用户 %2 的密码：")
            .arg(settings.description(), settings.user.isEmpty() ? QStringLiteral("（默认用户）") : settings.user),
        QString(), [](QLineEdit *box) { box->setEchoMode(QLineEdit::Password); });
    if (!password)
        return false;
    settings.password = *password;
    return DataModule::open(settings);
}

// A backup or restore killed half-way leaves its temporary file beside its target.
void removeLeftovers()
{
    StagedFile::removeLeftovers(QFileInfo(DataModule::defaultPath()).absolutePath());
    StagedFile::removeLeftovers(ProgramFolder::filePath(QStringLiteral("backup")));
}

} // namespace

int run(QApplication &app, const std::function<void(TMAIN &)> &registerWindows)
{
    SingleInstance instance(QStringLiteral("shoujidianBrenvik"));
    if (!instance.acquire())
        return 0;

    TMAIN mainWindow;
    registerWindows(mainWindow);
    removeLeftovers();
    if (!openDatabase()) {
        Prompt::message(nullptr, QStringLiteral("无法连接到指定的数据库！请重试！\n\n") + DataModule::failure(),
                        QStringLiteral("错误"), Prompt::Icon::Error);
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
