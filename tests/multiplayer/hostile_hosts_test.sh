#!/usr/bin/env bash
# The lobby's host under hostile peers. Four test hosts on a bridge of their own: the host of "office"
# on host 1, the players ann (host 2) and bob (host 4) and a hostile machine on host 3. While the
# hostile machine attacks the host's lobby port one way after another (thousands of idle connections,
# trickling ones, 1 MiB lines, a flood of valid lines, connection requests never completed, connections
# whose peer vanishes, session requests with forged sources), ann chats ten times a second
# (bob enters in the middle of the first attack and chats too), and for every attack:
#   - every chat line reaches the host's window, within a second of its sending (or the bound given);
#   - the host's threads and open descriptors stay bounded;
#   - the host keeps running, and at the end every peer's slot rows are the host's;
#   - the attack itself is ended by the host where it must be (tricklers, 1 MiB lines), and forged
#     session requests are answered within bounds, so the host is no reflector.
#   - a member that drops off the LAN without a word (its link cut) holds up nobody: the other players
#     hear each other in order and in time, and a newcomer enters as quickly as ever.
# Prints the figures of each attack. Nothing leaves the test's namespaces. Skipped (77) where
# namespaces cannot be made. Arguments: the hostilePeer program, tools/testHosts.sh and, optionally,
# the bound of a chat line's delay in ms (a build checked by the sanitizers runs a few times slower, so
# it is given more; what it proves there is that nothing breaks under attack).
set -euo pipefail
tool=$1
hosts=$2
chat_bound=${3:-1000}

if [ -z "${VX_INSIDE_HOSTILE:-}" ]; then
  "$hosts" check || { echo "skipped: test hosts need root and ip netns"; exit 77; }
  VX_INSIDE_HOSTILE=1 exec "$hosts" -n "vxh$$" with 5 -- "$0" "$@"
fi

port=2315
host_ip=10.231.0.1
victim_ip=10.231.0.4
victim_port=40000
work=$(mktemp -d)
stop=$work/stop
pids=()
cleanup() {
  touch "$stop"
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # VX_KEEP_LOGS keeps them for a look after the run.
  [ -n "${VX_KEEP_LOGS:-}" ] && echo "logs kept in $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do echo "--- $f (last 30 lines)" >&2; tail -n 30 "$f" >&2; done
  exit 1
}

# Waits up to 10 s for a line in a log, while the process writing it lives.
await() {  # LOG PATTERN PID
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q -- "$2" "$work/$1" && return 0
    kill -0 "$3" 2>/dev/null || fail "$1: ended before '$2'"
    sleep 0.1
  done
  fail "$1: no '$2'"
}

# Everything below ends by itself within these seconds, whatever happens to the test.
limit=90
"$hosts" run 1 -- "$tool" host $port "$stop" $limit >"$work/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")
await host.log '^ready$' "$host_pid"
pid=$(sed -n 's/^pid //p' "$work/host.log")
"$tool" watch "$pid" "$stop" $limit >"$work/watch.log" 2>&1 &
pids+=($!)

"$hosts" run 2 -- "$tool" player $port $host_ip ann "$stop" $limit >"$work/ann.log" 2>&1 &
ann_pid=$!
pids+=("$ann_pid")
await ann.log '^joined 2$' "$ann_pid"

phases=()
# Runs one attack from host 3 and keeps its time span as a phase.
attack() {  # NAME KIND ARG...
  local name=$1
  shift
  "$hosts" run 3 -- "$tool" attack "$1" $port $host_ip "${@:2}" >"$work/attack-$name.log" 2>&1 ||
    fail "attack $name failed"
  phases+=("$name")
}

# A quiet moment first, as the measure of the rest.
sleep 1.5
echo "from $("$tool" now)" >"$work/attack-quiet.log"
sleep 1.5
echo "to $("$tool" now)" >>"$work/attack-quiet.log"
phases+=(quiet)

