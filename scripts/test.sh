#!/bin/sh
# Builds everything for Windows and runs all tests under Wine in a sandbox.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci
