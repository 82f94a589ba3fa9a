#!/bin/sh
# The launcher builds its own code at -O1, and nothing more: a function that
# a file defines after compiling zelk_main.cpp in keeps the file's -O2, which
# shows as a tail call made with a jump (-foptimize-sibling-calls is -O2's).
# Usage: optimize_scope_test.sh CXX LAUNCHER-SOURCE-DIR
set -eu
cxx=$1
launcher=$2
asm=$("$cxx" -std=c++17 -O2 -S -o - -I"$launcher" -x c++ - <<'CPP'
#define wmain ZelkMainCompiledIn
#include "zelk_main.cpp"
#undef wmain
void AfterTheLauncherCallee();
void AfterTheLauncher() { AfterTheLauncherCallee(); }
CPP
)
body=$(echo "$asm" | sed -n '/^_Z16AfterTheLauncherv:/,/\.seh_endproc/p')
if ! echo "$body" | grep -q 'jmp[[:space:]]*_Z22AfterTheLauncherCalleev'; then
  echo "a function after the launcher's source is not compiled at -O2:" >&2
  echo "$body" >&2
  exit 1
fi
echo "the launcher's -O1 ends with its source"
