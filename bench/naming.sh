#!/bin/sh
# Times naming the next "app" against a 10,000-entry map and prints the figure.
# Run on demand, not part of the tests: bench/naming.sh [build-dir]
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"

bench_build naming_bench
bench_sandbox naming
bench_run naming_bench
