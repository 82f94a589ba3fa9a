#!/bin/sh
# The house's style and static analysis, kept by tools: clang-format,
# clang-tidy and cppcheck over our own sources, against the target's
# mingw-w64 headers, and shellcheck over our shell scripts; and that every
# script and Python program starts Wine and sets its environment through
# testing/wine-runner.sh.
# Usage: scripts/lint.sh format|tidy|cppcheck|shellcheck|wine [build-dir]
#        scripts/lint.sh --fix   (formats the sources in place)
set -eu
cd "$(dirname "$0")/.."
check=${1:-}
build=${2:-build/mingw}
# Our source folders, as the positional parameters so that they stay words.
set -- common manager installer launcher testing bench
# Every script of ours: the *.sh files, and the others by their first line.
our_scripts() {
  find .ci scripts testing bench launcher release -type f \( -name '*.sh' -o -name '*.in' -o -perm -u+x \) |
    while read -r f; do
      case "$f" in *.sh) echo "$f" ;; *) head -n 1 "$f" | grep -q '^#!/bin/sh' && echo "$f" ;; esac
    done | sort
}
sources=$(find "$@" -name '*.cpp' -o -name '*.h' | sort)

case "$check" in
--fix)
  # shellcheck disable=SC2086
  clang-format -i $sources
  echo "format: $(echo "$sources" | wc -l) files formatted"
  ;;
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
    grep -E "/($(echo "$@" | tr ' ' '|'))/[^/]*\.cpp$" | sort -u)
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
    -Icommon -Imanager -Iinstaller -Ilauncher -Itesting -I"$build/generated" "$@"
  echo "cppcheck: clean"
  ;;
shellcheck)
  scripts=$(our_scripts)
  # shellcheck disable=SC2086
  shellcheck $scripts
  echo "shellcheck: $(echo "$scripts" | wc -l) scripts clean"
  ;;
wine)
  # Outside the runner (and this file, which names them): a Wine program at a
  # command's start, setarch, or a Wine variable set; comments left out.
  scripts=$(our_scripts | grep -v -e '^testing/wine-runner.sh$' -e '^scripts/lint.sh$')
  start='(^|[;&|(]|\$\(|then|do|else)[[:space:]]*(exec[[:space:]]+)?(wine|wineboot|wine64)([[:space:]]|$)'
  # shellcheck disable=SC2086
  found=$(grep -nE "^[^#]*($start|setarch|(WINEPREFIX|WINEDEBUG|WINEDLLOVERRIDES)=)" $scripts || true)
  # Python alike: a Wine program first in an argument list or a command
  # string, setarch, or a Wine variable set by key or keyword.
  programs=$(find .ci scripts testing bench launcher release -name '*.py' | sort)
  names='(WINEPREFIX|WINEDEBUG|WINEDLLOVERRIDES)'
  program="\\[[[:space:]]*[\"'](wine|wineboot|wine64)[\"']|[\"'](wine|wineboot|wine64)[[:space:]]"
  variable="\\[[\"']${names}[\"']\\][[:space:]]*=([^=]|\$)|[\"']${names}[\"'][[:space:]]*:|[(,][[:space:]]*${names}[[:space:]]*=([^=]|\$)"
  # shellcheck disable=SC2086
  found="$found$(grep -nE "^[^#]*($program|setarch|$variable)" $programs || true)"
  if [ -n "$found" ]; then
    echo "$found"
    echo "wine: start Wine with wine_tool and set its environment with wine_environment (testing/wine-runner.sh)" >&2
    exit 1
  fi
  echo "wine: $(echo "$scripts" | wc -l) scripts and $(echo "$programs" | wc -l) Python programs start Wine through the runner"
  ;;
*)
  echo "usage: scripts/lint.sh format|tidy|cppcheck|shellcheck|wine [build-dir] | --fix" >&2
  exit 2
  ;;
esac
