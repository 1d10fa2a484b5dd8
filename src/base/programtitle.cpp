/*
 * Supplies the program's name and the main window title, which is the shop name followed by
 * program and version text.
 */
#include "programtitle.h"

namespace ProgramTitle {

QString name() { return QStringLiteral("手机厂Brenvik"); }

QString mainWindow(const QString &shopName) { return shopName + QStringLiteral("BrenvikV8.5"); }

} // namespace ProgramTitle
