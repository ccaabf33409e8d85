#!/usr/bin/env bash
# Test hosts: a small LAN of N machines on this one, for trying the lobby between several menus.
#
# Each host is a network namespace with its own loopback and one interface, eth0, plugged into a
# bridge that lives in a namespace of its own (the "switch"). Host k has the address 10.231.0.k/24 and
# a default route out of eth0, so a broadcast to 255.255.255.255 reaches every other host. Nothing is
# attached to this machine's own network: what the hosts send stays between them.
#
# Usage (as root: namespaces need CAP_NET_ADMIN):
#   testHosts.sh [-n NAME] up N
#       makes hosts 1..N (an earlier set of the same name is removed first)
#   testHosts.sh [-n NAME] run K [-g FOLDER] [-w] [-d DISPLAY] -- COMMAND [ARG...]
#       runs COMMAND on host K and waits for it. -g copies FOLDER (a program folder, e.g. build/game)
#       to the host's own program folder on first use; the command runs there, with a runtime folder
#       (XDG_RUNTIME_DIR) of the host's own, so menus on different hosts never meet through locks or
#       local sockets. -w makes that copy's menu a window (menu.ini: noFullscreen=1, noVideoSwitch=1)
#       with a player named hostK where it has none yet,
#       so several menus share one display. -d passes an X display (and XAUTHORITY, when set).
#   testHosts.sh [-n NAME] down
#       ends every process on the hosts and removes the hosts, the switch and the folders
#   testHosts.sh [-n NAME] with N -- COMMAND [ARG...]
#       up N, runs COMMAND here (it calls `testHosts.sh run ...`, which finds the hosts by the name
#       exported in VX_TESTHOSTS_NAME), then down, also when COMMAND fails or this script is
#       interrupted; exits with COMMAND's status
#   testHosts.sh check
#       exits 0 when hosts can be made here (root, ip netns), else 77
#
# NAME (default "vxlan", or $VX_TESTHOSTS_NAME) keeps sets apart: tests use a name of their own.
# Host folders are under ${TMPDIR:-/tmp}/testHosts-NAME/hK/{game,run}.
set -euo pipefail

name=${VX_TESTHOSTS_NAME:-vxlan}
net=10.231.0

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

