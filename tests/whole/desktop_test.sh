#!/bin/bash
# The menu and the desktop around it, under a window manager with a panel of the test's own: the menu
# covers the panel while it runs and leaves the work area and the panel exactly as it found them, after
# a normal exit, SIGTERM and SIGKILL alike; a second copy's refusal comes above the running menu with
# the focus; windows without border icons get no buttons from the window manager.
# usage: desktop_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER PANEL_TOOL
set -euo pipefail
game=$1 shot=$2 artefacts=$3 panel_tool=$4

source "$(dirname "$0")/lib.sh"

start_panel "$panel_tool" 30
# What the desktop looks like: the work area of every desktop, the panel's place, size and map state.
desktop() {
  xprop -root _NET_WORKAREA
  xwininfo -id "$panel" | grep -E 'Absolute upper-left|Width|Height|Map State'
}
reserved() { xprop -root _NET_WORKAREA | grep -q ' 0, 0, 1280, 994'; }
poll 50 reserved || fail "the window manager did not reserve the panel's strip: $(xprop -root _NET_WORKAREA)"
before=$(desktop)

expect_desktop_as_found() {
  local after
  after=$(desktop)
  [ "$after" = "$before" ] || fail "$1 changed the desktop:
before: $before
after:  $after"
}

# The menu up, above the panel and over the whole screen; sets $main to its window id.
start_and_cover() {
  start_menu "$1"
  main=$(wait_window 'varnix menu' 200) || { cat "$work/$1.log" >&2; fail "no main window ($1)"; }
  covers() {
    stacked_above "$main" "$panel" &&
      xwininfo -id "$main" | grep -q 'Width: 1280' && xwininfo -id "$main" | grep -q 'Height: 1024'
  }
  poll 50 covers || fail "the menu does not cover the panel ($1): $(xwininfo -id "$main" | grep -E 'Width|Height'); stacking $(stacking | tr '\n' ' ')"
}

# Border icons: a window without them has no title bar (a frame as thick at the top as at the sides).
expect_no_title_bar() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  # No extents at all: no frame (mutter leaves them out for an undecorated window).
  [ -n "$extents" ] || return 0
  IFS=', ' read -r left right top bottom <<<"$extents"
  [ -n "$top" ] && [ "$top" -eq "$left" ] || fail "$2 has a title bar with buttons (frame $extents)"
}

# 0. A first start: the profile dialog comes in front of the menu with the keyboard, centred, and the
# menu under it still covers the panel.
start_and_cover first
profiles=$(wait_window 'Profiles' 100) || fail "the profile dialog did not open at the first start"
answerable_over_menu "$profiles" "the first start's profile dialog"
"$shot" "$artefacts/desktop-$wm-first-start.png" || true
kill -TERM "$started"
wait_ended "$started" 50 || fail "the menu did not end on SIGTERM at its first start"
poll 20 reserved || true
expect_desktop_as_found "the first start"

# A player with a profile from here on, so the menu comes up without asking for one.
printf '[player]\r\nname=ace\r\n' >"$work/game/varnix.ini"
mkdir -p "$work/game/profiles"
cp "$work/game/varnix.ini" "$work/game/profiles/ace.ini"
rm -f "$work/game/menuError.log"

# 1. A normal exit, through the exit question. On the way: a second copy and the about box.
start_and_cover normal
menu_pid=$started
"$shot" "$artefacts/desktop-$wm-menu.png" || true

start_menu second
second=$started
box=$(wait_window 'menu' 100) || fail "the second copy showed no refusal"
box_in_front() { stacked_above "$box" "$main" && [ "$(active_window)" = "$box" ]; }
poll 50 box_in_front || fail "the refusal is not in front of the running menu (active $(active_window), stacking $(stacking | tr '\n' ' '))"
"$shot" "$artefacts/desktop-$wm-second-copy.png" || true
expect_no_title_bar "$box" "the refusal"
xdotool key --clearmodifiers Return
wait_ended "$second" 50 || fail "the second copy did not end after its message"

xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers F1
about=$(wait_window 'About' 50) || fail "F1 did not open the about box"
answerable_over_menu "$about" "the about box"
"$shot" "$artefacts/desktop-$wm-about.png" || true
expect_no_title_bar "$about" "the about box"
xdotool key --clearmodifiers Escape
wait_gone 'About' 50 || fail "Esc did not close the about box"
menu_active() { [ "$(active_window)" = "$main" ]; }
poll 50 menu_active || fail "the keyboard did not come back to the menu after the about box (active $(active_window))"

xdotool key --clearmodifiers Escape
question=$(wait_window 'Varnix' 50) || fail "Esc did not ask before leaving"
answerable_over_menu "$question" "the exit question"
expect_no_title_bar "$question" "the exit question"
xdotool key --clearmodifiers Return
wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
expect_desktop_as_found "a normal exit"
# Nothing went wrong on the way that the player would not see: no error logged.
if [ -s "$work/game/menuError.log" ]; then fail "the menu logged errors under $wm: $(cat "$work/game/menuError.log")"; fi

# 2. SIGTERM and 3. SIGKILL: the same desktop, whatever the menu had time for.
for signal in TERM KILL; do
  start_and_cover "sig$signal"
  kill "-$signal" "$started"
  wait_ended "$started" 50 || fail "the menu did not end on SIG$signal"
  poll 20 reserved || true
  expect_desktop_as_found "SIG$signal"
done
echo "ok ($wm): the first start's profile dialog, the about box and the exit question come in front, centred, the panel under the menu; the menu covers the panel, leaves the desktop as found, shows a second copy's refusal in front"
