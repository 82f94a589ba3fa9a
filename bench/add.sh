#!/bin/sh
# Times the add command against maps of 10, 1,000 and 10,000 entries, split
# into the fixed waits, the compile and the rest, with the sandbox's g++ doing
# the real compile. Run on demand, not part of the tests: bench/add.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

# Configuring only provides the generated fixed values; the bench compiles
# just the sources it needs.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
gxx="x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static -municode
  -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -Icommon -Imanager -Itesting
  -I$build/generated"
common=$(ls common/*.cpp | grep -v '_test\.cpp$')
manager=$(ls manager/*.cpp | grep -v -e '_test\.cpp$' -e '_e2e' -e 'zelk_plus\.cpp$')
# shellcheck disable=SC2086
$gxx bench/add_bench.cpp $manager $common -Wl,--wrap=_Z15RebuildLauncherv \
  -o "$build/add_bench.exe"
# shellcheck disable=SC2086
$gxx testing/fake_gxx.cpp testing/unix_command.cpp common/utf8.cpp -o "$build/fake_gxx.exe"

. testing/sandbox-session.sh
enter_sandbox "$build/add-bench-sandbox" "$build/fake_gxx.exe"
cp launcher/zelk_main.cpp launcher/zelk_data.h "$base/"

rc=0
wine "$build/add_bench.exe" >"$sandbox/logs/add.out" 2>"$sandbox/logs/bench.txt" </dev/null || rc=$?
cat "$sandbox/logs/bench.txt"
exit $rc
