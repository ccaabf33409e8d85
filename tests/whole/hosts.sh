# Shared by the whole-program tests on test hosts: menus in network namespaces of their own, each with
# its own program folder and runtime folder, all on the display lib.sh made. Sourced after lib.sh; the
# sourcing script sets hosts (tools/testHosts.sh) and runs inside `testHosts.sh with N`.

trap 'rc=$?; [ $rc -ne 0 ] && host_logs >&2; cleanup' EXIT

# Host k's program folder, as testHosts.sh made it from the folder given to start_host_menu.
hostdir() { echo "${TMPDIR:-/tmp}/testHosts-$VX_TESTHOSTS_NAME/h$1/game"; }

# A program folder for host $1 in $work/src$1: the game with the profile $2 already chosen, so the
# menu comes up at its main window.
prepare_host_folder() {
  local src="$work/src$1"
  cp -r "$work/game" "$src"
  mkdir -p "$src/profiles"
  printf '[player]\r\nname=%s\r\nship=1\r\navatar=1\r\ncolor_red=200\r\ncolor_green=100\r\ncolor_blue=50\r\n' "$2" \
    >"$src/varnix.ini"
  cp "$src/varnix.ini" "$src/profiles/$2.ini"
}

# Starts the menu on host $1 from its folder, its engine scripted by $2; sets pid[$1].
declare -A pid
start_host_menu() {
  VARNIX_ACKNEX_SCRIPT=$2 "$hosts" run "$1" -g "$work/src$1" -d "$DISPLAY" -- ./menu.exe >"$work/menu$1.log" 2>&1 &
  pid[$1]=$!
  pids+=("$!")
}

# The window titled $2 of the menu on host $1.
win_of() { xdotool search --all --onlyvisible --pid "${pid[$1]}" --name "^$2\$" 2>/dev/null | tail -n 1 | grep .; }
no_win_of() { ! win_of "$1" "$2" >/dev/null; }
wait_win() { poll "$3" win_of "$1" "$2"; }
wait_no_win() { poll "$3" no_win_of "$1" "$2"; }

# Menus open their windows at one place on the screen: a click goes to the window raised first.
click_in() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1" || true
  sleep 0.2
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# The menu on host 1 hosts "office" by keys (F8, the name, Enter); sets hlobby.
host_session() {
  keys "$(wait_win 1 'varnix menu' 10)" F8
  local create try
  create=$(wait_win 1 'Create a new multiplayer session' 50) || fail "F8 did not open the session creation dialog"
  # No session is made while an engine runs anywhere on the machine (another test's, too).
  poll 100 no_engine_anywhere || true
  # Three menus share the display, and one coming back from its game takes the focus when it is
  # ready: keys meant for the dialog may go to that menu instead. While the dialog is still up, the
  # name and Enter go to it again.
  for ((try = 0; try < 3; try++)); do
    keys "$create" ctrl+a BackSpace
    xdotool type --delay 30 office
    keys "$create" Return
    hlobby=$(wait_win 1 'Lobby' 50) && return 0
    echo "no lobby after Enter (try $((try + 1))): $(focus_and_windows)" >&2
    win_of 1 'Create a new multiplayer session' >/dev/null || break
  done
  fail "the host's lobby did not open"
}

# Which window has the focus, and every visible window of each menu, for a failure's report.
focus_and_windows() {
  local k w
  echo "focus: $(xdotool getwindowfocus getwindowname 2>&1)"
  for k in "${!pid[@]}"; do
    for w in $(xdotool search --all --onlyvisible --pid "${pid[$k]}" --name . 2>/dev/null); do
      echo "  host $k: $(xdotool getwindowname "$w" 2>&1)"
    done
  done
}

# The host's lobby opens with the map choice in focus: its chat line is clicked before typing.
host_chat() {
  click_in "$hlobby" 436 371
  keys "$hlobby" "$@" Return
}

ini() { ini_value "$(hostdir "$1")/varnix.ini" "$2" "$3"; }
engine_log() { cat "$(hostdir "$1")/bin/acknex.log" 2>/dev/null || true; }

# What went wrong on the hosts, for a failure's report.
host_logs() {
  local k
  for k in "${!pid[@]}"; do
    echo "--- host $k"
    cat "$(hostdir "$k")/bin/acknex.log" "$(hostdir "$k")/menuError.log" "$work/menu$k.log" 2>/dev/null || true
  done
}
