#include "singleinstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &name) : m_lock(lockPath(name))
{
    // Only a dead owner makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire() { return m_lock.tryLock(0); }

QString SingleInstance::lockPath(const QString &name)
{
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
}
