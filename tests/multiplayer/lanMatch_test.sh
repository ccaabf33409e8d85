#!/usr/bin/env bash
# Two test hosts on a bridge of their own: a scripted joiner on host 2 finds the session of host 1 by
# broadcast, asks for entry, takes a slot, receives the lobby, chats and gets ready. The broadcast
# never leaves the test's namespaces. Skipped (77) where namespaces cannot be made.
# Arguments: the lanPeer program, tools/testHosts.sh.
set -euo pipefail
peer=$1
hosts=$2

if [ "${3:-}" != "--inside" ]; then
  "$hosts" check || { echo "skipped: test hosts need root and ip netns"; exit 77; }
  exec "$hosts" -n "vxt$$" with 2 -- "$0" "$peer" "$hosts" --inside
fi

work=$(mktemp -d)
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}

# The host serves for 20 s at most, whatever happens to this script.
"$hosts" run 1 -- "$peer" host 2315 office "Test room" 20 >"$work/host.log" 2>&1 &
host_pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q '^ready$' "$work/host.log" && break
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended"
  sleep 0.1
done
grep -q '^ready$' "$work/host.log" || fail "the host did not start"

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
