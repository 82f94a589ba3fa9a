#!/bin/sh
# Times the suggestions of a run that finds no program, at 10,000 entries,
# against the 2 ms they may add. Run on demand, not part of the tests:
#   bench/suggest.sh [build-dir]
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"

bench_build suggest_bench
bench_sandbox suggest
bench_run suggest_bench
