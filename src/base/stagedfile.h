#pragma once
// A file written under a temporary name beside its target and renamed over the target once
// it is complete; removed again when it is never renamed. A program killed before the
// rename leaves "<target>.XXXXXX.tmp" (and SQLite's journal of it) behind, which
// removeLeftovers clears away.

#include <QString>
#include <QTemporaryFile>

class StagedFile {
public:
    explicit StagedFile(const QString &target);

    // Makes the empty temporary file, with the target's permissions where it exists.
    bool create(QString *error);
    QString path() const { return m_file.fileName(); }
    bool moveIntoPlace(QString *error);

    // Removes what killed writers left in `folder`; returns how many files went.
    static int removeLeftovers(const QString &folder);

private:
    QString m_target;
    QTemporaryFile m_file;
};
