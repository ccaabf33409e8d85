#!/usr/bin/env bash
# The built program started from a program folder of its own under an X display: it shows its main
# window, refuses a second copy while it runs, and ends cleanly on SIGTERM.
# usage: startup_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

start_menu first
first=$started
wait_window 'varnix menu' 200 >/dev/null || { cat "$work/first.log"; fail "no window titled 'varnix menu'"; }
sleep 1
"$shot" "$artefacts/startup.png" || fail "no screenshot"

# A second copy shows its refusal and ends without touching the first one's files.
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

# SIGTERM ends the first copy, giving the desktop back on the way out.
kill -TERM "$first"
wait_ended "$first" 50 || fail "the menu did not end on SIGTERM"
echo "ok: window shown, second copy refused, SIGTERM ends the menu"
