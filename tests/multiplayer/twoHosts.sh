# Shared by the tests of this folder that run between two test hosts: the script runs itself again
# inside `testHosts.sh with 2` (skipped, 77, where namespaces cannot be made), keeps its logs in $work
# (shown when it fails) and has lanPeer serve as the host of "office" on host 1.
# The sourcing script sets peer (lanPeer), hosts (tools/testHosts.sh) and prefix (its namespaces'
# name) and sources this with its own arguments still in place, before anything else.

if [ -z "${VX_INSIDE_TWO_HOSTS:-}" ]; then
  "$hosts" check || { echo "skipped: test hosts need root and ip netns"; exit 77; }
  VX_INSIDE_TWO_HOSTS=1 exec "$hosts" -n "$prefix$$" with 2 -- "$0" "$@"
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

# The scripted host of "office" on host 1, serving for 20 s at most whatever happens to the test; its
# log is $work/host.log.
start_scripted_host() {
  "$hosts" run 1 -- "$peer" host 2315 office "Test room" 20 >"$work/host.log" 2>&1 &
  host_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q '^ready$' "$work/host.log" && return 0
    kill -0 "$host_pid" 2>/dev/null || fail "the host ended"
    sleep 0.1
  done
  fail "the host did not start"
}
