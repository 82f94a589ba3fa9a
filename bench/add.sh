#!/bin/sh
# Times the add command against maps of 10, 1,000 and 10,000 entries, split
# into the fixed waits, the compile and the rest, with the sandbox's g++ doing
# the real compile. Run on demand, not part of the tests: bench/add.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

bench/build.sh "$build" add_bench fake_gxx

. testing/sandbox-session.sh
enter_sandbox "$build/add-bench-sandbox" "$build/testing/fake_gxx.exe"
cp launcher/zelk_main.cpp launcher/zelk_data.h "$base/"

rc=0
sandbox_wine "$build/bench/add_bench.exe" >"$sandbox/logs/add.out" 2>"$sandbox/logs/bench.txt" || rc=$?
cat "$sandbox/logs/bench.txt"
exit $rc
