#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: "start DIR" makes a new cluster in DIR (trust
# authentication, its socket in DIR, no TCP port) and starts it; "stop DIR" stops it and
# removes DIR. The tests' server does not wait for the disk; "start DIR --durable" makes one
# that does, as a desk's server would, for the benchmarks. Run as root, the server runs as the unprivileged user "postgres" (made by
# Debian's postgresql package), as PostgreSQL requires; the tests connect as the database
# user "postgres" through the socket.
set -euo pipefail
action=$1
dir=$2
durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[ "${3:-}" = --durable ] && durability=""
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  stop
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses='' $durability -c max_connections=200" \
    start >/dev/null
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
