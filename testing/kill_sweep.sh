#!/bin/sh
# The kill-point sweep: an add and a remove of zelk-plus killed outright (as
# Task Manager or taskkill /f would) at each of their requests to the system
# and at points of the compile, each time followed by the same command again
# and by zelk, which must then list exactly the map; see kill_sweep.py. In a
# sandbox of its own, on demand: testing/kill_sweep.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target zelk-plus fake_gxx >/dev/null
else
  bench/build.sh "$build" zelk-plus fake_gxx
fi
# strace kills the run at a chosen request; python3 drives the sweep.
scripts/ensure-build-packages.sh strace python3

. testing/sandbox-session.sh
enter_sandbox "$build/kill-sweep-sandbox" "$build/testing/fake_gxx.exe"
mkdir -p "$sandbox/stage"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$sandbox/stage/"
python3 testing/kill_sweep.py "$sandbox" "$base"
