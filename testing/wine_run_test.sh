#!/bin/sh
# wine-run shows a program's output while the program still runs, and ends
# with the program's exit code. The program, cmd.exe, prints a line and then
# waits for a file that this script makes only once it has seen the line.
# Usage: wine_run_test.sh WINE-RUN SCRATCH-DIR
set -eu
wine_run=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
go="$scratch/go"
go_windows="Z:$(echo "$go" | tr / '\134')"
"$wine_run" cmd /c "echo streamed& for /l %i in (0,0,1) do @if exist $go_windows exit 5" \
  >"$scratch/out" 2>&1 &
pid=$!
# Only a guard against waiting for ever when the line never shows.
tries=0
until grep -q streamed "$scratch/out"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    touch "$go"
    wait "$pid" || true
    echo "wine-run showed nothing while the program ran; at its end:" >&2
    cat "$scratch/out" >&2
    exit 1
  fi
  sleep 0.1
done
touch "$go"
rc=0
wait "$pid" || rc=$?
if [ "$rc" -ne 5 ]; then
  echo "wine-run ended with $rc, the program with 5" >&2
  exit 1
fi
echo "wine-run streamed the output and kept exit code 5"
