#!/bin/sh
# Installs what the tests need, only when missing: the build's packages
# (scripts/ensure-build-packages.sh), then what only the tests add.
set -eu
"$(dirname "$0")/ensure-build-packages.sh"
packages="locales clang-format clang-tidy cppcheck shellcheck xvfb"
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
# Tests of the ANSI code page run Wine under a Chinese locale (code page 936).
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "generating locale zh_CN.UTF-8"
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
# The launcher's table of character widths is checked against Unicode's data.
if ! dpkg-query -W -f='${Status}' unicode-data 2>/dev/null | grep -q "install ok installed"; then
  echo "installing: unicode-data"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq unicode-data >/dev/null
fi
# The launcher's PowerShell completion script is parsed by tree-sitter's
# PowerShell grammar, from the npm registry, kept in build/npm.
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/build/npm"
if [ ! -f "$npm_dir/node_modules/tree-sitter-powershell/package.json" ] ||
  [ ! -f "$npm_dir/node_modules/tree-sitter/package.json" ]; then
  # node and npm may come from Debian's packages or from one nodejs package;
  # g++, make and python3 build the grammar's binding where npm has no
  # prebuilt one.
  missing=""
  command -v node >/dev/null || missing="$missing nodejs"
  command -v npm >/dev/null || missing="$missing npm"
  for p in g++ make python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
  fi
  echo "installing: tree-sitter-powershell (npm)"
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --silent \
    tree-sitter@0.25.0 tree-sitter-powershell@0.26.4 >/dev/null
fi
