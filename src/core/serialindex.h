#pragma once
// The serial index 串码索引: SQLite's FTS5 with the trigram tokenizer over 串码 and 新串码
// of 流水记录 (created in core/schema.cpp), so that a part of a serial of three or more
// characters is found without reading every record.
//
// Triggers keep it current in the transaction of every insert, update and delete. A trigger
// costs one index write per record, SQLite writes an FTS5 index out at the end of every
// statement, and any insert trigger makes SQLite copy every page an insert changes into a
// statement journal; so a writer that inserts many records inserts them through bulkInsert:
// the insert trigger is set aside meanwhile and one statement indexes them all afterwards.
//
//     Sql::Transaction transaction;
//     SerialIndex::bulkInsert([&] { for (...) insert.exec(...); });
//     transaction.commit();

#include <QString>

#include <functional>

namespace SerialIndex {

// Runs `insertRecords`, which inserts into 流水记录 inside the caller's transaction, then
// indexes every record it inserted. Throws SqlError; an exception of `insertRecords`
// passes through, and the caller's transaction is to be rolled back then. Only
// `insertRecords` may write to 流水记录 meanwhile: no trigger follows its writes.
void bulkInsert(const std::function<void()> &insertRecords);

// Whether a trigram index can look `text` up: it holds a three-character piece. A shorter
// text is compared with every serial instead.
bool canLookUp(const QString &text);
// `text` as one phrase of FTS5's query language, for a MATCH on this index or on the loans'
// serial index: its three-character pieces in this order, whatever characters it holds.
QString phrase(const QString &text);

} // namespace SerialIndex
