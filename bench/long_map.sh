#!/bin/sh
# Times zelk-plus --list and an add against maps of 5,000 to 100,000 entries
# with 660-character paths (bench/long_map_bench.cpp), and keeps the table in
# bench/results/long_map.txt. Run on demand, not part of the tests:
# bench/long_map.sh [build-dir [rounds]]
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"
rounds=${2:-3}

bench_build zelk-plus long_map_bench fake_gxx
bench_sandbox long-map "$build/testing/fake_gxx.exe"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
bench_run long_map_bench "$rounds"
cp "$sandbox/logs/bench.txt" bench/results/long_map.txt
