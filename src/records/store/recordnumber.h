#pragma once
// Record numbers: ten decimal digits, zero-filled on the left, counting from 0000000001.
// `编号` numbers one phone, `编号1` one intake save or import.

#include <QString>

namespace RecordNumber {

// The number after `maximum`, the largest value stored so far (empty or a single blank:
// none). Throws a Refusal when its first ten characters are not a number up to 2147483647.
QString after(const QString &maximum);

// Makes the caller's write transaction the only one giving out numbers until it ends, so
// that two desks saving at the same moment never take the same numbers; call it first.
void takeNumbering();

// The next record number (`编号`) or batch number (`编号1`), read on the program's
// connection, so that inside a transaction it sees that transaction's rows.
QString nextRecord();
QString nextBatch();

} // namespace RecordNumber
