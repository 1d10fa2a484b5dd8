#include "serialindex.h"

#include "platform/sql.h"

namespace SerialIndex {

void bulkInsert(const std::function<void()> &insertRecords)
{
    // New records get rowids above the largest one so far.
    const qint64 lastBefore =
        Sql::scalar(QStringLiteral("select coalesce(max(rowid), 0) from 流水记录")).toLongLong();
    // While 串码索引_批量 holds a row, the insert trigger indexes nothing.
    Sql::exec(QStringLiteral("insert into 串码索引_批量 default values"));
    try {
        insertRecords();
    } catch (...) {
        try {
            Sql::exec(QStringLiteral("delete from 串码索引_批量"));
        } catch (const SqlError &) {
            // The caller's rollback takes the row away as well.
        }
        throw;
    }
    Sql::exec(QStringLiteral("insert into 串码索引(rowid, 串码, 新串码)"
                             " select rowid, 串码, 新串码 from 流水记录 where rowid > ?"),
              {lastBefore});
    Sql::exec(QStringLiteral("delete from 串码索引_批量"));
}

} // namespace SerialIndex
