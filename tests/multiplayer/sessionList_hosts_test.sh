#!/usr/bin/env bash
# The session list on test host 2 finds the session of host 1 by a real broadcast (to 255.255.255.255
# and to the bridge's own broadcast address, so the host answers twice and is listed once), pings it
# and joins it. The broadcast never leaves the test's namespaces. Skipped (77) where namespaces cannot
# be made. Arguments: the lanPeer and sessionListPeer programs, tools/testHosts.sh.
set -euo pipefail
peer=$1
list=$2
hosts=$3

prefix=vxs
source "$(dirname "$0")/twoHosts.sh"
start_scripted_host

timeout 20 "$hosts" run 2 -- "$list" 2315 joe >"$work/list.log" 2>&1 || fail "the session list did not join"
rows=$(grep -c '^row ' "$work/list.log" || true)
[ "$rows" = 1 ] || fail "rows: $rows"
grep -qE '^row 1\|office\|Test room\|1/8\|[0-9]+ms\|10\.231\.0\.1\|open$' "$work/list.log" || fail "the row"
grep -qxF 'lobby office|2|10.231.0.1' "$work/list.log" || fail "no hand-over to the lobby"
grep -q '^effect insert 1 joe @10.231.0.2$' "$work/host.log" || fail "the host did not seat joe"
echo "ok"
