/*
 * Stages a file under a temporary name beside its target. create makes the file through
 * QTemporaryFile and closes it again so that other code can fill path(). moveIntoPlace renames it
 * over the target and only then turns off auto-removal, so a StagedFile destroyed without a
 * successful move deletes its file.
 */
#include "stagedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <system_error>

StagedFile::StagedFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath()),
      m_file(m_target + QStringLiteral(".XXXXXX.tmp"))
{
}

bool StagedFile::create(QString *error)
{
    if (!m_file.open()) {
        *error = m_file.errorString();
        return false;
    }
    m_file.close();
    const QFileDevice::Permissions ordinary = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // An existing target's permissions carry over; otherwise the file gets owner read-write plus
    // read for group and others.
    m_file.setPermissions(QFileInfo::exists(m_target) ? QFile::permissions(m_target) : ordinary);
    return true;
}

bool StagedFile::moveIntoPlace(QString *error)
{
    std::error_code code;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(QFile::encodeName(path()).toStdString(), QFile::encodeName(m_target).toStdString(), code);
    if (code) {
        *error = QString::fromLocal8Bit(code.message().c_str());
        return false;
    }
    m_file.setAutoRemove(false);
    return true;
}

int StagedFile::removeLeftovers(const QString &folder)
{
    // Only the names this class makes: a target's name, six letters of QTemporaryFile's, .tmp.
    static const QRegularExpression leftover(QStringLiteral("\\.[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?$"));
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (leftover.match(file.fileName()).hasMatch() && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
