#!/bin/sh
# Runs a test program that needs PowerShell. Without pwsh it is reported
# skipped (exit code 77) on a machine without dotnet, where
# scripts/ensure-packages.sh cannot install it, and fails everywhere else.
# Usage: powershell-test.sh PWSH COMMAND...
set -eu
pwsh=$1
shift
if [ ! -x "$pwsh" ]; then
  echo "no PowerShell at $pwsh; scripts/ensure-packages.sh installs it where dotnet is present"
  command -v dotnet >/dev/null && exit 1
  exit 77
fi
exec "$@"
