#!/bin/sh
# Times the suggestions of a run that finds no program, at 10,000 entries,
# against the 2 ms they may add. Run on demand, not part of the tests:
#   bench/suggest.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")
mkdir -p "$build"
# The launcher's own switches; it needs no generated file.
x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static -municode \
  -Ilauncher bench/suggest_bench.cpp -o "$build/suggest_bench.exe"

. testing/sandbox-session.sh
enter_sandbox "$build/bench-sandbox"
rc=0
wine "$build/suggest_bench.exe" >"$sandbox/logs/suggest.out" 2>&1 </dev/null || rc=$?
cat "$sandbox/logs/suggest.out"
exit $rc
