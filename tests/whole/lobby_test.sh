#!/usr/bin/env bash
# Hosting a session by keys: on a first start the player presses F8, names the session "office" and
# presses Enter. The creation dialog steps aside, the lobby opens with its command server on the
# settings' lobby port, and the name is kept for the next time. Esc asks before leaving; yes ends the
# lobby, its server and the creation dialog, and the menu is back.
# usage: lobby_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

first_profile ace

# A lobby port of the test's own, so that no other lobby on this machine is met, and below the ports
# the system hands out for outgoing connections, so that none of those can hold it.
read -r low _ </proc/sys/net/ipv4/ip_local_port_range
port=$((low - 12000 + RANDOM % 10000))
printf '[net]\r\nport_lobby=%s\r\n' "$port" >>"$work/game/varnix.ini"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
listening && fail "port $port is taken before the lobby opens"

keys "$main" F8
create=$(wait_window 'Create a new multiplayer session' 50) || fail "F8 did not open the session creation dialog"
keys "$create" ctrl+a BackSpace
xdotool type --delay 50 "office"
poll 100 no_engine_anywhere || true
keys "$create" Return
lobby=$(wait_window 'Lobby' 50) || fail "Enter did not open the lobby"
wait_gone 'Create a new multiplayer session' 20 || fail "the creation dialog stayed in front of the lobby"
poll 50 listening || fail "the lobby does not listen on port $port"
[ "$(ini_value "$work/game/varnix.ini" server session_name)" = office ] || fail "the session name was not kept"
"$shot" "$artefacts/lobby_test-lobby.png" 2>/dev/null || true

keys "$lobby" Escape
question=$(wait_window 'Varnix' 30) || fail "Esc did not ask before leaving the lobby"
keys "$question" alt+y
wait_gone 'Lobby' 50 || fail "yes did not end the lobby"
no_window 'Create a new multiplayer session' || fail "the creation dialog came back after the lobby"
poll 50 eval '! listening' || fail "the lobby's server still listens"
kill -0 "$menu_pid" || fail "the menu ended with the lobby"
echo "PASS"
