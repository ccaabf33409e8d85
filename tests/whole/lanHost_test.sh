#!/usr/bin/env bash
# The menu as the host of a scripted joiner on another test host: the joiner finds "office" by
# broadcast (map, eight slots, one player, the host's address, open), is admitted and mirrored, chats
# and gets ready; the host's chat reaches it, and FIGHT, with the stand-in engine, tells it first that
# the host loads and then that its game runs. Skipped (77) where namespaces cannot be made.
# With VARNIX_WHOLE_WINE_BUILD set to the build folder, the host's engine is the 64-bit Windows stand-in
# under Wine: FIGHT then waits for a Windows engine's start report (skipped where Wine or the
# cross-built programs are missing).
# usage: lanHost_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER TEST_HOSTS_SCRIPT LAN_PEER
set -euo pipefail
game=$1 shot=$2 artefacts=$3 hosts=$4 peer=$5
wine_build=${VARNIX_WHOLE_WINE_BUILD:-}

source "$(dirname "$0")/wine.sh"

if [ "${6:-}" != "--inside" ]; then
  "$hosts" check || { echo "skipped: test hosts need root and ip netns"; exit 77; }
  if [ -n "$wine_build" ]; then
    find_wine wine wine64 >/dev/null || { echo "skipped: no Wine"; exit 77; }
    for f in "$wine_build/tools/acknex/win64/acknex.exe" "$wine_build/plugin/x64/Pontel.dll"; do
      [ -f "$f" ] || { echo "skipped: $f was not built (no MinGW cross compiler)"; exit 77; }
    done
  fi
  exec "$hosts" -n "vxh$$" with 2 -- "$0" "$game" "$shot" "$artefacts" "$hosts" "$peer" --inside
fi

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"

# The scripted joiner knows its host by the name "hoster".
prepare_host_folder 1 hoster
if [ -n "$wine_build" ]; then
  # A prefix of the test's own, made before the game so that FIGHT does not wait for it; its server
  # goes with the test.
  wine=$(find_wine wine wine64)
  wineserver=$(find_wine wineserver wineserver64)
  export WINEPREFIX=$work/wine WINEDEBUG=-all
  trap 'rc=$?; "$wineserver" -k 2>/dev/null || true; [ $rc -ne 0 ] && host_logs >&2; cleanup' EXIT
  "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "no Wine prefix"; }
  # Wine's server makes the Windows programs' sockets: the one the engine starts must be the host's,
  # inside its network, not this one left over from making the prefix outside it.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  "$(dirname "$0")/../../tools/windowsEngine.sh" "$work/src1" "$wine_build" 64 >/dev/null ||
    fail "the Windows engine could not be laid out"
fi
start_host_menu 1 wait:1500,close
wait_win 1 'varnix menu' 200 >/dev/null || fail "the menu has no main window"
host_session

# The joiner stays in the lobby for 30 s at most.
"$hosts" run 2 -- "$peer" join 2315 joe 30 >"$work/join.log" 2>&1 &
joiner=$!
pids+=("$joiner")
poll 100 grep -qx 'ready 2' "$work/join.log" || { cat "$work/join.log" >&2; fail "the joiner did not get ready"; }
host_chat w e l c o m e
keys "$hlobby" alt+r
poll 100 no_engine_anywhere || true
keys "$hlobby" alt+f
wait_ended "$joiner" 100 || fail "the joiner was not told the game runs"
wait "$joiner" || { cat "$work/join.log" >&2; fail "the joiner ended with a failure"; }

map=$(ini_value "$work/game/language.ini" res_levelNames 1)
expected=("reply office|$map|8|1|10.231.0.1|open" "accepted office by 10.231.0.1" "id 2" "lobby hoster joe"
          "ready 2" "effect chat hoster: welcome" "effect waiting" "effect start")
got=$(grep -xF "$(printf '%s\n' "${expected[@]}")" "$work/join.log" | paste -sd'#')
want=$(printf '%s\n' "${expected[@]}" | paste -sd'#')
[ "$got" = "$want" ] || { cat "$work/join.log" >&2; fail "the joiner saw: $got"; }
engine_log 1 | grep -q 'main_all.wdl -d multiplayer_server -sv -cl -d level_1 -sn office' ||
  fail "the host's engine: $(engine_log 1)"
echo "PASS"
