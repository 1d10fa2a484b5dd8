# PostgreSQL clusters of the project's own, sourced by the scripts that make one: the tests'
# throwaway server (tests/postgres/server.sh) and the trial server of `scripts/run.sh
# --server`. Run as root, a server runs as the unprivileged user "postgres" (made by
# Debian's postgresql package), as PostgreSQL requires.

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

pg_require() {
  [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
}

# Runs a command as the owner of the clusters.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Makes the folders, for the clusters' owner.
pg_folders() {
  mkdir -p "$@"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$@"; fi
}

# A new cluster in the folder $1 whose database superuser is $2: UTF-8, the C.UTF-8 locale,
# local connections trusted (a server listens only on a socket in a folder of its own). More
# initdb options may follow.
pg_init() {
  local data=$1 superuser=$2
  shift 2
  pg_as_owner "$pg_bin/initdb" -D "$data" -A trust -U "$superuser" -E UTF8 --locale=C.UTF-8 "$@"
}

# Runs pg_ctl on the cluster in the folder $1 with the arguments that follow.
pg_ctl_on() {
  local data=$1
  shift
  pg_as_owner "$pg_bin/pg_ctl" -D "$data" "$@"
}
