#include "serialindex.h"

#include "sql/sql.h"

namespace SerialIndex {
namespace {

const QString InsertTrigger = QStringLiteral("串码索引_新增");

} // namespace

void bulkInsert(const std::function<void()> &insertRecords)
{
    // New records get rowids above the largest one so far.
    const qint64 lastBefore =
        Sql::scalar(QStringLiteral("select coalesce(max(rowid), 0) from 流水记录")).toLongLong();
    // With any trigger on its inserts, SQLite keeps a statement journal for every insert
    // into 流水记录: a copy of each table and index page the row changes, which doubles the
    // cost of a row. The insert trigger is set aside for the batch and created again in the
    // same transaction (a rollback brings it back as well).
    const QString trigger =
        Sql::text(Sql::scalar(QStringLiteral("select sql from sqlite_master where type = 'trigger' and name = ?"),
                              {InsertTrigger}));
    Sql::exec(QStringLiteral("drop trigger \"%1\"").arg(InsertTrigger));
    try {
        insertRecords();
    } catch (...) {
        try {
            Sql::exec(trigger);
        } catch (const SqlError &) {
            // The caller's rollback brings the trigger back as well.
        }
        throw;
    }
    Sql::exec(QStringLiteral("insert into 串码索引(rowid, 串码, 新串码)"
                             " select rowid, 串码, 新串码 from 流水记录 where rowid > ?"),
              {lastBefore});
    Sql::exec(trigger);
}

bool canLookUp(const QString &text) { return text.toUcs4().size() >= 3; }

QString phrase(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace SerialIndex
