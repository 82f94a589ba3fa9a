#!/bin/sh
# Installs what the tests need, only when missing: the build's packages
# (scripts/ensure-build-packages.sh), then what only the tests add.
set -eu
# Unicode's data is what the launcher's table of character widths is
# checked against; git and unzip make and read the release test's two builds.
"$(dirname "$0")/ensure-build-packages.sh" locales clang-format clang-tidy cppcheck shellcheck \
  xvfb unicode-data git unzip
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Tests of the ANSI code page run Wine under a Chinese locale (code page 936).
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "generating locale zh_CN.UTF-8"
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
# PowerShell 7, for the tests in which PowerShell reads and runs what zelk
# writes: the .NET tool, with dotnet's and NuGet's own files, in
# build/powershell, so nothing lands in the user's home. Without dotnet those
# tests report themselves skipped.
ps_dir="$(cd "$(dirname "$0")/.." && pwd)/build/powershell"
ps_version=7.6.9
if [ ! -d "$ps_dir/.store/powershell/$ps_version" ] && command -v dotnet >/dev/null; then
  echo "installing: PowerShell $ps_version (dotnet tool)"
  rm -rf "$ps_dir"
  mkdir -p "$ps_dir/home"
  HOME="$ps_dir/home" DOTNET_CLI_HOME="$ps_dir/home" NUGET_PACKAGES="$ps_dir/packages" \
    DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet tool install PowerShell --version "$ps_version" --tool-path "$ps_dir" >/dev/null
fi