# bob enters while the host's every place is besieged.
("$hosts" run 4 -- "$tool" player $port $host_ip bob "$stop" $limit >"$work/bob.log" 2>&1) &
bob_pid=$!
pids+=("$bob_pid")
attack idle idle 3000 6
grep -q '^joined 3$' "$work/bob.log" || fail "bob did not enter under the siege"
# A siege by connections that each send a byte first, so the host must serve them: a few times as
# many as it has places, each one it ends opened again at once. (Thousands of such connections at once
# would be thousands of messages, which a host can only take in turn.)
attack idle1 idle 300 5 a
attack trickle trickle 40 14
attack bigline bigline 16 2
attack flood flood 20000 4
attack syn syn 5000 3

"$hosts" run 4 -- "$tool" count $victim_port 5 >"$work/victim.log" 2>&1 &
victim_pid=$!
pids+=("$victim_pid")
sleep 0.3
out_datagrams() { "$hosts" run 1 -- awk '/^Udp:/ && $2 ~ /^[0-9]+$/ {print $5}' /proc/net/snmp; }
replies_before=$(out_datagrams)
attack spoof spoof 6000 3 $victim_ip $victim_port
replies=$(($(out_datagrams) - replies_before))
wait "$victim_pid" || fail "the victim's counter failed"

# Last, as it takes the hostile machine off the LAN: connections whose peer vanishes without a word.
# The machine has also taken a seat, as cat: a member that drops off. While it is gone, dave enters
# from host 5.
"$hosts" run 3 -- "$tool" player $port $host_ip cat "$stop" $limit >"$work/cat.log" 2>&1 &
cat_pid=$!
pids+=("$cat_pid")
await cat.log '^joined 4$' "$cat_pid"
"$hosts" run 3 -- "$tool" attack vanish $port $host_ip 200 "$work/cut" >"$work/attack-vanish.log" 2>&1 &
vanish_pid=$!
pids+=("$vanish_pid")
await attack-vanish.log '^vanishing' "$vanish_pid"
"$hosts" run 3 -- ip link set eth0 down
touch "$work/cut"
wait "$vanish_pid" || true
sleep 1
dave_from=$("$tool" now)
"$hosts" run 5 -- "$tool" player $port $host_ip dave "$stop" $limit >"$work/dave.log" 2>&1 &
dave_pid=$!
pids+=("$dave_pid")
await dave.log '^joined 5$' "$dave_pid"
dave_ms=$(($("$tool" now) - dave_from))
sleep 5
echo "to $("$tool" now)" >>"$work/attack-vanish.log"
phases+=(vanish)

touch "$stop"
wait "$ann_pid" || fail "ann ended badly"
wait "$bob_pid" || fail "bob ended badly"
wait "$host_pid" || fail "the host ended badly (crashed?)"
grep -q '^lines ' "$work/host.log" || fail "the host did not finish"

# ---- Figures ----

# Chat lines sent within [FROM, TO]: count, max and median delay (ms) to the host's window.
delays() {  # FROM TO
  awk -v a="$1" -v b="$2" '$1 == "chat" && $4 >= a && $4 <= b {print $5}' "$work/host.log" | sort -n |
    awk '{d[NR] = $1} END {if (NR == 0) print 0, -1, -1; else print NR, d[NR], d[int((NR + 1) / 2)]}'
}
# Most threads and descriptors of the host within [FROM, TO].
peaks() {  # FROM TO
  awk -v a="$1" -v b="$2" '$1 == "sample" && $2 >= a && $2 <= b {
      if ($3 > t) t = $3; if ($4 > f) f = $4 } END {print t + 0, f + 0}' "$work/watch.log"
}

printf '%-8s %6s %9s %9s %8s %5s  %s\n' attack chats "max ms" "median ms" threads fds "what the attack saw"
worst_delay=0
max_threads=0
max_fds=0
for name in "${phases[@]}"; do
  log=$work/attack-$name.log
  from=$(sed -n 's/^from //p' "$log")
  to=$(sed -n 's/^to //p' "$log" | tail -n 1)
  read -r n dmax dmed < <(delays "$from" "$to")
  read -r threads fds < <(peaks "$from" "$to")
  saw=$(grep -vE '^(from|to) ' "$log" | paste -sd';' || true)
  printf '%-8s %6s %9s %9s %8s %5s  %s\n' "$name" "$n" "$dmax" "$dmed" "$threads" "$fds" "$saw"
  [ "$n" -gt 0 ] || fail "$name: no chat line was sent or none arrived"
  ((dmax > worst_delay)) && worst_delay=$dmax
  ((threads > max_threads)) && max_threads=$threads
  ((fds > max_fds)) && max_fds=$fds
