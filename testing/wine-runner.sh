# shellcheck shell=sh
# Sourced by every script that runs Wine in a sandbox (wine-run, sandbox.sh,
# sandbox-session.sh and through it the benches and the demo, and a shell of
# kill_sweep.py's for each start), so that the Wine environment and the way
# Wine starts are set here only.
#
# wine_environment DIR exports the Wine environment of the sandbox in DIR:
# its prefix and HOME, no debug output unless WINEDEBUG asks, neither Mono
# nor Gecko, the locale ZELK_TEST_LOCALE names or C.UTF-8, and the sandbox's
# own X display once it has one.
#
# wine_tool PROGRAM [ARGUMENT...] runs one of Wine's programs (wine,
# wineboot) without address-space randomisation: Debian's Wine has no
# preloader to reserve the shared user data page at 0x7ffe0000, and a
# randomly placed heap of the loader now and then covers it, so that a new
# process dies at start ("failed to map the shared user data") and its
# parent's CreateProcessW fails with error 1359. The setting is inherited by
# every process Wine starts.
wine_environment() {
  export WINEPREFIX="$1/prefix" HOME="$1/home"
  export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL="${ZELK_TEST_LOCALE:-C.UTF-8}"
  if [ -s "$1/display" ]; then
    DISPLAY=$(cat "$1/display")
    export DISPLAY
  fi
}

wine_tool() {
  setarch "$(uname -m)" -R "$@"
}
