#pragma once
// One running instance per machine: a lock file in the temporary folder, named after the
// program. A lock left by a process that no longer runs does not block.

#include <QLockFile>
#include <QString>

class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    // False when another running instance holds the lock.
    bool acquire();
    static QString lockPath(const QString &name);

private:
    QLockFile m_lock;
};
