#!/bin/sh
# Times the 10,000-entry case step by step (bench/scale_bench.cpp): the list,
# an add and a remove with the real compile, zelk starting the first, a
# middle and the last entry, and zelk's list. The end-to-end test
# manager/scale_e2e_test.cpp checks the same steps' results. Run on demand,
# not part of the tests: bench/scale.sh [build-dir]
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"

bench_build zelk-plus scale_bench fake_gxx probe_console
bench_sandbox scale "$build/testing/fake_gxx.exe"
mkdir -p "$sandbox/drive_d/scale/programs"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
cp "$build/testing/probe_console.exe" "$sandbox/drive_d/scale/probe.exe"
bench_run scale_bench
