#!/bin/sh
# Times naming the next "app" against a 10,000-entry map and prints the figure.
# Run on demand, not part of the tests: bench/naming.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

bench/build.sh "$build" naming_bench

. testing/sandbox-session.sh
enter_sandbox "$build/bench-sandbox"
rc=0
sandbox_wine "$build/bench/naming_bench.exe" >"$sandbox/logs/bench.out" 2>&1 || rc=$?
cat "$sandbox/logs/bench.out"
exit $rc
