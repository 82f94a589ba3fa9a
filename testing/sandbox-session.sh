# shellcheck shell=sh
# Sourced by the demo and the benchmarks, from the top of the source tree.
# enter_sandbox DIR [G++-STAND-IN] makes a private Wine sandbox in DIR for
# the rest of the calling script, stops it when the script exits, and
# exports its Wine environment; with a second argument, that program is put
# at the fixed compiler path. Sets $sandbox and $base (the base directory,
# made empty, as a Linux path). sandbox_wine PROGRAM [ARGUMENT...] runs a
# Windows program there as wine-run does; the caller redirects its output to
# a file, for the reason testing/wine-run.in gives.
. testing/wine-runner.sh

enter_sandbox() {
  sandbox=$1
  testing/sandbox.sh setup "$sandbox" >/dev/null
  trap 'testing/sandbox.sh teardown "$sandbox" >/dev/null' EXIT
  wine_environment "$sandbox"
  if [ -n "${2:-}" ]; then
    mkdir -p "$WINEPREFIX/drive_c/mingw64-tool/mingw64/bin"
    cp "$2" "$WINEPREFIX/drive_c/mingw64-tool/mingw64/bin/g++.exe"
  fi
  base="$sandbox/drive_d/desktop/系统工具/tovrik"
  mkdir -p "$base"
}

# Without standard input, as wine-run runs a program.
sandbox_wine() {
  wine_tool wine "$@" </dev/null
}
