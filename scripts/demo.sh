#!/bin/sh
# The main job: builds zelk, installs it into a private Wine sandbox (drive D:
# is a folder of the build tree) and shows the programs at work there.
set -eu
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

sandbox="$PWD/build/mingw/demo"
testing/sandbox.sh setup "$sandbox" >/dev/null
trap 'testing/sandbox.sh teardown "$sandbox" >/dev/null' EXIT
export WINEPREFIX="$sandbox/prefix" HOME="$sandbox/home" WINEDEBUG=-all LC_ALL=C.UTF-8
base='D:\desktop\系统工具\tovrik'
base_unix="$sandbox/drive_d/desktop/系统工具/tovrik"
cmake --install build/mingw --prefix "$base_unix" >/dev/null

# Each run ends with the closing pause; a line on standard input answers it.
run() {
  printf '\n$ %s\n' "$*"
  printf '\n' | wine "$@" >"$sandbox/out.txt" 2>&1 || true
  cat "$sandbox/out.txt"
  echo
}

printf "Installed into %s:\n" "$base"
ls "$base_unix"
run "$base\\zelk-plus.exe" --help
run "$base\\zelk-path.exe" --check
run "$base\\zelk-path.exe"
run "$base\\zelk-path.exe" --check

# The sandbox's g++ stands in for the user's compiler at its fixed path; it
# runs the real cross compiler. Register a program, watch the launcher being
# rebuilt, start the program by its name, and remove it again.
compiler_dir="$WINEPREFIX/drive_c/mingw64-tool/mingw64/bin"
mkdir -p "$compiler_dir"
cp build/mingw/testing/fake_gxx.exe "$compiler_dir/g++.exe"
run "$base\\zelk-plus.exe" 'C:\windows\system32\hostname.exe'
run "$base\\zelk-plus.exe" --list
run "$base\\zelk.exe"
run "$base\\zelk.exe" hostname
run "$base\\zelk-plus.exe" --remove hostname
