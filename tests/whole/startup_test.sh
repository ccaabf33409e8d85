#!/usr/bin/env bash
# The built program started from a program folder of its own under an X display: it shows its main
# window, refuses a second copy while it runs, and ends cleanly on SIGTERM.
# usage: startup_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/game" "$work/run" "$artefacts"
chmod 700 "$work/run"
cp -r "$game"/. "$work/game/"
rm -f "$work/game/varnix.ini" "$work/game/menuError.log"
rm -rf "$work/game/profiles"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

# Waits up to $2 tenths of a second for a window whose name matches $1; prints its id.
wait_window() {
  local i id
  for ((i = 0; i < $2; i++)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

fail() { echo "FAIL: $*" >&2; exit 1; }

"$work/game/menu.exe" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_window '^varnix menu$' 200 >/dev/null || { cat "$work/first.log"; fail "no window titled 'varnix menu'"; }
sleep 1
"$shot" "$artefacts/startup.png" || fail "no screenshot"

# A second copy shows its refusal and ends without touching the first one's files.
"$work/game/menu.exe" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
box=$(wait_window '^menu$' 100) || fail "the second copy showed no refusal"
"$shot" "$artefacts/second-start.png" || true
xdotool key --window "$box" Return || true
for ((i = 0; i < 50; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end after its message"
set +e
wait "$second"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "the second copy ended with $rc"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second start"
[ ! -e "$work/game/varnix.ini" ] || fail "a settings file appeared"

# SIGTERM ends the first copy, giving the desktop back on the way out.
kill -TERM "$first"
for ((i = 0; i < 50; i++)); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the menu did not end on SIGTERM"
echo "ok: window shown, second copy refused, SIGTERM ends the menu"
