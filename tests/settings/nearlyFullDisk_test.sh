#!/usr/bin/env bash
# The error log on a nearly full disk: a small tmpfs mounted in a mount namespace of the test's own, so
# that nothing of it is seen outside or outlives the test. With 40 KiB free and a 100 KB log there is
# no room for a copy of the log, but there is for an entry: the entry must follow the old ones. Once
# not even the entry fits, the log must stay as it was, its blocks too, and the entry goes to standard
# error. Skipped (77) where a mount namespace cannot be made.
# usage: nearlyFullDisk_test.sh LOG_ENTRY_PROGRAM
set -euo pipefail
logEntry=$1

if [ "${2:-}" != "--inside" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    echo "skipped: a mount namespace needs root"
    exit 77
  fi
  exec unshare -m --propagation private "$0" "$logEntry" --inside
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
disk=$(mktemp -d)
trap 'umount "$disk" 2>/dev/null || true; rmdir "$disk"' EXIT
mount -t tmpfs -o size=512k,mode=0700 nearlyFull "$disk" || { echo "skipped: no tmpfs here"; exit 77; }

avail() { df --output=avail -B1 "$disk" | tail -n 1 | tr -d ' '; }
log=$disk/menuError.log
rule=//$(printf '%.0s-' {1..69})

# A log of old entries, just over 100 KB.
printf -v old '%s\r\n// from: 01.02.26 10:00:00\r\n%s\r\nCould not send message [148]\r\n\r\n\r\n' "$rule" "$rule"
for _ in $(seq 481); do printf '%s' "$old"; done >"$log"
oldSize=$(stat -c %s "$log")
oldSum=$(sha256sum <"$log")

head -c $(($(avail) - 40 * 1024)) /dev/zero >"$disk/filler"
[ "$(avail)" = $((40 * 1024)) ] || fail "the disk has $(avail) bytes free, not 40 KiB"

message=$'Could not write profile! [131]\r\nNo space left on device'
"$logEntry" "$disk" "$message" || fail "the entry was lost although it fitted"
[ "$(head -c "$oldSize" "$log" | sha256sum)" = "$oldSum" ] || fail "the old entries changed"
added=$(tail -c +$((oldSize + 1)) "$log"; printf x)
added=${added%x}
when=$(printf '%s' "$added" | sed -n 2p | tr -d '\r')
[[ $when == "// from: "?* ]] || fail "no date line: $when"
printf -v expected '%s\r\n%s\r\n%s\r\n%s\r\n\r\n\r\n' "$rule" "$when" "$rule" "$message"
[ "$added" = "$expected" ] || fail "the entry reads: $(printf '%q' "$added")"

# Now not even an entry fits.
head -c "$(avail)" /dev/zero >"$disk/filler2"
[ "$(avail)" = 0 ] || fail "the disk still has $(avail) bytes free"
size=$(stat -c %s "$log") blocks=$(stat -c %b "$log") sum=$(sha256sum <"$log")
big="Could not send message [155]"$'\r\n'$(printf '%.0sy' {1..6000})
if said=$("$logEntry" "$disk" "$big" 2>&1); then fail "an entry that cannot fit was reported written"; fi
[ "$(stat -c %s "$log")" = "$size" ] && [ "$(sha256sum <"$log")" = "$sum" ] || fail "a failed entry changed the log"
[ "$(stat -c %b "$log")" = "$blocks" ] || fail "a failed entry kept blocks: $(stat -c %b "$log"), was $blocks"
[ "$(ls -A "$disk" | paste -sd' ')" = "filler filler2 menuError.log" ] || fail "left behind: $(ls -A "$disk")"
grep -q 'Could not send message \[155\]' <<<"$said" || fail "the entry did not reach standard error"
echo "PASS"
