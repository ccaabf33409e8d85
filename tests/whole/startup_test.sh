#!/usr/bin/env bash
# The built program started from a program folder of its own under an X display: it shows its main
# window, sweeps what interrupted writes left, refuses a second copy while it runs, and ends cleanly on
# SIGTERM.
# usage: startup_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

# What writes interrupted by a crash left behind is swept at start; nothing else is.
mkdir -p "$work/game/profiles"
echo half > "$work/game/.varnix.ini.partial-Ab3dE9"
echo half > "$work/game/profiles/.ace.ini.partial-Ab3dE9"
echo mine > "$work/game/.varnix.ini.swp"
start_menu first
first=$started
wait_window 'varnix menu' 200 >/dev/null || { cat "$work/first.log"; fail "no window titled 'varnix menu'"; }
[ ! -e "$work/game/.varnix.ini.partial-Ab3dE9" ] && [ ! -e "$work/game/profiles/.ace.ini.partial-Ab3dE9" ] ||
  fail "temporary files of interrupted writes survived the start"
[ -e "$work/game/.varnix.ini.swp" ] || fail "the start swept a file that is not ours"
sleep 1
"$shot" "$artefacts/startup.png" || fail "no screenshot"

# A second copy shows its refusal and ends without touching the first one's files, not even the
# temporary file of a write the first one has under way.
echo half > "$work/game/.varnix.ini.partial-Zz9yX8"
start_menu second
second=$started
box=$(wait_window 'menu' 100) || fail "the second copy showed no refusal"
"$shot" "$artefacts/second-start.png" || true
xdotool key --window "$box" Return || true
wait_ended "$second" 50 || fail "the second copy did not end after its message"
set +e
wait "$second"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "the second copy ended with $rc"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second start"
[ ! -e "$work/game/varnix.ini" ] || fail "a settings file appeared"
[ -e "$work/game/.varnix.ini.partial-Zz9yX8" ] || fail "the second copy swept the first one's files"

# SIGTERM ends the first copy, giving the desktop back on the way out.
kill -TERM "$first"
wait_ended "$first" 50 || fail "the menu did not end on SIGTERM"
echo "ok: window shown, second copy refused, SIGTERM ends the menu"
