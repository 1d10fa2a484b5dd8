#pragma once
// Backups, restores and the initialisation of the program's database, without widgets, on
// either engine (admin/store/filebackup.cpp, admin/store/serverbackup.cpp).
//
// Every file is written under a temporary name beside its target, checked, and only then
// renamed into place: a failure leaves the target as it was and no partial file behind.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace BackupStore {

// The file a manual backup writes: the chosen name with ".bak" appended, whatever it ends in.
QString manualBackupFile(const QString &chosenName);
// The automatic backup of `day`: backup/<yyyy-MM-dd>.bak in the program folder.
QString dailyBackupFile(const QDate &day);
// The program folder's backup folder, and making it where it is missing.
QString backupFolder();
bool makeBackupFolder(QString *error);

// Writes a checked copy of the open database to `target`, replacing an existing file.
// The target's folder must exist. On failure `error` says why.
bool backupTo(const QString &target, QString *error);
// The automatic backup of `day`, creating the backup folder when it is missing.
bool backupForDay(const QDate &day, QString *error);

struct RestoreResult {
    enum class Outcome {
        Restored,      // the database was replaced and the connection reopened on it
        NotOurs,       // the file is no sound database of this program; nothing changed
        Newer,         // the file was written by a newer program; nothing changed
        Failed,        // copying or replacing failed; the old database is open again
    };
    Outcome outcome = Outcome::Failed;
    QString safetyCopy;  // Restored: where the replaced database was kept, for the clerk
    QString error;

    static RestoreResult notRestored(Outcome outcome, const QString &error) { return {outcome, QString(), error}; }
};

// Replaces the program's database by a copy of `source`. The source must be a sound backup
// holding the program's seven tables, of this program's schema or an older one, which is
// brought up to date on the copy. The database it replaces is first kept under a name made
// of `now`: a copy in the backup folder, or on a server a database of its own. The
// program's connection is closed around the replacement and opened again.
RestoreResult restoreFrom(const QString &source, const QDateTime &now);

// Empties the loaner stock, the loans, the records, the permissions and the operators and
// creates the administrator "0001" without a password, all in one transaction. The scratch
// tables are left alone. Throws SqlError; nothing is changed then.
void initialise();

} // namespace BackupStore
