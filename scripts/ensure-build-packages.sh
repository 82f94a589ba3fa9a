#!/bin/sh
# Installs the Debian packages that the build and the demo need, only when
# missing: the cross compiler, CMake and Ninja, Wine, GoogleTest's sources,
# which the sandbox's stand-in for g++ is built with, and zip for the
# release archive; and the
# packages named as arguments, in the same apt-get run, for what only the
# tests add (scripts/ensure-packages.sh).
# Usage: ensure-build-packages.sh [PACKAGE...]
set -eu
packages="cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest zip $*"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
fi
