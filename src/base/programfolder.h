#pragma once
// The program folder: where the executable lies, and beside it the settings file, the
// database, the pictures and the backups.

#include <QString>

namespace ProgramFolder {

// The executable's folder unless overridden.
QString path();
QString filePath(const QString &relative);
// Tests run the program's windows on a folder of their own.
void override(const QString &path);

} // namespace ProgramFolder
