# Shared by the whole-program tests: a fresh program folder of the test's own, the menu started from it
# under an X display, and waiting for windows by their exact title.
# The sourcing script sets game, shot and artefacts and runs under `set -euo pipefail`.

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # A menu that is still writing as it ends would put files into a folder being removed: wait for the
  # menus to end, for five seconds at most.
  if [ "${#pids[@]}" -gt 0 ]; then
    (sleep 5; kill -9 "${pids[@]}") >/dev/null 2>&1 &
    local watchdog=$!
    wait "${pids[@]}" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/game" "$work/run" "$artefacts"
chmod 700 "$work/run"
cp -r "$game"/. "$work/game/"
rm -rf "$work/game/varnix.ini" "$work/game/menuError.log" "$work/game/profiles" "$work/game/bin/acknex.log"
# The test's own lock folder and copy-data names: a menu the user has open is never met, and the
# engine the menu starts inherits the names.
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy VARNIX_COPYDATA_SCOPE="whole-$$"

fail() {
  echo "FAIL: $*" >&2
  "$shot" "$artefacts/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
  if [ -f "$work/game/menuError.log" ]; then cat "$work/game/menuError.log" >&2; fi
  exit 1
}

# Starts the menu from the test's folder, its output in $work/<name>.log; prints nothing, sets $started.
start_menu() {
  "$work/game/menu.exe" >"$work/$1.log" 2>&1 &
  started=$!
  pids+=("$started")
}

# Runs the command after the count until it succeeds, at most count times a tenth of a second apart.
poll() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 | grep .; }
no_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# Waits up to $2 tenths of a second for a visible window titled exactly $1; prints its id.
wait_window() { poll "$2" window_id "$1"; }
wait_gone() { poll "$2" no_window "$1"; }
# Waits up to $2 tenths of a second for process $1 to end.
wait_ended() { poll "$2" ended "$1"; }
