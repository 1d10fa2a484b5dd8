#pragma once
// Large databases for the benchmarks, in an SQLite file or, with BRENVIK_BENCH_ENGINE=postgresql,
// in the database "brenvik_bench" (made afresh each time) of the server libpq's variables name
// (PGHOST, PGPORT, PGUSER; bench/engines.sh starts one and runs a benchmark on both engines).

#include "sql/gridcolumn.h"

#include <QList>
#include <QString>

namespace BenchDb {

// True when the benchmark runs on the server.
bool onServer();
// Creates a database file with the program's tables at `path`; on the server, the bench
// database afresh.
void create(const QString &path);
// Opens what create made as the program's connection.
void open(const QString &path);
// Adds `rows` service records on the program's connection, numbered from 1: a tenth of
// them waiting for pick-up, a tenth picked up and waiting for repair, the rest repaired,
// and every fifth of those returned.
void fillServiceRecords(int rows);
// Creates a database in `dir` holding `records` service records and opens it as the
// program's connection; returns how long the filling took, in milliseconds.
double openFilled(const QString &dir, int records);
// The number of records a benchmark asks for: its first argument, or 1,000,000.
int recordsWanted(int argc, char *argv[]);
// Opens the database file `path` (made by bench_makedb) as the program's connection; not on
// the server.
void openExisting(const QString &path);
// For a benchmark that writes: when its first argument names a database file (made by
// bench_makedb), opens a copy of it in `dir`, leaving the file as it was; otherwise fills a
// new one in `dir` with the records asked for. Returns what it did, for the report.
QString openCopyOrFilled(const QString &dir, int argc, char *argv[]);
// The history query's 37 columns, with its footers.
QList<GridColumn> historyColumns();

} // namespace BenchDb
