/*
 * Resolves program files against the executable's folder, or against the folder last passed to
 * override; overriding with an empty string restores the executable's folder.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {
namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString path()
{
    return overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
}

QString filePath(const QString &relative) { return QDir(path()).filePath(relative); }

void override(const QString &folder) { overridden() = folder; }

} // namespace ProgramFolder
