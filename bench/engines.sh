#!/usr/bin/env bash
# Runs one benchmark on both engines, one after the other: on an SQLite file, then on a
# throwaway PostgreSQL server in a temporary folder that waits for its disk as a desk's
# server does. Build folder: build/.
#     bench/engines.sh bench_history [records]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$1
shift
cmake --build build --target "$bench" >/dev/null
server=/tmp/brenvik-bench-pg
tests/postgres/server.sh start "$server" --durable
trap 'tests/postgres/server.sh stop "$server"' EXIT
echo "== $bench on SQLite"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "build/bench/$bench" "$@"
echo "== $bench on PostgreSQL"
PGHOST=$server PGUSER=postgres PGDATABASE=postgres BRENVIK_BENCH_ENGINE=postgresql \
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "build/bench/$bench" "$@"
