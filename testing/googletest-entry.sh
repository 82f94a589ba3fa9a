#!/bin/sh
# Runs a GoogleTest program as its ctest entry, showing its output as it
# comes and ending with its exit code, but failing when the program ended
# without GoogleTest's summary: then not all of its tests ran, whatever the
# code says. A process ended from outside, or by a crash of Wine's server,
# can end with 0; with 77, the code of a skip, it would pass as skipped.
# Usage: googletest-entry.sh COMMAND...
set -u
log=$(mktemp)
trap 'rm -f "$log" "$log.rc"' EXIT
{
  "$@"
  echo $? >"$log.rc"
} 2>&1 | tee "$log"
rc=$(cat "$log.rc")
if [ "$rc" -eq 0 ] || [ "$rc" -eq 77 ]; then
  # Each run of the tests (there may be several, with --gtest_repeat) opens
  # with its count and ends with the summary's.
  began=$(grep -c '^\[==========\] Running ' "$log")
  ended=$(grep -c '^\[==========\] .* ran\.' "$log")
  if [ "$began" -eq 0 ] || [ "$began" -ne "$ended" ]; then
    echo "the program ended with exit code $rc but without GoogleTest's summary:" \
      "not every test ran"
    exit 1
  fi
fi
exit "$rc"
