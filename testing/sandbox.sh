#!/bin/sh
# Makes or removes the private Wine sandbox that every test runs in: its own
# prefix and HOME, drive D: mapped to a folder of its own, a real Documents
# folder, one wineserver kept alive for the whole test run, and, when asked
# with "display", an X display of its own for windows and window messages
# (its name in DIR/display). The demo and the benches need no display.
# Usage: sandbox.sh setup DIR [display] | sandbox.sh teardown DIR
set -eu
action=$1
sandbox=$2
display=${3:-}
# shellcheck source=testing/wine-runner.sh
. "$(dirname "$0")/wine-runner.sh"
wine_environment "$sandbox"

# Only the Xvfb this sandbox started, by the id it wrote down.
stop_display() {
  if [ -s "$sandbox/xvfb.pid" ]; then
    kill "$(cat "$sandbox/xvfb.pid")" 2>/dev/null || true
    rm -f "$sandbox/xvfb.pid" "$sandbox/display"
  fi
}

# Xvfb picks a display number that no other sandbox or X server holds and
# reports it once it accepts clients.
start_display() {
  number="$sandbox/logs/xvfb.display"
  : >"$number"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$number" \
    </dev/null >"$sandbox/logs/xvfb.log" 2>&1 &
  echo $! >"$sandbox/xvfb.pid"
  tries=0
  until [ "$(wc -l <"$number")" -ge 1 ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$(cat "$sandbox/xvfb.pid")" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$sandbox/logs/xvfb.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo ":$(head -n 1 "$number")" >"$sandbox/display"
  export DISPLAY
  DISPLAY=$(cat "$sandbox/display")
}

case "$action" in
setup)
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  stop_display
  rm -rf "$sandbox"
  mkdir -p "$sandbox/home" "$sandbox/drive_d" "$sandbox/logs"
  if [ "$display" = display ]; then start_display; fi
  wine_tool wineboot -i >"$sandbox/logs/wineboot.log" 2>&1 </dev/null
  wineserver -w
  ln -s ../../drive_d "$WINEPREFIX/dosdevices/d:"
  # A fresh prefix links the shell folders into HOME; give Documents a real folder.
  for docs in "$WINEPREFIX"/drive_c/users/*/Documents; do
    if [ -L "$docs" ]; then rm "$docs" && mkdir "$docs"; fi
  done
  wineserver -p >"$sandbox/logs/wineserver.log" 2>&1 </dev/null
  echo "sandbox ready: $sandbox (display ${DISPLAY:-none})"
  ;;
teardown)
  wineserver -k 2>/dev/null || true
  stop_display
  echo "sandbox stopped"
  ;;
*)
  echo "usage: sandbox.sh setup DIR [display] | sandbox.sh teardown DIR" >&2
  exit 2
  ;;
esac
