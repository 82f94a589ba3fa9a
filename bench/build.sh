#!/bin/sh
# Builds the named targets of the project in a bench's build tree, configured
# as a release build with the test programs available (the benches run the
# sandbox's g++ and the probe). Usage: bench/build.sh BUILD-DIR TARGET...
set -eu
cd "$(dirname "$0")/.."
build=$1
shift
scripts/ensure-build-packages.sh
cmake --no-warn-unused-cli -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "$@" >/dev/null
