#!/usr/bin/env bash
# Two test hosts on a bridge of their own: a scripted joiner on host 2 finds the session of host 1 by
# broadcast, asks for entry, takes a slot, receives the lobby, chats and gets ready. The broadcast
# never leaves the test's namespaces. Skipped (77) where namespaces cannot be made.
# Arguments: the lanPeer program, tools/testHosts.sh.
set -euo pipefail
peer=$1
hosts=$2

prefix=vxt
source "$(dirname "$0")/twoHosts.sh"
start_scripted_host

timeout 20 "$hosts" run 2 -- "$peer" join 2315 joe >"$work/join.log" 2>&1 || fail "the joiner failed"

expect() {
  local file=$1
  shift
  local line
  for line in "$@"; do grep -qxF -- "$line" "$work/$file" || fail "$file lacks: $line"; done
}
expect join.log "reply office|Test room|8|1|10.231.0.1|open" "accepted office by 10.231.0.1" "id 2" \
  "lobby hoster joe" "ready 2"
# The host's window was told of the newcomer and then of its chat and its readiness. Those two came on
# connections of their own, served by threads of their own, so either may come first.
expect host.log "own 10.231.0.1"
effects=$(grep '^effect ' "$work/host.log" | sed 's/^effect //' | paste -sd'|')
entry="insert 1 joe @10.231.0.2|chat system: joe entered the session"
[ "$effects" = "$entry|chat joe: hello|ready 1" ] || [ "$effects" = "$entry|ready 1|chat joe: hello" ] ||
  fail "host effects: $effects"
echo "ok"