# Root and ip are not enough: a container or a chroot may refuse to make or enter a namespace, so a
# probe namespace is made, entered and removed.
can_make_hosts() {
  [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null 2>&1 && ip netns list >/dev/null 2>&1 || return 1
  local probe="$name-probe$$" ok=1
  if ip netns add "$probe" >/dev/null 2>&1; then
    ip netns exec "$probe" true >/dev/null 2>&1 && ok=0
    ip netns delete "$probe" >/dev/null 2>&1 || true
  fi
  return $ok
}

state() { echo "${TMPDIR:-/tmp}/testHosts-$name"; }
switch_ns() { echo "$name-sw"; }
host_ns() { echo "$name-h$1"; }
our_namespaces() { ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^$name-(sw|h[0-9]+)\$" || true; }

down() {
  local ns pids p i
  for ns in $(our_namespaces); do
    pids=$(ip netns pids "$ns" 2>/dev/null || true)
    [ -n "$pids" ] && kill $pids 2>/dev/null || true
  done
  # What is still running after two seconds is ended for good.
  for ((i = 0; i < 20; i++)); do
    pids=""
    for ns in $(our_namespaces); do pids+=" $(ip netns pids "$ns" 2>/dev/null || true)"; done
    [ -z "${pids// /}" ] && break
    sleep 0.1
  done
  for p in $pids; do kill -9 "$p" 2>/dev/null || true; done
  # Removing a host's namespace removes its end of the cable, and with it the other end.
  for ns in $(our_namespaces); do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$(state)"
}

up() {
  local n=$1 k sw
  [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -ge 1 ] && [ "$n" -le 250 ] || { echo "up: N must be 1..250" >&2; exit 2; }
  down
  # A half-made set is removed again.
  trap 'down; exit 1' ERR INT TERM
  sw=$(switch_ns)
  ip netns add "$sw"
  ip -n "$sw" link set lo up
  ip -n "$sw" link add br0 type bridge
  ip -n "$sw" link set br0 up
  for ((k = 1; k <= n; k++)); do
    local h
    h=$(host_ns "$k")
    ip netns add "$h"
    # Both ends are made inside the switch, and one is moved into the host at once.
    ip -n "$sw" link add "p$k" type veth peer name eth0 netns "$h"
    ip -n "$sw" link set "p$k" master br0 up
    ip -n "$h" link set lo up
    ip -n "$h" addr add "$net.$k/24" dev eth0
    ip -n "$h" link set eth0 up
    ip -n "$h" route add default dev eth0
    mkdir -p "$(state)/h$k/run"
    chmod 700 "$(state)/h$k/run"
  done
  trap - ERR INT TERM
}

run() {
  local k=$1 folder="" display="" windowed=""
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      -g) folder=$2; shift 2 ;;
      -w) windowed=1; shift ;;
      -d) display=$2; shift 2 ;;
      --) shift; break ;;
      *) usage ;;
    esac
  done
  [ $# -gt 0 ] || usage
  local h dir
  h=$(host_ns "$k")
  ip netns list | awk '{print $1}' | grep -qx "$h" || { echo "run: no host $k (testHosts.sh up first)" >&2; exit 1; }
  dir=$(state)/h$k
  if [ -n "$folder" ] && [ ! -d "$dir/game" ]; then
    mkdir -p "$dir/game"
    cp -r "$folder"/. "$dir/game/"
  fi
  if [ -n "$windowed" ] && [ -f "$dir/game/menu.ini" ]; then
    sed -i 's/^noFullscreen=.*/noFullscreen=1\r/; s/^noVideoSwitch=.*/noVideoSwitch=1\r/' "$dir/game/menu.ini"
    # The windows look alike: a copy that has no player yet gets one named after its host, which its
    # status bar and the lobby's slots show.
    if [ ! -f "$dir/game/varnix.ini" ]; then
      mkdir -p "$dir/game/profiles"
      printf '[player]\r\nname=host%s\r\n' "$k" >"$dir/game/varnix.ini"
      cp "$dir/game/varnix.ini" "$dir/game/profiles/host$k.ini"
    fi
  fi
  local cwd=$dir
  [ -d "$dir/game" ] && cwd=$dir/game
  local env=(XDG_RUNTIME_DIR="$dir/run" VX_TESTHOST="$k" VX_TESTHOST_ADDRESS="$net.$k")
  if [ -n "$display" ]; then
    env+=(DISPLAY="$display")
    [ -n "${XAUTHORITY:-}" ] && env+=(XAUTHORITY="$XAUTHORITY")
  fi
  cd "$cwd"
  exec ip netns exec "$h" env "${env[@]}" "$@"
}

with() {
  local n=$1
  shift
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || usage
  up "$n"
  trap 'down' EXIT
  export VX_TESTHOSTS_NAME=$name
  # The command runs beside us, so that a signal reaches our trap at once and not when it has ended.
  "$@" &
  local child=$! rc=0
  trap 'kill "$child" 2>/dev/null || true; exit 130' INT
  trap 'kill "$child" 2>/dev/null || true; exit 143' TERM
  wait "$child" || rc=$?
  exit "$rc"
}

if [ "${1:-}" = "-n" ]; then
  name=$2
  shift 2
fi
[[ "$name" =~ ^[A-Za-z0-9_]{1,10}$ ]] || { echo "NAME: 1..10 letters, digits or _" >&2; exit 2; }

command=${1:-}
[ -n "$command" ] || usage
shift
case $command in
  check) can_make_hosts || exit 77 ;;
  up | run | down | with)
    if ! can_make_hosts; then
      echo "testHosts.sh: needs root and 'ip netns' (iproute2)" >&2
      exit 77
    fi
    case $command in
      up) [ $# -eq 1 ] || usage; up "$1" ;;
      run) [ $# -ge 1 ] || usage; run "$@" ;;
      down) down ;;
      with) [ $# -ge 2 ] || usage; with "$@" ;;
    esac
    ;;
  *) usage ;;
esac
