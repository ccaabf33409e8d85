#!/usr/bin/env bash
# Renaming the player renames the profile: on a first start the player creates and selects a profile,
# opens the player options with F9, types a new name and presses Enter. The profile file moves to the
# new name, the settings hold it, and the status bar's user names it (the profile dialog opened from
# the menu and left with Esc selects the profile its user label names, which only the new name can be).
# usage: player_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

# Sends keys to a window after giving it the focus (with or without a window manager).
send_keys() {
  local win=$1
  shift
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
  sleep 0.2
  xdotool key --clearmodifiers "$@"
}

ini_value() {  # file section key
  awk -v s="[$2]" -v k="$3" 'BEGIN{IGNORECASE=1} {sub(/\r$/,"")} /^\[/{insec=(tolower($0)==tolower(s))} insec && index($0,"=") {split($0,a,"="); if (tolower(a[1])==tolower(k)) {print substr($0, length(a[1])+2); exit}}' "$1"
}
renamed() { [ -f "$work/game/profiles/bob.ini" ] && [ ! -e "$work/game/profiles/ace.ini" ]; }

start_menu menu
menu_pid=$started
main=$(wait_window 'varnix menu' 200) || fail "no main window"
profiles=$(wait_window 'Profiles' 100) || fail "the profile dialog did not open at the first start"
send_keys "$profiles" Insert
create=$(wait_window 'Create a new profile' 50) || fail "Insert did not open the creation dialog"
xdotool windowfocus "$create" 2>/dev/null || true
sleep 0.2
xdotool type --delay 50 "ace"
send_keys "$create" Return
wait_gone 'Create a new profile' 50 || fail "the creation dialog stayed open"
send_keys "$profiles" alt+s
wait_gone 'Profiles' 50 || fail "selecting the profile did not close the dialog"

send_keys "$main" F9
player=$(wait_window 'Player' 50) || fail "F9 did not open the player options"
# The name field has the focus when the dialog opens.
send_keys "$player" ctrl+a BackSpace
xdotool type --delay 50 "bob"
"$shot" "$artefacts/player-renaming.png" || true
send_keys "$player" Return
wait_gone 'Player' 50 || fail "Enter did not accept the player options"
poll 50 renamed || fail "the profile file was not renamed: $(ls "$work/game/profiles")"
[ "$(ini_value "$work/game/varnix.ini" player name)" = "bob" ] || fail "varnix.ini does not hold the new name"
[ "$(ini_value "$work/game/profiles/bob.ini" player name)" = "bob" ] || fail "the profile does not hold the new name"
kill -0 "$menu_pid" 2>/dev/null || fail "the menu ended"

send_keys "$main" F2
profiles=$(wait_window 'Profiles' 50) || fail "F2 did not open the profile dialog"
send_keys "$profiles" Escape
wait_gone 'Profiles' 50 || fail "Esc did not select the profile of the user label: it does not name bob"
"$shot" "$artefacts/player-renamed.png" || true

send_keys "$main" Escape
question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving"
send_keys "$question" Return
wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
wait "$menu_pid" || fail "the menu ended with an error"
[ "$(ls "$work/game/profiles")" = "bob.ini" ] || fail "profiles left: $(ls "$work/game/profiles")"
echo "ok: profile created, player renamed, profile file and user label follow"
