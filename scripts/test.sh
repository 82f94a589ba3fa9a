#!/bin/sh
# Builds everything for Windows and runs all tests under Wine in a sandbox.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
ctest --preset mingw
