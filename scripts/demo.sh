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

# Each run's output shows here as the program writes it, so the progress bar
# moves on this terminal as in a Windows console. It goes through a file
# because Wine's own console (script's pty) would show the bar's escape
# sequences and UTF-8 one byte at a time, as text. The closing pause does not
# wait: it waits only when its output is a console, where someone can answer.
run() {
  printf '\n$ %s\n' "$*"
  out=$(mktemp "$sandbox/out.XXXXXX")
  sandbox_wine "$@" >"$out" 2>&1 &
  pid=$!
  tail -f -n +1 -s 0.05 --pid="$pid" "$out"
  wait "$pid" || true
  rm -f "$out"
  echo
}

step "demo: the programs at work in the sandbox"
echo "(Each run ends at its closing prompt without Enter: the prompt waits only in a console, and here the output goes to a file.)"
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

# And zelk taken off again: the Path entry and the profile lines go, the
# check then finds neither.
run "$base\\zelk-path.exe" --uninstall
run "$base\\zelk-path.exe" --check
