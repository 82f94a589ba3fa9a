#!/bin/sh
# Times the 10,000-entry case step by step (bench/scale_bench.cpp): the list,
# an add and a remove with the real compile, zelk starting the first, a
# middle and the last entry, and zelk's list. The end-to-end test
# manager/scale_e2e_test.cpp checks the same steps' results. Run on demand,
# not part of the tests: bench/scale.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

bench/build.sh "$build" zelk-plus scale_bench fake_gxx probe_console

. testing/sandbox-session.sh
enter_sandbox "$build/scale-sandbox" "$build/testing/fake_gxx.exe"
mkdir -p "$sandbox/drive_d/scale/programs"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
cp "$build/testing/probe_console.exe" "$sandbox/drive_d/scale/probe.exe"

rc=0
sandbox_wine "$build/bench/scale_bench.exe" >"$sandbox/logs/scale.out" 2>"$sandbox/logs/bench.txt" || rc=$?
cat "$sandbox/logs/bench.txt"
exit $rc
