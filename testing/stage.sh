#!/bin/sh
# Stages the release archive for the end-to-end tests: makes it as a release does,
# checks that it holds exactly the files a user needs, and unpacks it into
# the sandbox's D:\stage, as a user would unpack it.
set -eu
build=$1
stage=$2
archive=$("$build/package-release" "$build/package")
# Exactly what a user needs, at the archive's top level.
expected="LICENSE README.md zelk-path.exe zelk-plus.exe zelk_data.h zelk_main.cpp"
found=$(cmake -E tar tf "$archive" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
if [ "$found" != "$expected" ]; then
  echo "archive holds: $found" >&2
  echo "expected:      $expected" >&2
  exit 1
fi
rm -rf "$stage"
mkdir -p "$stage"
cd "$stage"
cmake -E tar xf "$archive"
echo "staged $(basename "$archive"):"
ls "$stage"
