#include "help.h"

#include "shell/mainfrm.h"
#include "base/programfolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QUrl>

namespace Help {
namespace {

const QString ContentsPage = QStringLiteral("index.html");

const QHash<QString, QString> &windowPages()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("Tjieji"), QStringLiteral("jieji.html")},
        {QStringLiteral("Tdaoru"), QStringLiteral("daoru.html")},
        {QStringLiteral("Tbaojia"), QStringLiteral("baojia.html")},
        {QStringLiteral("Tweixiu"), QStringLiteral("weixiu.html")},
        {QStringLiteral("Tfanhui"), QStringLiteral("fanhui.html")},
        {QStringLiteral("Ttixing"), QStringLiteral("tixing.html")},
        {QStringLiteral("Txiangxijilu"), QStringLiteral("xiangxijilu.html")},
        {QStringLiteral("Tgaikuang"), QStringLiteral("gaikuang.html")},
        {QStringLiteral("Tbeiyongshouji"), QStringLiteral("beiyongshouji.html")},
        {QStringLiteral("Tlingyong"), QStringLiteral("lingyong.html")},
        {QStringLiteral("Tshoujifanhuan"), QStringLiteral("shoujifanhuan.html")},
        {QStringLiteral("Tcaozuorenyuan"), QStringLiteral("caozuorenyuan.html")},
        {QStringLiteral("Txiugaimima"), QStringLiteral("xiugaimima.html")},
        {QStringLiteral("Tdayinshezhi"), QStringLiteral("dayinshezhi.html")},
    };
    return map;
}

} // namespace

QString folder() { return ProgramFolder::filePath(QStringLiteral("help")); }

QString pageFor(const QString &windowClass) { return windowPages().value(windowClass, ContentsPage); }

QStringList pages()
{
    QStringList all = windowPages().values();
    all.sort();
    all.prepend(ContentsPage);
    return all;
}

bool open(const QString &page)
{
    const QString path = QDir(folder()).filePath(page);
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void attach(TMAIN &mainWindow)
{
    mainWindow.setCommand(QStringLiteral("N27"), [] { open(ContentsPage); });
    auto *shortcut = new QShortcut(QKeySequence::HelpContents, &mainWindow);
    QObject::connect(shortcut, &QShortcut::activated, &mainWindow, [&mainWindow] {
        const QMdiSubWindow *active = mainWindow.mdiArea()->activeSubWindow();
        open(active && active->widget() ? pageFor(QString::fromLatin1(active->widget()->metaObject()->className()))
                                        : ContentsPage);
    });
}

} // namespace Help
