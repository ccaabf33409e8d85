#!/usr/bin/env bash
# The road of a real engine, a Windows program under Wine: the program folder gets the Windows stand-in
# and Pontel.dll of BITS (64 by default; 32 is the real engine's kind, and needs wine and wine32) through
# tools/windowsEngine.sh, the player starts a single-player game,
# the menu starts the engine through Wine, the plug-in reports the start and the end over the menu's
# loopback channel, and the won game earns its medal; the music stops for the game and comes back.
# Skipped (77) where Wine or the cross-built Windows programs are missing.
# usage: wineRoad_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER BUILD_FOLDER TOOLS_FOLDER [BITS]
set -euo pipefail
game=$1 shot=$2 artefacts=$3 build=$4 tools=$5 bits=${6:-64}
if [ "$bits" = 32 ]; then dll=$build/plugin/x86/Pontel.dll; else dll=$build/plugin/x64/Pontel.dll; fi

source "$(dirname "$0")/wine.sh"
if [ -z "${VARNIX_WHOLE_DISPLAY:-}" ]; then
  find_wine wine wine64 >/dev/null || { echo "skipped: no Wine"; exit 77; }
  # A 32-bit program needs the wine launcher and Wine's 32-bit half, which Debian packages for i386.
  if [ "$bits" = 32 ] && { ! command -v wine >/dev/null || ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null |
                            grep -q "install ok installed"; }; then
    echo "skipped: no 32-bit Wine (wine and wine32)"
    exit 77
  fi
  for f in "$build/tools/acknex/win$bits/acknex.exe" "$dll"; do
    [ -f "$f" ] || { echo "skipped: $f was not built (no MinGW cross compiler)"; exit 77; }
  done
fi
wine=$(find_wine wine wine64)
wineserver=$(find_wine wineserver wineserver64)

# The engine started by the menu inherits this: it wins at once and closes.
export VARNIX_ACKNEX_SCRIPT=win,close VARNIX_TRACE_MUSIC=1
source "$(dirname "$0")/lib.sh"

# A Wine prefix of the test's own, its server's folder inside the test's folder too; made before the
# menu starts, so the game does not wait for it. The server goes with the test.
export WINEPREFIX=$work/wine WINEDEBUG=-all TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
trap '"$wineserver" -k 2>/dev/null || true; cleanup' EXIT
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "no Wine prefix"; }
"$tools/windowsEngine.sh" "$work/game" "$build" "$bits" >/dev/null || fail "the Windows engine could not be laid out"
[ "$(head -c 2 "$work/game/bin/acknex.exe")" = "MZ" ] || fail "bin/acknex.exe is no Windows program"

first_profile ace
# Wine's start takes a few seconds; the menu scores the game after its pause.
win_first_map 300 ace
[ "$(ini_value "$work/game/varnix.ini" single result)" = "none" ] || fail "the win was not consumed"
[ "$(ini_value "$work/game/profiles/ace.ini" single status)" = "$status" ] || fail "the profile does not hold the medal"
expect_music_back
[ ! -s "$work/game/menuError.log" ] || fail "errors were logged"

leave_single_player
echo "ok: a Windows engine under Wine reported its start and end, and the won game earned its medal"
