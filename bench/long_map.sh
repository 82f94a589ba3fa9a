#!/bin/sh
# Times zelk-plus --list and an add against maps of 5,000 to 100,000 entries
# with 660-character paths (bench/long_map_bench.cpp), and keeps the table in
# bench/results/long_map.txt. Run on demand, not part of the tests:
# bench/long_map.sh [build-dir [rounds]]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")
rounds=${2:-3}

bench/build.sh "$build" zelk-plus long_map_bench fake_gxx

. testing/sandbox-session.sh
enter_sandbox "$build/long-map-sandbox" "$build/testing/fake_gxx.exe"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"

rc=0
sandbox_wine "$build/bench/long_map_bench.exe" "$rounds" \
  >"$sandbox/logs/long_map.out" 2>"$sandbox/logs/bench.txt" || rc=$?
cat "$sandbox/logs/bench.txt"
if [ "$rc" -eq 0 ]; then cp "$sandbox/logs/bench.txt" bench/results/long_map.txt; fi
exit $rc
