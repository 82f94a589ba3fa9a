#!/bin/sh
# A GoogleTest program's entry passes only when the program ran its tests to
# GoogleTest's end of the run: a program that ends itself halfway with 0 or with the
# skip code 77 fails, while a pass, a skip and a failure keep their codes.
# And every entry that runs a test program runs it so.
# Usage: googletest_entry_test.sh BUILD-DIR WINE-RUN TEST-PROGRAM
set -u
build=$1
wine_run=$2
program=$3
entry="$(dirname "$0")/googletest-entry.sh"
failed=0

# expect FILTER PLAIN-CODE ENTRY-CODE: the child case's code without the
# entry's check and with it.
expect() {
  filter="--gtest_also_run_disabled_tests --gtest_filter=TestMainChild.DISABLED_$1"
  # shellcheck disable=SC2086
  "$wine_run" "$program" $filter >/dev/null 2>&1
  plain=$?
  # shellcheck disable=SC2086
  "$entry" "$wine_run" "$program" $filter >/dev/null 2>&1
  checked=$?
  if [ "$plain" -ne "$2" ] || [ "$checked" -ne "$3" ]; then
    echo "$1: exit code $plain alone and $checked as an entry, expected $2 and $3" >&2
    failed=1
  fi
}

expect Passes 0 0
expect Skips 77 77
expect Fails 1 1
expect EndsItselfWithZero 0 1
expect EndsItselfWithTheSkipCode 77 1
expect 'Passes --gtest_repeat=2' 0 0

# Every entry that runs a test program under wine-run (this one aside) goes
# through the check.
unchecked=$(ctest --test-dir "$build" -C Slow -N -V 2>/dev/null | grep 'Test command:' |
  grep 'wine-run"\? "[^"]*\.exe"' | grep -v -e 'googletest-entry\.sh"\? "[^"]*wine-run"' \
  -e 'googletest_entry_test\.sh')
if [ -n "$unchecked" ]; then
  echo "entries without the check of GoogleTest's end of the run:" >&2
  echo "$unchecked" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "only a run to GoogleTest's end passes"
exit "$failed"
