#!/usr/bin/env bash
# Installs what is missing, builds, creates a fresh database when there is none, and starts
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
[ -f build/dist/database/database.db ] || build/dist/brenvik-initdb build/dist/database/database.db
exec build/dist/brenvik
