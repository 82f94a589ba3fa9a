#!/bin/sh
# Times naming the next "app" against a 10,000-entry map and prints the figure.
# Run on demand, not part of the tests: bench/naming.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

# Configuring only provides the generated fixed values; the bench compiles
# just the sources it needs, so unrelated half-finished files do not matter.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static -municode \
  -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX \
  -Icommon -Imanager -I"$build/generated" \
  bench/naming_bench.cpp manager/naming.cpp manager/program_map.cpp \
  common/utf8.cpp common/replace_file.cpp -o "$build/naming_bench.exe"

. testing/sandbox-session.sh
enter_sandbox "$build/bench-sandbox"
rc=0
wine "$build/naming_bench.exe" >"$sandbox/logs/bench.out" 2>&1 </dev/null || rc=$?
cat "$sandbox/logs/bench.out"
exit $rc
