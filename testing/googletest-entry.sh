#!/bin/sh
# Runs a GoogleTest program under wine-run as its ctest entry, showing its
# output as it comes and ending with its exit code, but failing when the
# program ended before GoogleTest's end of the run: then not all of its
# tests ran, whatever the code says. A process ended from outside, or by a
# crash of Wine's server, can end with 0; with 77, the code of a skip, it
# would pass as skipped. GoogleTest writes the report asked for here only at
# that end, and only this program is asked for it: the programs it starts
# itself write to the same output.
# Usage: googletest-entry.sh WINE-RUN PROGRAM [ARGUMENT...]
set -u
report=$(mktemp)
rm -f "$report"
trap 'rm -f "$report"' EXIT
# Wine's drive Z: is the Linux root.
"$@" "--gtest_output=xml:Z:$report"
rc=$?
if { [ "$rc" -eq 0 ] || [ "$rc" -eq 77 ]; } && [ ! -s "$report" ]; then
  echo "the program ended with exit code $rc before GoogleTest's end of the run:" \
    "not every test ran"
  exit 1
fi
exit "$rc"