done
echo "lines served by the host: $(sed -n 's/^lines //p' "$work/host.log"), flood lines shown: $(sed -n 's/^spam //p' "$work/host.log")"
echo "session replies sent under the forged flood: $replies; reaching the victim: $(sed -n 's/^received //p' "$work/victim.log")"

# ---- Verdicts ----

# Each player hears the other's lines in their order, each within the bound, also while a member is
# gone (its forwards go nowhere) and a newcomer enters; and the newcomer entered within the bound.
echo "dave entered while cat was gone, in $dave_ms ms"
((dave_ms < 2 * chat_bound)) || fail "dave took $dave_ms ms to enter"
for pair in "ann bob" "bob ann"; do
  read -r who other <<<"$pair"
  awk -v o="$other" '$1 == "heard" && $2 == o {print $3}' "$work/$who.log" >"$work/heard.$who"
  sort -n -c -u "$work/heard.$who" 2>/dev/null || fail "$who heard $other's lines out of order or twice"
  heard=$(wc -l <"$work/heard.$who")
  ((heard > 0)) || fail "$who heard nothing of $other"
  # From the first line heard (bob hears ann only once he is in) to the last one sent, none missing.
  first=$(head -n 1 "$work/heard.$who")
  last=$(sed -n 's/^sent //p' "$work/$other.log")
  worst=$(awk -v o="$other" '$1 == "heard" && $2 == o {print $5}' "$work/$who.log" | sort -n | tail -n 1)
  echo "$who heard $heard of $other's lines $first to $last, the longest after $worst ms"
  ((heard == last - first + 1)) || fail "$who missed $((last - first + 1 - heard)) of $other's lines"
  ((worst < chat_bound)) || fail "$who heard a line of $other after $worst ms"
done

# Every chat line of the players arrived, each within the bound.
for who in ann bob; do
  sent=$(sed -n 's/^sent //p' "$work/$who.log")
  got=$(awk -v w="$who" '$1 == "chat" && $2 == w {print $3}' "$work/host.log" | sort -un | wc -l)
  echo "$who: sent $sent chat lines, the host showed $got"
  [ "$got" = "$sent" ] || fail "$who: $((sent - got)) chat lines lost"
  ! grep -q '^send failed' "$work/$who.log" || fail "$who: a send failed"
done
((worst_delay < chat_bound)) || fail "a chat line took $worst_delay ms"

# Connection threads are at most two per place (a displaced one until it has gone), descriptors one
# per connection served and one per answer being sent, and a few of the program's own.
((max_threads <= 2 * 64 + 16)) || fail "threads: $max_threads"
((max_fds <= 4 * 64 + 32)) || fail "descriptors: $max_fds"

grep -qE '^trickled 40 .* still open 0$' "$work/attack-trickle.log" || fail "a trickler was never ended"
longest=$(sed -n 's/^trickled .* longest \([0-9]*\) .*/\1/p' "$work/attack-trickle.log")
# The host serves a connection from its first byte on (up to 3 s after the connect) for 10 s at most.
((longest < 14000)) || fail "a trickler was served for $longest ms"
grep -qE '^biglines [0-9]+ sent whole 0$' "$work/attack-bigline.log" || fail "a 1 MiB line was read to its end"

# The victim gets at most ten answers a second; the host's answers in all stay within a hundred a
# second, however many sources are forged (the flood lasts 3 s; the limits' windows are 1 s).
received=$(sed -n 's/^received //p' "$work/victim.log")
((received <= 40)) || fail "the victim got $received answers"
((replies <= 400)) || fail "the host sent $replies answers to forged requests"

# Every peer sees the host's rows, and bob's entry under the siege took slot 2.
sed -n '/^row /p' "$work/host.log" >"$work/rows.host"
for who in ann bob; do
  sed -n '/^row /p' "$work/$who.log" | diff -u "$work/rows.host" - >&2 || fail "$who's rows differ from the host's"
done
grep -q '^row 2 bob ' "$work/rows.host" || fail "bob is not in slot 2"
grep -q '^effect insert 2 bob @' "$work/ann.log" || fail "ann was not told of bob"
echo "ok"
