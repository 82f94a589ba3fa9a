#!/bin/sh
# Times the 10,000-entry case step by step (bench/scale_bench.cpp): the list,
# an add and a remove with the real compile, zelk starting the first, a
# middle and the last entry, and zelk's list. The end-to-end test
# manager/scale_e2e_test.cpp checks the same steps' results. Run on demand,
# not part of the tests: bench/scale.sh [build-dir]
set -eu
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/bench}")

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target zelk-plus >/dev/null
gxx="x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static -municode
  -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -Icommon -Imanager -Itesting
  -I$build/generated"
# shellcheck disable=SC2086
$gxx bench/scale_bench.cpp manager/program_map.cpp common/utf8.cpp common/replace_file.cpp \
  -o "$build/scale_bench.exe"
# shellcheck disable=SC2086
$gxx testing/fake_gxx.cpp testing/unix_command.cpp common/utf8.cpp -o "$build/fake_gxx.exe"
# shellcheck disable=SC2086
$gxx testing/probe.cpp common/utf8.cpp -lshell32 -o "$build/probe.exe"

. testing/sandbox-session.sh
enter_sandbox "$build/scale-sandbox" "$build/fake_gxx.exe"
mkdir -p "$sandbox/drive_d/scale/programs"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
cp "$build/probe.exe" "$sandbox/drive_d/scale/"

rc=0
wine "$build/scale_bench.exe" >"$sandbox/logs/scale.out" 2>"$sandbox/logs/bench.txt" </dev/null || rc=$?
cat "$sandbox/logs/bench.txt"
exit $rc
