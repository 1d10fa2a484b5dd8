#pragma once
// Large databases for the benchmarks.

#include <QString>

namespace BenchDb {

// Creates a database file with the program's tables at `path`.
void create(const QString &path);
// Adds `rows` service records on the program's connection, numbered from 1: a tenth of
// them waiting for pick-up, a tenth picked up and waiting for repair, the rest repaired,
// and every fifth of those returned.
void fillServiceRecords(int rows);

} // namespace BenchDb
