#!/usr/bin/env bash
# A LAN match between three menus on three test hosts under one display, driven by keys.
#   1. hal hosts "office" (F8); ann and bob find it in the session list (F7) and join; they chat and get
#      ready, hal presses FIGHT: the host's engine starts, and then both clients' engines as clients
#      for the host's map.
#   2. hal hosts again, both join; hal empties bob's slot: bob's lobby closes with the kick message.
#   3. ann gets ready, hal presses FIGHT with an engine that ends before reporting its start: ann's
#      waiting window gives way to the abort message.
#   4. hal hosts once more, ann joins, hal leaves: ann's lobby closes with the closed-session message.
# The session lists broadcast only inside the test's namespaces. Skipped (77) where they cannot be made.
# usage: lanRoad_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER TEST_HOSTS_SCRIPT
set -euo pipefail
game=$1 shot=$2 artefacts=$3 hosts=$4

if [ "${5:-}" != "--inside" ]; then
  "$hosts" check || { echo "skipped: test hosts need root and ip netns"; exit 77; }
  exec "$hosts" -n "vxr$$" with 3 -- "$0" "$game" "$shot" "$artefacts" "$hosts" --inside
fi

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"

names=(- hal ann bob)
# Every engine here reports its start and closes again soon, so that the next game may start; the
# host's stays a little, as a real one loading its level would.
for k in 1 2 3; do
  prepare_host_folder "$k" "${names[k]}"
  script=close
  [ "$k" = 1 ] && script=wait:1500,close
  start_host_menu "$k" "$script"
done
declare -A main
for k in 1 2 3; do main[$k]=$(wait_win "$k" 'varnix menu' 200) || fail "menu $k has no main window"; done

# Client $1 opens the session list, chooses the first session and joins it; sets lobby[$1].
declare -A lobby
join_session() {
  local k=$1 list try
  keys "${main[$k]}" F7
  list=$(wait_win "$k" 'Session list' 50) || fail "F7 did not open the session list on host $k"
  # The list fills as the hosts answer: the first row is chosen and joined once it is there.
  for ((try = 0; try < 10; try++)); do
    click_in "$list" 280 200
    keys "$list" Home Return
    lobby[$k]=$(wait_win "$k" 'Lobby' 15) && return 0
  done
  fail "host $k did not reach the lobby"
}

# The host's slot row i: its slot menu, as the mouse finds it (the group's left + row's left + the menu's).
slot_menu_at() { echo "$((8 - 1 + 30 + 60)) $((8 + $1 * 45 + 15 + 10 + 12))"; }

# ---- 1. The match ----
host_session
join_session 2
join_session 3
[ "$(ini 2 client last_ip)" = 10.231.0.1 ] || fail "ann's [client] last_ip: $(ini 2 client last_ip)"
[ "$(ini 2 client session_name)" = office ] || fail "ann's [client] session_name"
[ "$(ini 2 client id)" = 2 ] && [ "$(ini 3 client id)" = 3 ] || fail "the clients' ids: $(ini 2 client id) $(ini 3 client id)"

keys "${lobby[2]}" h i space b o b Return
keys "${lobby[3]}" h i space a n n Return
host_chat g o
"$shot" "$artefacts/lanRoad_test-lobby.png" 2>/dev/null || true
keys "${lobby[2]}" alt+r
keys "${lobby[3]}" alt+r
keys "$hlobby" alt+r
poll 100 no_engine_anywhere || true
keys "$hlobby" alt+f
for k in 2 3; do
  poll 100 eval "engine_log $k | grep -q 'main_all.wdl -d client_connect -d multiplayer_client -d level_1'" ||
    fail "the engine of host $k was not started as a client: $(engine_log "$k")"
  wait_no_win "$k" 'Lobby' 50 || fail "the lobby of host $k stayed after the start"
done
engine_log 1 | grep -q 'main_all.wdl -d multiplayer_server -sv -cl -d level_1 -sn office' ||
  fail "the host's engine: $(engine_log 1)"
wait_no_win 1 'Lobby' 50 || fail "the host's lobby stayed after the start"
# The session's players, as the host gave them to its engine: all three admitted.
reserved="$(ini 1 server playerReserved_count) $(ini 1 server playerReserved_name_1) $(ini 1 server playerReserved_name_2) $(ini 1 server playerReserved_name_3)"
[ "$reserved" = "3 hal ann bob" ] || fail "the host's [server] players: $reserved"

# ---- 2. A kick ----
poll 100 no_engine_anywhere || true
host_session
join_session 2
join_session 3
read -r x y <<<"$(slot_menu_at 2)"
click_in "$hlobby" "$x" "$y"
xdotool key Down Return
question=$(wait_win 1 'Varnix' 30) || fail "emptying bob's slot did not ask"
keys "$question" alt+y
kicked=$(wait_win 3 'Varnix' 50) || fail "bob was not told of the kick"
keys "$kicked" Return
wait_no_win 3 'Lobby' 30 || fail "bob's lobby stayed after the kick message"
win_of 2 'Lobby' >/dev/null || fail "ann's lobby closed with bob's kick"

# ---- 3. An aborted start ----
printf '#!/bin/sh\nexit 3\n' >"$(hostdir 1)/bin/acknex.exe"
keys "${lobby[2]}" alt+r
keys "$hlobby" alt+r
poll 100 no_engine_anywhere || true
keys "$hlobby" alt+f
aborted=$(wait_win 2 'Varnix' 100) || fail "ann was not told of the aborted start"
keys "$aborted" Return
wait_no_win 2 'Awaiting game state' 30 || fail "ann's waiting window stayed after the abort message"
wait_no_win 2 'Lobby' 30 || fail "ann's lobby stayed after the abort"
wait_no_win 1 'Lobby' 50 || fail "the host's lobby stayed after the abort"

# ---- 4. A closed session ----
host_session
join_session 2
keys "$hlobby" Escape
question=$(wait_win 1 'Varnix' 30) || fail "Esc did not ask the host"
keys "$question" alt+y
closed=$(wait_win 2 'Varnix' 50) || fail "ann was not told the session closed"
keys "$closed" Return
wait_no_win 2 'Lobby' 30 || fail "ann's lobby stayed after the closed-session message"
wait_no_win 1 'Lobby' 30 || fail "the host's lobby stayed after leaving"
for k in 1 2 3; do kill -0 "${pid[$k]}" || fail "menu $k ended"; done
echo "PASS"
