#!/usr/bin/env bash
# Installs what is missing, builds, creates a fresh database when there is none, and starts
# the program.
#
# With --server the program runs on a PostgreSQL server of its own instead, as several desks
# would: a cluster in build/pgdata, made once and started when it is not running, listening
# only on a Unix socket in a short folder under /tmp (PostgreSQL's socket paths are short),
# holding the database "brenvik", made once by migrating a fresh database into it. The
# database user is "postgres" when run as root, else the user running it. The server keeps
# running after the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh program
if [ "${1:-}" != "--server" ]; then
  if [ ! -f build/dist/database/database.db ]; then
    echo "== Creating a fresh database"
    build/dist/brenvik-initdb build/dist/database/database.db
  fi
  echo "== Starting the program"
  exec build/dist/brenvik
fi

. scripts/pgcluster.sh
pg_require
data=$PWD/build/pgdata
socket=/tmp/brenvik-$(printf '%s' "$data" | md5sum | cut -c1-10)
if [ "$(id -u)" -eq 0 ]; then user=postgres; else user=$(id -un); fi

if [ ! -f "$data/PG_VERSION" ]; then
  pg_folders "$data"
  pg_init "$data" "$user" >build/pgdata-initdb.log
  pg_as_owner tee -a "$data/postgresql.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$socket'
CONF
fi
# Only the server's owner (and root) may reach the socket: connections through it are trusted.
pg_folders "$socket"
chmod 700 "$socket"
pg_ctl_on "$data" status >/dev/null 2>&1 || pg_ctl_on "$data" -l "$data/server.log" -w start >/dev/null

database="postgresql:///brenvik?host=$socket"
[ "$user" = "$(id -un)" ] || database="$database&user=$user"
if [ -z "$(psql -h "$socket" -U "$user" -d postgres -Atc "select 1 from pg_database where datname = 'brenvik'")" ]; then
  echo "== Creating the database brenvik on the server"
  fresh=$(mktemp -d)
  build/dist/brenvik-initdb "$fresh/brenvik.db"
  createdb -h "$socket" -U "$user" brenvik
  if ! build/dist/brenvik-migrate "$fresh/brenvik.db" "$database"; then
    dropdb -h "$socket" -U "$user" brenvik
    rm -rf "$fresh"
    exit 1
  fi
  rm -rf "$fresh"
fi
echo "== Starting the program on the server"
exec env BRENVIK_DATABASE="$database" build/dist/brenvik
