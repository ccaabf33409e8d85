#!/usr/bin/env bash
# The player rebinds keys through the real keyboard and mouse of an X server: the controls dialog opens
# from the Options menu, Enter on a row opens the key capture, which reads the key held on the X
# server's keyboard (named for the German layout), gives the old key back for Esc, takes a mouse click
# over its window, and OK stores the new keys.
# usage: controls_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3
source "$(dirname "$0")/lib.sh"

# Opens the capture from the list's current row with Enter and waits for it.
open_capture() {
  keys "$controls" Return
  capture=$(wait_window 'Choose a key' 50) || fail "Enter in the key list did not open the capture"
  expect_centred "$capture" "the key capture"
}

first_profile kim

keys "$main" alt+o c
controls=$(wait_window 'Controls' 50) || fail "Options, Controls did not open the controls dialog"
expect_centred "$controls" "the controls dialog, on its first showing"
"$shot" "$artefacts/controls.png" || true

# Row 0 (accelerate), selected from the keyboard: the key labelled Y on a US keyboard is "z" to the game.
keys "$controls" Down Up
open_capture
"$shot" "$artefacts/controls-capture.png" || true
xdotool keydown y
wait_gone 'Choose a key' 30 || fail "a held key did not end the capture"
xdotool keyup y

# Row 1 (brake): Esc keeps "s".
keys "$controls" Down
open_capture
xdotool keydown Escape
wait_gone 'Choose a key' 30 || fail "Esc did not end the capture"
xdotool keyup Escape

# Row 2 (strafe left): a click over the capture takes the left button away from row 9 (shoot).
keys "$controls" Down
open_capture
xdotool mousemove --window "$capture" 30 30 click 1
wait_gone 'Choose a key' 30 || fail "a click did not end the capture"

keys "$controls" alt+o
wait_gone 'Controls' 50 || fail "OK did not close the controls dialog"
ini="$work/game/varnix.ini"
[ "$(ini_value "$ini" input key_accel)" = "z" ] || fail "key_accel is '$(ini_value "$ini" input key_accel)', not z"
[ "$(ini_value "$ini" input key_break)" = "s" ] || fail "Esc changed key_break to '$(ini_value "$ini" input key_break)'"
[ "$(ini_value "$ini" input key_strafeLeft)" = "mouse_left" ] || fail "key_strafeLeft is '$(ini_value "$ini" input key_strafeLeft)'"
grep -q $'^key_shoot=\r$' "$ini" || fail "key_shoot still holds '$(ini_value "$ini" input key_shoot)'"
[ "$(ini_value "$work/game/profiles/kim.ini" input key_accel)" = "z" ] || fail "the profile does not hold the new key"

keys "$main" Escape
question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving"
keys "$question" Return
wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
wait "$menu_pid" || fail "the menu ended with an error"
echo "ok: keys captured from the X keyboard and the mouse, Esc kept the old key, OK stored them"
