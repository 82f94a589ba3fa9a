#!/bin/sh
# Stages the release archive for the end-to-end tests: builds it with CPack
# and unpacks it into the sandbox's D:\stage, as a user would unpack it.
set -eu
build=$1
stage=$2
cd "$build"
cpack -G ZIP -B "$build/package" >/dev/null
archive=$(ls "$build"/package/zelk-*-win64.zip)
rm -rf "$stage"
mkdir -p "$stage"
cd "$stage"
cmake -E tar xf "$archive"
echo "staged $(basename "$archive"):"
ls "$stage"
