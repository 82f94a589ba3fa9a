#!/bin/sh
# Times the suggestions of a run that finds no program, at 10,000 entries,
# against the 2 ms they may add. Run on demand, not part of the tests:
#   bench/suggest.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

bench/build.sh "$build" suggest_bench

. testing/sandbox-session.sh
enter_sandbox "$build/bench-sandbox"
rc=0
sandbox_wine "$build/bench/suggest_bench.exe" >"$sandbox/logs/suggest.out" 2>&1 || rc=$?
cat "$sandbox/logs/suggest.out"
exit $rc
