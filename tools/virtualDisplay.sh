#!/usr/bin/env bash
# Runs the menu on a virtual display that nobody can see, so it saves a screenshot of the main window
# once it shows and says where it is and how to stop the menu.
# usage: virtualDisplay.sh BUILD_FOLDER [menu arguments]
set -uo pipefail
build=$(cd "$1" && pwd)
shift
shot=$build/menu-screenshot.png

if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null' EXIT
fi

"$build/game/menu.exe" "$@" &
menu=$!
trap 'kill $menu 2>/dev/null' INT TERM
refused=""
for ((i = 0; i < 300; i++)); do
  xdotool search --all --onlyvisible --pid "$menu" --name '^varnix menu$' >/dev/null 2>&1 && break
  # A second copy is refused with a box of its own (titled after the program) that nobody here can
  # answer.
  if xdotool search --all --onlyvisible --pid "$menu" --name '^menu$' >/dev/null 2>&1; then
    refused=1
    break
  fi
  kill -0 "$menu" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$refused" ]; then
  kill "$menu" 2>/dev/null
  wait "$menu" 2>/dev/null
  echo "Another copy of the menu is running (only one can run at a time): this one was not started."
  echo "End the other copy first."
  exit 1
fi
if kill -0 "$menu" 2>/dev/null; then
  sleep 1  # the first frame, the background picture and the profile dialog of a first start
  echo "No display found: the menu runs on a virtual display ($DISPLAY) that nobody sees."
  if "$build/tools/screenshot/screenshot" "$shot"; then echo "Screenshot of the menu: $shot"; fi
  echo "Stop it with Ctrl+C (or: kill $menu)."
fi
wait "$menu"
