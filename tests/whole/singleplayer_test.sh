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

# The engine wins and closes; the menu scores the game after its pause.
win_first_map 100 ace
[ "$(ini_value "$work/game/varnix.ini" single result)" = "none" ] || fail "the win was not consumed"
[ "$(ini_value "$work/game/profiles/ace.ini" single status)" = "$status" ] || fail "the profile does not hold the medal"
[ "$(ini_value "$work/game/varnix.ini" server run)" = "0" ] || fail "no [server] run before the start"
sleep 0.5
"$shot" "$artefacts/singleplayer-medal.png" || true
expect_music_back

leave_single_player
echo "ok: profile created and selected, single-player game won, medal stored"
