#!/usr/bin/env bash
# Installs what is missing and builds the program folder build/dist and the tests, or only
# the targets given (scripts/run.sh builds the target "program": the folder alone).
# Under CI (CI=true) every compiler warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== Installing what is missing"
scripts/setup.sh
werror=OFF
[ "${CI:-}" = true ] && werror=ON
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_WERROR=$werror
elif [ "$werror" = ON ]; then
  cmake -B build -DBRENVIK_WERROR=ON
fi
echo "== Building ${*:-everything}"
cmake --build build ${1:+--target "$@"}
