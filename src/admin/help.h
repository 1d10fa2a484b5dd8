#pragma once
// The user's guide: HTML pages in the folder "help" beside the program, one per window,
// opened by the desktop's handler for web pages. A page that is missing, or that the
// desktop cannot open (no browser), is reported with its path, so the clerk can open it by hand.

#include <QString>
#include <QStringList>

class TMAIN;
class QWidget;

namespace Help {

QString folder();
// The guide's page about the window of class `windowClass`; the contents page for any
// other class.
QString pageFor(const QString &windowClass);
// Every page the program opens: the contents page and the windows' pages.
QStringList pages();
// Opens a page of the guide; false, after a message naming the page's file, when the page
// is not there or the desktop cannot open it.
bool open(QWidget *parent, const QString &page);
// "帮助", its shortcut F1 and "系统帮助" open the page of the active child window, or the
// contents page when none is active.
void attach(TMAIN &mainWindow);

} // namespace Help
