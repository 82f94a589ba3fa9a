#!/bin/sh
# Times PowerShell completing "zelk <partial>" with zelk's completion script
# loaded as the README says and 10,000 names registered (TabExpansion2, what
# a Tab press runs), against the zelk --complete-codes run inside it, so the
# difference is the script's own work: in the full language and in
# ConstrainedLanguage, each in a PowerShell of its own, side by side. Run on
# demand, not part of the tests:
#   bench/completion.sh [build-dir]
# COMPLETION_ROUNDS changes how many rounds each case runs.
set -eu
# shellcheck source=bench/frame.sh
. "$(dirname "$0")/frame.sh"
rounds=${COMPLETION_ROUNDS:-20}
pwsh="$PWD/build/powershell/pwsh"

bench_build perf_data
if [ ! -x "$pwsh" ]; then
  echo "no PowerShell at $pwsh; scripts/ensure-packages.sh installs it where dotnet is present" >&2
  exit 1
fi

bench_sandbox completion
sandbox_wine "$build/bench/perf_data.exe" >"$sandbox/logs/perf_data.txt" 2>&1 ||
  { cat "$sandbox/logs/perf_data.txt"; exit 1; }
# The launcher for 10,000 entries, compiled with the arguments RebuildLauncher
# gives the compiler (which perf_data wrote).
cp launcher/zelk_main.cpp launcher/zelk_data.h "$base/"
cp "$sandbox/drive_d/perf/launch/data-10000.cpp" "$base/zelk_data.cpp"
arguments=$(cat "$sandbox/drive_d/perf/compile.txt")
# shellcheck disable=SC2086 # the arguments are words
(cd "$base" && x86_64-w64-mingw32-g++-posix $arguments)

# PowerShell's D: is a folder of its own where zelk.exe starts the real one
# under Wine, as wine-run does, its output through a file as
# testing/wine-run.in explains.
mirror="$sandbox/powershell-d"
stand_in="$mirror/desktop/系统工具/tovrik/zelk.exe"
mkdir -p "$(dirname "$stand_in")"
cat >"$stand_in" <<EOF2
#!/bin/sh
. '$PWD/testing/wine-runner.sh'
wine_environment '$sandbox'
log=\$(mktemp "$sandbox/logs/zelk.XXXXXX")
wine_tool wine 'D:\\desktop\\系统工具\\tovrik\\zelk.exe' "\$@" >"\$log" 2>&1 </dev/null
rc=\$?
cat "\$log"
rm -f "\$log"
exit \$rc
EOF2
chmod +x "$stand_in"

export POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off
for language in FullLanguage ConstrainedLanguage; do
  "$pwsh" -NoProfile -NonInteractive -File bench/completion_bench.ps1 -Mirror "$mirror" \
    -Rounds "$rounds" -Language "$language" -Out "$sandbox/logs/completion-$language.xml"
done
"$pwsh" -NoProfile -NonInteractive -File bench/completion_bench.ps1 -Report "$sandbox/logs"
