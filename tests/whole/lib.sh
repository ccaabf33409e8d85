# Shared by the whole-program tests: a virtual display of the test's own with a window manager on it,
# a fresh program folder of the test's own, the menu started from it, and waiting for windows by their
# exact title.
# The sourcing script sets game, shot and artefacts and runs under `set -euo pipefail`.

# Always a display of our own: the player's desktop is never the test's to use.
if [ -z "${VARNIX_WHOLE_DISPLAY:-}" ]; then
  VARNIX_WHOLE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  # Last started, first ended: the window manager goes after every window on it.
  for ((p = ${#pids[@]} - 1; p >= 0; p--)); do kill "${pids[p]}" 2>/dev/null || true; done
  # A menu that is still writing as it ends would put files into a folder being removed: wait for the
  # programs to end, for five seconds at most.
  if [ "${#pids[@]}" -gt 0 ]; then
    (sleep 5; kill -9 "${pids[@]}") >/dev/null 2>&1 &
    local watchdog=$!
    wait "${pids[@]}" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Openbox, for the stacking, focus, decorations and panels that only a window manager gives; its
# cache and settings stay in the test's folder.
mkdir -p "$work/xdg-config" "$work/xdg-cache"
XDG_CONFIG_HOME="$work/xdg-config" XDG_CACHE_HOME="$work/xdg-cache" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for ((i = 0; i < 100; i++)); do wm_running && break; sleep 0.1; done
wm_running || { cat "$work/openbox.log" >&2; echo "FAIL: openbox did not take the display" >&2; exit 1; }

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

# The window manager's view of things, for comparing the desktop before and after the menu.
active_window() { xdotool getactivewindow 2>/dev/null; }
# Client windows from bottom to top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' | tr ' ' '\n' | grep . | while read -r w; do
    printf '%d\n' "$w"
  done
}
# True when window $1 is stacked above window $2 (both decimal ids).
stacked_above() {
  local order
  order=$(stacking)
  local a b
  a=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
  b=$(grep -n -x "$2" <<<"$order" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
net_wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }

# Sends keys to a window after giving it the focus.
keys() {
  local win=$1
  shift
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
  sleep 0.2
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

# The value of a key in a settings file, as the program reads it (names in any case).
ini_value() {  # file section key
  awk -v s="[$2]" -v k="$3" 'BEGIN{IGNORECASE=1} {sub(/\r$/,"")} /^\[/{insec=(tolower($0)==tolower(s))} insec && index($0,"=") {split($0,a,"="); if (tolower(a[1])==tolower(k)) {print substr($0, length(a[1])+2); exit}}' "$1"
}

# The menu refuses to start a game while any engine runs on the machine (another test's, too).
no_engine_anywhere() { ! pgrep -x acknex.exe >/dev/null; }

# The player starts a game on the first map from the single-player dialog (F6, then Run), and the
# engine, scripted to win, has the game scored: waits up to $1 tenths of a second for the medal, checks
# the engine's command line for the profile $2. Sets $single (the dialog) and $status (the medal).
win_first_map() {  # TENTHS PROFILE
  keys "$main" F6
  single=$(wait_window 'Singleplayer' 50) || fail "F6 did not open the single-player dialog"
  "$shot" "$artefacts/$(basename "$0" .sh)-before.png" || true
  poll 100 no_engine_anywhere || true
  keys "$single" space   # Run has the focus
  local i engine
  for ((i = 0; i < $1; i++)); do
    status=$(ini_value "$work/game/profiles/$2.ini" single status)
    [ -n "$status" ] && [ "$status" != "HusmmWztsFgnVaszSyNXMzuT" ] && break
    sleep 0.1
  done
  engine=$(cat "$work/game/bin/acknex.log" 2>/dev/null || true)
  grep -q -- "-d singleplayer -d level_1 -nx 100 -diag -d brennwick -pl $2" <<<"$engine" ||
    fail "the engine was not started with the single-player command line: $engine"
  status=$(ini_value "$work/game/varnix.ini" single status)
  [ -n "$status" ] && [ "$status" != "HusmmWztsFgnVaszSyNXMzuT" ] || fail "the won game left no medal (status '$status')"
}

# The player closes the single-player dialog with Esc and leaves the menu (Esc, Yes); the menu ends
# without an error.
leave_single_player() {
  keys "$single" Escape
  wait_gone 'Singleplayer' 50 || fail "Esc did not close the single-player dialog"
  keys "$main" Escape
  local question
  question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving"
  keys "$question" Return
  wait_ended "$menu_pid" 50 || fail "the menu did not end after Yes"
  wait "$menu_pid" || fail "the menu ended with an error"
}

# A player's first start, by keys: the menu starts in the test's fresh folder and the player creates
# and selects a profile named $1. Sets $main (the main window), $menu_pid and $profiles.
first_profile() {
  start_menu menu
  menu_pid=$started
  main=$(wait_window 'varnix menu' 200) || fail "no main window"
  profiles=$(wait_window 'Profiles' 100) || fail "the profile dialog did not open at the first start"
  keys "$profiles" Insert
  local create
  create=$(wait_window 'Create a new profile' 50) || fail "Insert did not open the creation dialog"
  xdotool windowfocus "$create" 2>/dev/null || true
  sleep 0.2
  xdotool type --delay 50 "$1"
  keys "$create" Return
  wait_gone 'Create a new profile' 50 || fail "the creation dialog stayed open"
  [ -f "$work/game/profiles/$1.ini" ] || fail "no profile file"
  keys "$profiles" alt+s
  wait_gone 'Profiles' 50 || fail "selecting the profile did not close the dialog"
}
