/*
 * Maps window classes to help pages in the program's help folder and opens those pages in the
 * system browser. The map is built once, from ChildWindowTable plus one extra class, and unknown
 * classes fall back to the contents page. open checks that the page exists and can be read before
 * handing it to QDesktopServices, and reports each failure in a message. attach binds the main
 * window's N27 command to the page of the active MDI child window.
 */
#include "help.h"

#include "shell/mainfrm.h"
#include "core/childwindowtable.h"
#include "base/osreason.h"
#include "base/programfolder.h"
#include "widgets/prompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

namespace Help {
namespace {

const QString ContentsPage = QStringLiteral("index.html");

// The page of each window class: the menu's windows from their table, and the windows
// they open that have a page of their own.
const QHash<QString, QString> &windowPages()
{
    // The map is built on first use and kept for the program's lifetime. The table's entries are
    // inserted after "Tdaoru", so a table entry with that class would replace it.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> pages{{QStringLiteral("Tdaoru"), QStringLiteral("daoru.html")}};
        for (const ChildWindowEntry &window : ChildWindowTable::all())
            pages.insert(QString::fromLatin1(window.windowClass), QString::fromLatin1(window.helpPage));
        return pages;
    }();
    return map;
}

} // namespace

QString folder() { return ProgramFolder::filePath(QStringLiteral("help")); }

QString pageFor(const QString &windowClass) { return windowPages().value(windowClass, ContentsPage); }

QStringList pages()
{
    // values() keeps duplicates, so a page shared by several windows appears once per window. The
    // contents page is put at the front after sorting.
    QStringList all = windowPages().values();
    all.sort();
    all.prepend(ContentsPage);
    return all;
}

bool open(QWidget *parent, const QString &page)
{
    const QString file = QDir(folder()).filePath(page);
    const QString path = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile()) {
        Prompt::message(parent, QStringLiteral("找不到帮助文件：\n%1").arg(path), QStringLiteral("提示"),
                        Prompt::Icon::Warning);
        return false;
    }
    // A guide the browser could not read either: the system says why.
    QFile guide(file);
    // Opened here only to get the system's reason when the file cannot be read; it is closed again
    // before the browser opens it.
    if (!guide.open(QIODevice::ReadOnly)) {
        Prompt::message(parent,
                        QStringLiteral("无法读取帮助文件：\n%1\n%2").arg(path, OsReason::explained(guide.errorString())),
                        QStringLiteral("提示"), Prompt::Icon::Warning);
        return false;
    }
    guide.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        Prompt::message(parent,
                        QStringLiteral("无法打开帮助文件：\n%1\n请确认本机装有网页浏览器，或用浏览器直接打开这个文件。")
                            .arg(path),
                        QStringLiteral("提示"), Prompt::Icon::Warning);
        return false;
    }
    return true;
}

void attach(TMAIN &mainWindow)
{
    mainWindow.setCommand(QStringLiteral("N27"), [&mainWindow] {
        const QMdiSubWindow *active = mainWindow.mdiArea()->activeSubWindow();
        // With no active child window, or one without a widget, the contents page opens. The class
        // name is taken from the widget's meta-object, as pageFor expects.
        open(&mainWindow, active && active->widget()
                              ? pageFor(QString::fromLatin1(active->widget()->metaObject()->className()))
                              : ContentsPage);
    });
}

} // namespace Help
