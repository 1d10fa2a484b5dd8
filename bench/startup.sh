#!/usr/bin/env bash
# Times the program's start, from launch to the login dialog, on a database of 1,000,000
# service records, in a virtual X display. Needs xvfb and xdotool (apt-get install xvfb xdotool).
# Usage: bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
cmake --build "$build" --target brenvik bench_makedb >/dev/null
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/dist/." "$work/"
mkdir -p "$work/database"
"$build/bench/bench_makedb" "$work/database/database.db" 1000000
Xvfb :91 -screen 0 1280x800x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
export DISPLAY=:91
for run in 1 2 3; do
  start=$(date +%s%N)
  "$work/brenvik" >/dev/null 2>&1 & program=$!
  # Poll every 10 ms (xdotool's own --sync waits half a second between looks).
  until xdotool search --name '^系统登陆$' >/dev/null 2>&1; do
    kill -0 $program 2>/dev/null || { echo "the program ended (is another instance running?)"; exit 1; }
    sleep 0.01
  done
  end=$(date +%s%N)
  echo "run $run: login dialog after $(( (end - start) / 1000000 )) ms"
  kill $program; wait $program 2>/dev/null || true
done
