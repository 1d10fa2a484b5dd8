#!/usr/bin/env bash
# Installs what is missing and builds the program folder build/dist (and the tests).
# Under CI (CI=true) every compiler warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
[ "${CI:-}" = true ] && werror=ON
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_WERROR=$werror
elif [ "$werror" = ON ]; then
  cmake -B build -DBRENVIK_WERROR=ON
fi
cmake --build build
