#!/bin/sh
# The costs a user feels, each beside its limit, in one run:
#  - the launcher rebuild that every add and remove waits for, against its
#    floor (the same command and data source with a main that only calls
#    FindExe and FuzzyFind) and an empty wmain, at 0 to 10,000 entries;
#  - zelk <name> starting a trivial program under Wine, against starting it
#    directly and through a .cmd file, with tables of 1 and 10,000 entries,
#    and zelk's list of 1 entry, which checks its build record;
#  - zelk-plus --list at 10,000 entries against --help, and an add at 10,000
#    entries against one at 10, both with a compiler that fails at once.
# Prints the tables, writes bench/results/perf.csv and draws
# bench/results/rebuild.png. Run on demand, not part of the tests:
#   bench/perf.sh [build-dir]
# PERF_REBUILD_ROUNDS, PERF_LAUNCHER_ROUNDS and PERF_MANAGER_ROUNDS change
# how many rounds each part runs.
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"
results=bench/results
rebuild_rounds=${PERF_REBUILD_ROUNDS:-10}
launcher_rounds=${PERF_LAUNCHER_ROUNDS:-60}
manager_rounds=${PERF_MANAGER_ROUNDS:-20}

scripts/ensure-build-packages.sh hyperfine gnuplot-nox python3

bench_build zelk-plus perf_data perf_driver fake_gxx
bench_sandbox perf "$build/testing/fake_gxx.exe"
cp "$build/manager/zelk-plus.exe" launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
sandbox_wine "$build/bench/perf_data.exe" >"$sandbox/logs/perf_data.txt" 2>&1 ||
  { cat "$sandbox/logs/perf_data.txt"; exit 1; }
perf="$sandbox/drive_d/perf"

# The rebuild, with the arguments RebuildLauncher gives the compiler (which
# perf_data wrote), and the same without the data source for the empty wmain.
arguments=$(cat "$perf/compile.txt")
case "$arguments" in
*" zelk_data.cpp "*) ;;
*) echo "no zelk_data.cpp among the compiler's arguments: $arguments" >&2 && exit 1 ;;
esac
compile="x86_64-w64-mingw32-g++-posix $arguments"
compile_empty="x86_64-w64-mingw32-g++-posix $(echo "$arguments" | sed 's/ zelk_data\.cpp / /')"
mkdir -p "$perf/empty"
echo 'int wmain() { return 0; }' >"$perf/empty/zelk_main.cpp"
for n in 0 100 1000 10000; do
  mkdir -p "$perf/rebuild/zelk-$n" "$perf/rebuild/floor-$n"
  cp launcher/zelk_main.cpp launcher/zelk_data.h "$perf/rebuild/zelk-$n/"
  for d in "zelk-$n" "floor-$n"; do
    cp "$perf/rebuild/data-$n.cpp" "$perf/rebuild/$d/zelk_data.cpp"
  done
  # The floor: what the generated file needs of the header, and a main that
  # only calls the two lookups.
  cat >"$perf/rebuild/floor-$n/zelk_data.h" <<'EOF'
#pragma once
#include <cwctype>
#include <string>
#include <vector>
struct ExeEntry {
  const wchar_t* name;
  const wchar_t* path;
};
const wchar_t* FindExe(const wchar_t* name);
std::vector<const ExeEntry*> FuzzyFind(const wchar_t* partial);
EOF
  cat >"$perf/rebuild/floor-$n/zelk_main.cpp" <<'EOF'
#include "zelk_data.h"
int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 0;
  if (FindExe(argv[1])) return 0;
  return static_cast<int>(FuzzyFind(argv[1]).size());
}
EOF
done

# Every round compiles each case once, so a pair shares the machine's state;
# round 0 warms the caches and is left out.
echo "rebuild: $rebuild_rounds rounds" >&2
mkdir -p "$perf/rebuild/rounds"
round=0
while [ "$round" -le "$rebuild_rounds" ]; do
  set --
  for n in 0 100 1000 10000; do
    for d in "zelk-$n" "floor-$n"; do
      set -- "$@" -n "$d" "sh -c 'cd $perf/rebuild/$d && exec $compile'"
    done
  done
  set -- "$@" -n empty "sh -c 'cd $perf/empty && exec $compile_empty'"
  hyperfine -N --runs 1 --style none --export-json "$perf/rebuild/rounds/$round.json" "$@"
  round=$((round + 1))
done
rm "$perf/rebuild/rounds/0.json"

# The launcher under Wine: a trivial console program, started by zelk from
# tables of 1 and 10,000 entries (it is the last entry), directly, and
# through the .cmd file a user would put on the Path instead.
launch="$perf/launch"
(cd "$perf/empty" && $compile_empty)
cp "$perf/empty/zelk.exe" "$launch/trivial.exe"
cp "$perf/empty/zelk.exe" "$perf/new.exe"
printf '@"D:\\perf\\launch\\trivial.exe" %%*\r\n' >"$launch/trivial.cmd"
for n in 1 10000; do
  mkdir -p "$launch/zelk-$n"
  cp launcher/zelk_main.cpp launcher/zelk_data.h "$launch/zelk-$n/"
  cp "$launch/data-$n.cpp" "$launch/zelk-$n/zelk_data.cpp"
  (cd "$launch/zelk-$n" && $compile)
done
# zelk's list reads the build record beside it, then its own image and the
# map when the record names that image: a record as zelk-plus writes it
# (there is no map, which is the empty one) makes it do all of that.
/usr/bin/python3 - "$launch/zelk-1" <<'EOF'
import os, sys
def stamp(name):
    path = os.path.join(sys.argv[1], name)
    data = open(path, "rb").read() if os.path.exists(path) else b""
    digest = 14695981039346656037
    for byte in data:
        digest = ((digest ^ byte) * 1099511628211) % (1 << 64)
    return "%d %016x" % (len(data), digest)
with open(os.path.join(sys.argv[1], "zelk_build.txt"), "w", newline="\n") as f:
    for name in ("zelk.exe", "zelk_data.cpp", "exe-map.json"):
        f.write("%s %s\n" % (name, stamp(name)))
EOF
echo "launcher and manager: $launcher_rounds and $manager_rounds rounds" >&2
sandbox_wine "$build/bench/perf_driver.exe" "$launcher_rounds" "$manager_rounds" \
  >"$perf/starts.csv" 2>&1 || { cat "$perf/starts.csv" "$perf/out.txt"; exit 1; }

mkdir -p "$results"
/usr/bin/python3 bench/perf_report.py "$perf/rebuild/rounds" "$perf/starts.csv" "$results" \
  "$perf/rebuild.dat"
gnuplot <<EOF
set terminal pngcairo size 800,480 font "sans,10"
set output "$results/rebuild.png"
set title "Launcher rebuild (the compile of every add and remove)"
set xlabel "entries in the table"
set ylabel "seconds, median and quartiles"
set yrange [0:*]
set xrange [-0.2:3.2]
set key at graph 0.97, graph 0.42 right top
set grid ytics
set datafile separator "\t"
plot "$perf/rebuild.dat" using 0:2:3:4:xtic(1) with yerrorlines lw 2 title "zelk.exe", \
     "" using 0:5:6:7 with yerrorlines lw 2 title "floor: main calling FindExe and FuzzyFind", \
     "" using 0:(1.3 * \$5) with lines dt 2 lw 1 lc rgb "gray40" title "limit: 1.3 times the floor", \
     "" using 0:8:9:10 with yerrorlines lw 2 title "empty wmain"
EOF
echo "wrote $results/perf.csv and $results/rebuild.png" >&2
