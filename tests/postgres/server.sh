#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: "start DIR" makes a new cluster in DIR (trust
# authentication, its socket in DIR, no TCP port) and starts it; "stop DIR" stops it and
# removes DIR. The tests' server does not wait for the disk; "start DIR --durable" makes one
# that does, as a desk's server would, for the benchmarks. Run as root, the server runs as
# the unprivileged user "postgres"
# (scripts/pgcluster.sh); the tests connect as the database user "postgres" through the
# socket.
set -euo pipefail
action=$1
dir=$2
durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[ "${3:-}" = --durable ] && durability=""
. "$(dirname "$0")/../../scripts/pgcluster.sh"
pg_require

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    pg_ctl_on "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  stop
  pg_folders "$dir"
  pg_init "$dir/data" postgres --no-sync >"$dir/initdb.log"
  pg_ctl_on "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses='' $durability -c max_connections=200" \
    start >/dev/null
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start DIR [--durable] | stop DIR" >&2
  exit 2
  ;;
esac
