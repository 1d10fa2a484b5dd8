#pragma once
// The substring indexes of serials, so that a part of a serial is found without reading
// every row: 串码索引 over 串码 and 新串码 of 流水记录, and 领用记录_串码索引 over the spare
// phone's serial of the loans (created in core/schema.cpp). On SQLite they are FTS5 trigram
// tables kept by triggers, on a server pg_trgm GIN indexes; the dialect of each engine
// searches and keeps them (sql/dialect.h).
//
// A writer that inserts many records inserts them through Dialect::insertMany, which on
// SQLite sets the insert trigger aside and indexes the batch in one statement afterwards:
//
//     Sql::Transaction transaction;
//     Sql::dialect().insertMany(SerialIndex::records(), [&] { for (...) insert.exec(...); });
//     transaction.commit();

#include "sql/dialect.h"

namespace SerialIndex {

const SubstringIndex &records();
const SubstringIndex &loans();

} // namespace SerialIndex
