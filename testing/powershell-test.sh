#!/bin/sh
# Runs a test program that needs PowerShell, or reports it skipped (exit code
# 77) with the reason when there is none.
# Usage: powershell-test.sh PWSH COMMAND...
set -eu
pwsh=$1
shift
if [ ! -x "$pwsh" ]; then
  echo "skipped: no PowerShell at $pwsh; scripts/ensure-packages.sh installs it where dotnet is present"
  exit 77
fi
exec "$@"
