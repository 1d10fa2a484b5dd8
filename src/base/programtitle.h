#pragma once
// The program's name as its windows and messages show it.

#include <QString>

namespace ProgramTitle {

// "手机厂Brenvik": the application's name and the caption of the program's own messages.
QString name();
// The main window's title: the shop's name followed by the program and its version.
QString mainWindow(const QString &shopName);

} // namespace ProgramTitle
