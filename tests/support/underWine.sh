#!/usr/bin/env bash
# Runs a test program whose cases read our files through a Windows program under Wine:
#   underWine.sh <test program> <Windows program> [test program arguments]
# The Wine prefix is made for this run in a temporary folder and thrown away afterwards, and its server
# is ended, so that nothing of Wine is left running or left behind. Exit 77 (skipped) where Wine or the
# Windows program (built only where the cross compiler is) is missing.
set -euo pipefail
test_program=$1
windows_program=$2
shift 2

# Debian's wine64 keeps its loader and server out of PATH; the wine package adds launchers there.
find_tool() {  # NAME...
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
    if [ -x "/usr/lib/wine/$name" ]; then
      echo "/usr/lib/wine/$name"
      return 0
    fi
  done
  return 1
}
if ! wine=$(find_tool wine64) || ! wineserver=$(find_tool wineserver wineserver64); then
  echo "skipped: wine64 is not installed"
  exit 77
fi
if [ ! -f "$windows_program" ]; then
  echo "skipped: $windows_program was not built (no x86_64-w64-mingw32-gcc when the build was configured)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/menu-wine.XXXXXX")
export WINEPREFIX=$work/prefix
# Wine keeps its server's socket folder in the temporary folder, one per prefix; this one goes with it.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
export WINEDEBUG=-all
# No desktop menu entries, file associations or Mono and Gecko installers: the prefix is for one
# console program and must not reach out of its folder.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# A console program needs no display; without one Wine opens no window on the test run's screen.
unset DISPLAY WAYLAND_DISPLAY

end_wine() {
  "$wineserver" -k 2>/dev/null || true
  # -k asks the server to end its processes; wait for the server itself before the prefix goes.
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$work"
}
trap end_wine EXIT
# A time-out or Ctrl-C ends the run through the EXIT trap too.
trap 'exit 143' TERM INT HUP

# The server stays up between the programs of the run (by default it ends 3 s after each), so that
# every program start after the first costs milliseconds, not a boot. Bounded: should this script be
# killed before its trap runs, the server still ends itself and its programs a little later.
mkdir -p "$WINEPREFIX"
"$wineserver" -p20
start=$(date +%s%N)
if ! "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log" >&2
  echo "error: the Wine prefix could not be made" >&2
  exit 1
fi
echo "Wine prefix made in $(( ($(date +%s%N) - start) / 1000000 )) ms"

MENU_WINE=$wine MENU_WINDOWS_PROGRAM=$windows_program "$test_program" "$@"
