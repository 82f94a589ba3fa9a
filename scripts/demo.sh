#!/bin/sh
# The main job: builds zelk, installs it into a private Wine sandbox (drive D:
# is a folder of the build tree) and shows the programs at work there.
set -eu
cd "$(dirname "$0")/.."

# Each step says what it does as it starts: the build alone takes a minute.
step() {
  printf '== %s\n' "$1"
}

step "packages: installing what the build and the demo need, where missing"
scripts/ensure-build-packages.sh
step "build: cross-building zelk into build/mingw"
cmake --preset mingw >/dev/null
cmake --build --preset mingw >/dev/null

# The sandbox's g++ stands in for the user's compiler at its fixed path; it
# runs the real cross compiler.
step "sandbox: a private Wine prefix in build/mingw/demo"
. testing/sandbox-session.sh
enter_sandbox "$PWD/build/mingw/demo" build/mingw/testing/fake_gxx.exe
base_unix=$base
base='D:\desktop\系统工具\tovrik'
cmake --install build/mingw --prefix "$base_unix" >/dev/null

# Output goes to a file, so each run prints its closing prompt without
# waiting on it.
run() {
  printf '\n$ %s\n' "$*"
  sandbox_wine "$@" >"$sandbox/out.txt" 2>&1 || true
  cat "$sandbox/out.txt"
  echo
}

step "demo: the programs at work in the sandbox"
printf "Installed into %s:\n" "$base"
ls "$base_unix"
run "$base\\zelk-plus.exe" --help
run "$base\\zelk-path.exe" --check
run "$base\\zelk-path.exe"
run "$base\\zelk-path.exe" --check

# Register a program, watch the launcher being rebuilt, start the program by
# its name, and remove it again.
run "$base\\zelk-plus.exe" 'C:\windows\system32\hostname.exe'
run "$base\\zelk-plus.exe" --list
run "$base\\zelk.exe"
run "$base\\zelk.exe" hostname
run "$base\\zelk-plus.exe" --remove hostname
