#!/bin/sh
# Makes or removes the private Wine sandbox that every test runs in: its own
# prefix and HOME, drive D: mapped to a folder of its own, a real Documents
# folder, and one wineserver kept alive for the whole test run.
set -eu
action=$1
sandbox=$2
export WINEPREFIX="$sandbox/prefix" HOME="$sandbox/home"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8

case "$action" in
setup)
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$sandbox"
  mkdir -p "$sandbox/home" "$sandbox/drive_d" "$sandbox/logs"
  wineboot -i >"$sandbox/logs/wineboot.log" 2>&1 </dev/null
  wineserver -w
  ln -s ../../drive_d "$WINEPREFIX/dosdevices/d:"
  # A fresh prefix links the shell folders into HOME; give Documents a real folder.
  for docs in "$WINEPREFIX"/drive_c/users/*/Documents; do
    if [ -L "$docs" ]; then rm "$docs" && mkdir "$docs"; fi
  done
  wineserver -p >"$sandbox/logs/wineserver.log" 2>&1 </dev/null
  echo "sandbox ready: $sandbox"
  ;;
teardown)
  wineserver -k 2>/dev/null || true
  echo "sandbox stopped"
  ;;
*)
  echo "usage: sandbox.sh setup|teardown DIR" >&2
  exit 2
  ;;
esac
