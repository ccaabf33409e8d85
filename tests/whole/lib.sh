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

# A window manager, for the stacking, focus, decorations and panels that only a window manager gives:
# VARNIX_WHOLE_WM names it, openbox by default; xfwm4 (XFCE) and mutter (GNOME, as an X11 window
# manager) are the desktops players run that differ from it most. A test under one that is not installed
# is skipped. Its settings, cache and session bus stay in the test's folder.
wm=${VARNIX_WHOLE_WM:-openbox}
mkdir -p "$work/xdg-config" "$work/xdg-cache" "$work/xdg-data" "$work/run"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/xdg-config" XDG_CACHE_HOME="$work/xdg-cache" XDG_DATA_HOME="$work/xdg-data"
export XDG_RUNTIME_DIR="$work/run"
case $wm in
  openbox) wm_command=(openbox --sm-disable) ;;
  xfwm4) wm_command=(xfwm4 --compositor=off --sm-client-disable) ;;
  mutter) wm_command=(mutter --x11 --sm-disable) ;;
  *) echo "FAIL: unknown window manager $wm" >&2; exit 1 ;;
esac
command -v "${wm_command[0]}" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }
if [ "$wm" != openbox ]; then
  # Both keep their settings behind a session bus; without one they wait for it before they manage
  # anything.
  command -v dbus-daemon >/dev/null || { echo "SKIP: $wm needs dbus-daemon"; exit 77; }
  dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
  pids+=("$!")
  for ((i = 0; i < 50; i++)); do [ -s "$work/bus" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
fi
"${wm_command[@]}" >"$work/wm.log" 2>&1 &
pids+=("$!")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for ((i = 0; i < 100; i++)); do wm_running && break; sleep 0.1; done
wm_running || { cat "$work/wm.log" >&2; echo "FAIL: $wm did not take the display" >&2; exit 1; }

mkdir -p "$work/game" "$artefacts"
cp -r "$game"/. "$work/game/"
rm -rf "$work/game/varnix.ini" "$work/game/menuError.log" "$work/game/profiles" "$work/game/bin/acknex.log"
# The test's own lock folder and copy-data names: a menu the user has open is never met, and the
# engine the menu starts inherits the names.
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy VARNIX_COPYDATA_SCOPE="whole-$$"

fail() {
  echo "FAIL: $*" >&2
  "$shot" "$artefacts/$(basename "$0" .sh)-$wm-failure.png" 2>/dev/null || true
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

# The menu's music trace (VARNIX_TRACE_MUSIC), as one line.
music_trace() { grep '^music: ' "$work/menu.log" | tr '\n' ' '; }
# Fails unless the music stopped for the game and plays again since its end, within five seconds: the
# menu starts it again after it has scored the game, and the player reports it once it plays.
expect_music_back() {
  music_back() { [[ "$(music_trace)" == *"music: stopped music: playing " ]]; }
  poll 50 music_back || fail "the menu music did not stop for the game and come back (player: $(music_trace))"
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

# A panel along the bottom edge, $1 pixels high, as a desktop's task bar; sets $panel (decimal id).
start_panel() {  # PANEL_TOOL HEIGHT
  "$1" "$2" >"$work/panel.id" &
  pids+=("$!")
  panel_id() { grep -q . "$work/panel.id" && head -n 1 "$work/panel.id"; }
  poll 50 panel_id >/dev/null || fail "the test's panel did not come up"
  panel=$(printf '%d' "$(panel_id)")
}

# True when the frame of window $1 (its client area and the window manager's _NET_FRAME_EXTENTS) is
# centred on the work area, to 2 pixels. Prints where it is and where it belongs when not.
centred() {
  local info x y w h left right top bottom ax ay aw ah cx cy
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/{print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/{print $NF}' <<<"$info")
  w=$(awk '/Width:/{print $NF}' <<<"$info")
  h=$(awk '/Height:/{print $NF}' <<<"$info")
  IFS=', ' read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
  IFS=', ' read -r ax ay aw ah _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //')
  cx=$((ax + (aw - w - left - right) / 2)) cy=$((ay + (ah - h - top - bottom) / 2))
  local dx=$((x - left - cx)) dy=$((y - top - cy))
  if ((dx < -2 || dx > 2 || dy < -2 || dy > 2)); then
    echo "frame at $((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom)), centre is $cx,$cy"
    return 1
  fi
}

# Fails unless window $1 is centred within three seconds; $2 names it.
expect_centred() {  # WINDOW NAME
  local where
  poll 30 centred "$1" >/dev/null || { where=$(centred "$1" || true); fail "$2 is not centred: $where"; }
}

# The window the player must answer is in front with the keyboard, the menu under it still covers the
# panel, and the window is centred; $2 names it for the messages.
answerable_over_menu() {  # WINDOW NAME
  in_front() { stacked_above "$1" "$main" && [ "$(active_window)" = "$1" ]; }
  poll 50 in_front "$1" || fail "$2 is not in front with the focus (active $(active_window), stacking $(stacking | tr '\n' ' '))"
  stacked_above "$main" "$panel" || fail "the panel came over the menu while $2 is up (stacking $(stacking | tr '\n' ' '))"
  expect_centred "$1" "$2"
}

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
  expect_centred "$profiles" "the first start's profile dialog"
  keys "$profiles" Insert
  local create
  create=$(wait_window 'Create a new profile' 50) || fail "Insert did not open the creation dialog"
  expect_centred "$create" "the creation dialog, on its first showing"
  xdotool windowfocus "$create" 2>/dev/null || true
  sleep 0.2
  xdotool type --delay 50 "$1"
  keys "$create" Return
  wait_gone 'Create a new profile' 50 || fail "the creation dialog stayed open"
  [ -f "$work/game/profiles/$1.ini" ] || fail "no profile file"
  keys "$profiles" alt+s
  wait_gone 'Profiles' 50 || fail "selecting the profile did not close the dialog"
}
