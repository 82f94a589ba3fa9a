# shellcheck shell=sh
# Sourced by the benchmark scripts after `set -eu`: the frame they share. It
# moves to the top of the source tree and sets $build, the bench's build
# tree, from the script's first argument (build/bench by default).
# bench_build TARGET... builds what the bench needs there (bench/build.sh).
# bench_sandbox NAME [G++-STAND-IN] enters a sandbox of its own for the rest
# of the script (enter_sandbox of testing/sandbox-session.sh, which sets
# $sandbox and $base).
# bench_run PROGRAM [ARGUMENT...] runs bench/PROGRAM.exe of the build tree in
# it: what the program reports on its standard error is printed and kept in
# $sandbox/logs/bench.txt, its standard output (the product's own) in
# $sandbox/logs/PROGRAM.out; it returns the program's exit code.
cd "$(dirname "$0")/.." || exit
build=$(realpath -m "${1:-build/bench}")
# shellcheck source=testing/sandbox-session.sh
. testing/sandbox-session.sh

bench_build() {
  bench/build.sh "$build" "$@"
}

bench_sandbox() {
  enter_sandbox "$build/$1-sandbox" "${2:-}"
}

bench_run() {
  program=$1
  shift
  status=0
  sandbox_wine "$build/bench/$program.exe" "$@" >"$sandbox/logs/$program.out" \
    2>"$sandbox/logs/bench.txt" || status=$?
  cat "$sandbox/logs/bench.txt"
  return $status
}
