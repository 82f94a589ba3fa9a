#!/bin/sh
# Times the add command against maps of 10, 1,000 and 10,000 entries, split
# into the fixed waits, the compile and the rest, with the sandbox's g++ doing
# the real compile. Run on demand, not part of the tests: bench/add.sh [build-dir]
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"

bench_build add_bench fake_gxx
bench_sandbox add "$build/testing/fake_gxx.exe"
cp launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
bench_run add_bench
