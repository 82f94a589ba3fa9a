#!/bin/sh
# The house's style and static analysis, kept by tools: clang-format,
# clang-tidy and cppcheck over our own sources, against the target's
# mingw-w64 headers. Usage: scripts/lint.sh format|tidy|cppcheck [build-dir]
set -eu
cd "$(dirname "$0")/.."
check=$1
build=${2:-build/mingw}
folders="common manager installer launcher testing bench"
sources=$(find $folders -name '*.cpp' -o -name '*.h' | sort)

case "$check" in
format)
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $sources
  echo "format: $(echo "$sources" | wc -l) files clean"
  ;;
tidy)
  # clang reads the cross compiler's commands but needs its C++ headers named.
  cxx=$(x86_64-w64-mingw32-g++-posix -print-file-name=include)/c++
  [ -d "$cxx" ] || cxx=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++
  # Only our own files that the build compiles: GoogleTest is not ours.
  files=$(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$build/compile_commands.json" |
    grep -E "/($(echo $folders | tr ' ' '|'))/[^/]*\.cpp$" | sort -u)
  echo "$files" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++ \
    --extra-arg=-isystem"$cxx" --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" \
    --extra-arg=-isystem"$cxx/backward" --extra-arg=-isystem/usr/x86_64-w64-mingw32/include \
    2>/dev/null
  echo "tidy: $(echo "$files" | wc -l) files clean"
  ;;
cppcheck)
  cppcheck --enable=warning,performance,portability --std=c++17 --quiet --error-exitcode=1 \
    --library=windows --library=googletest --suppress=missingIncludeSystem \
    -D_WIN32 -D_WIN64 -D__MINGW64__ -DUNICODE -D_UNICODE \
    -Icommon -Imanager -Iinstaller -Ilauncher -Itesting -I"$build/generated" $folders
  echo "cppcheck: clean"
  ;;
*)
  echo "usage: scripts/lint.sh format|tidy|cppcheck [build-dir]" >&2
  exit 2
  ;;
esac
