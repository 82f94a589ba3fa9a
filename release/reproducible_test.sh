#!/bin/sh
# Two builds of one commit give the same release archive, byte for byte:
# from two checkouts at different paths, made at different times, built in
# different time zones and under different umasks. Both carry the commit's
# time, in each program's header and on each entry. Offline: the checkouts
# are local clones.
# Usage: reproducible_test.sh SOURCE-DIR WORK-DIR [COMMIT]   (HEAD by default)
set -eu
source=$1
work=$2
commit=${3:-HEAD}
sha=$(git -C "$source" rev-parse --verify "$commit^{commit}")
epoch=$(git -C "$source" log -1 --format=%ct "$sha")
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# build DIR TZ UMASK: a checkout of the commit in DIR, built and packaged.
build() (
  dir=$work/$1
  export TZ="$2"
  umask "$3"
  git clone --quiet --shared --no-checkout "$source" "$dir"
  git -C "$dir" checkout --quiet --detach "$sha"
  cd "$dir"
  {
    env -u SOURCE_DATE_EPOCH cmake --preset mingw -DBUILD_TESTING=OFF
    cmake --build --preset mingw -j 4
  } >"$work/$1.log" 2>&1 || {
    cat "$work/$1.log"
    exit 1
  }
  build/mingw/package-release "$work/$1-package" >/dev/null
)
build one UTC0 022
build second-checkout CST-8 077

status=0
archive=$(basename "$(ls "$work"/one-package/zelk-*-win64.zip)")
for file in "$archive" SHA256SUMS; do
  cmp "$work/one-package/$file" "$work/second-checkout-package/$file" || status=1
done
(cd "$work/one-package" && sha256sum --quiet -c SHA256SUMS) || status=1

# Where they differ, which entries do.
if [ $status -ne 0 ]; then
  for side in one second-checkout; do
    mkdir -p "$work/$side-files"
    (cd "$work/$side-files" && cmake -E tar xf "$work/$side-package/$archive")
  done
  diff -r "$work/one-files" "$work/second-checkout-files" || true
fi

# The commit's time, not the build's: in the shipped programs' headers and
# on the entries, whose zip times go in steps of two seconds, rounded up. The
# programs ship without debug sections.
stamp=$(TZ=UTC0 date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
mkdir -p "$work/shipped"
(cd "$work/shipped" && cmake -E tar xf "$work/one-package/$archive")
for program in zelk-plus.exe zelk-path.exe; do
  header=$(x86_64-w64-mingw32-objdump -p "$work/shipped/$program" | sed -n 's/^Time\/Date[[:space:]]*//p')
  if [ "$header" != "$stamp" ]; then
    echo "$program is stamped $header, not the commit's $stamp"
    status=1
  fi
  debug=$(x86_64-w64-mingw32-objdump -h "$work/shipped/$program" | awk '$2 ~ /^\.debug_/ { printf " %s", $2 }')
  if [ -n "$debug" ]; then
    echo "$program ships with debug sections:$debug"
    status=1
  fi
done
entries=$(TZ=UTC0 zipinfo -T "$work/one-package/$archive" | awk '/^-/ { print $7 }' | sort -u)
expected=$(TZ=UTC0 date -d "@$(((epoch + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')
if [ "$entries" != "$expected" ]; then
  echo "the entries are stamped $entries, not the commit's $expected"
  status=1
fi
exit $status
