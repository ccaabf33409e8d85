#!/usr/bin/env bash
# Renaming the player renames the profile: on a first start the player creates and selects a profile,
# opens the player options with F9, types a new name and presses Enter. The profile file moves to the
# new name, the settings hold it, and the status bar's user names it (the profile dialog opened from
# the menu and left with Esc selects the profile its user label names, which only the new name can be).
# usage: player_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

renamed() { [ -f "$work/game/profiles/bob.ini" ] && [ ! -e "$work/game/profiles/ace.ini" ]; }

first_profile ace

keys "$main" F9
player=$(wait_window 'Player' 50) || fail "F9 did not open the player options"
expect_centred "$player" "the player options, on their first showing"
# The name field has the focus when the dialog opens.
keys "$player" ctrl+a BackSpace
xdotool type --delay 50 "bob"
"$shot" "$artefacts/player-renaming.png" || true
keys "$player" Return
wait_gone 'Player' 50 || fail "Enter did not accept the player options"
poll 50 renamed || fail "the profile file was not renamed: $(ls "$work/game/profiles")"
[ "$(ini_value "$work/game/varnix.ini" player name)" = "bob" ] || fail "varnix.ini does not hold the new name"
[ "$(ini_value "$work/game/profiles/bob.ini" player name)" = "bob" ] || fail "the profile does not hold the new name"
kill -0 "$menu_pid" 2>/dev/null || fail "the menu ended"

keys "$main" F2
profiles=$(wait_window 'Profiles' 50) || fail "F2 did not open the profile dialog"
keys "$profiles" Escape
wait_gone 'Profiles' 50 || fail "Esc did not select the profile of the user label: it does not name bob"
"$shot" "$artefacts/player-renamed.png" || true

keys "$main" Escape
question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving"
keys "$question" Return
wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
wait "$menu_pid" || fail "the menu ended with an error"
[ "$(ls "$work/game/profiles")" = "bob.ini" ] || fail "profiles left: $(ls "$work/game/profiles")"
echo "ok: profile created, player renamed, profile file and user label follow"
