#!/usr/bin/env bash
# A player's first evening, driven by keys: the menu starts in a fresh program folder, the player
# creates and selects a profile, starts a single-player game on the first map, the stand-in engine wins
# it, and the medal is recorded in the settings and in the profile.
# usage: singleplayer_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

# The engine started by the menu inherits this: it wins at once and closes.
export VARNIX_ACKNEX_SCRIPT=win,close VARNIX_TRACE_MUSIC=1
source "$(dirname "$0")/lib.sh"

first_profile ace
[ "$(ini_value "$work/game/varnix.ini" player name)" = "ace" ] || fail "varnix.ini does not hold the new profile"

keys "$main" F6
single=$(wait_window 'Singleplayer' 50) || fail "F6 did not open the single-player dialog"
"$shot" "$artefacts/singleplayer-before.png" || true
poll 100 no_engine_anywhere || true
keys "$single" space   # Run has the focus

# The engine wins and closes; the menu scores the game after its pause.
for ((i = 0; i < 100; i++)); do
  status=$(ini_value "$work/game/profiles/ace.ini" single status)
  [ -n "$status" ] && [ "$status" != "HusmmWztsFgnVaszSyNXMzuT" ] && break
  sleep 0.1
done
grep -q -- "-d singleplayer -d level_1 -nx 100 -diag -d brennwick -pl ace" "$work/game/bin/acknex.log" ||
  fail "the engine was not started with the single-player command line: $(cat "$work/game/bin/acknex.log" 2>/dev/null)"
status=$(ini_value "$work/game/varnix.ini" single status)
[ -n "$status" ] && [ "$status" != "HusmmWztsFgnVaszSyNXMzuT" ] || fail "the won game left no medal (status '$status')"
[ "$(ini_value "$work/game/varnix.ini" single result)" = "none" ] || fail "the win was not consumed"
[ "$(ini_value "$work/game/profiles/ace.ini" single status)" = "$status" ] || fail "the profile does not hold the medal"
[ "$(ini_value "$work/game/varnix.ini" server run)" = "0" ] || fail "no [server] run before the start"
sleep 0.5
"$shot" "$artefacts/singleplayer-medal.png" || true
# The music stopped for the game and plays again since its end.
music=$(grep '^music: ' "$work/menu.log" | tr '\n' ' ')
case "$music" in
  *"music: stopped music: playing ") ;;
  *) fail "the menu music did not stop for the game and come back (player: $music)" ;;
esac

keys "$single" Escape
wait_gone 'Singleplayer' 50 || fail "Esc did not close the single-player dialog"
keys "$main" Escape
question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving"
keys "$question" Return
wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
wait "$menu_pid" || fail "the menu ended with an error"
echo "ok: profile created and selected, single-player game won, medal stored"
