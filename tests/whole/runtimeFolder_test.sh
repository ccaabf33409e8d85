#!/usr/bin/env bash
# The menu keeps its lock and its engine endpoint in the user's private runtime folder: a folder that
# others could reach is refused with a logged reason instead of a hang, and a menu killed outright
# leaves nothing that keeps the next one from starting and listening.
# usage: runtimeFolder_test.sh GAME_FOLDER SCREENSHOT_TOOL ARTEFACT_FOLDER
set -euo pipefail
game=$1 shot=$2 artefacts=$3

source "$(dirname "$0")/lib.sh"

# No session folder, and a link where the menu's own folder in the temporary folder belongs.
mkdir -p "$work/tmp" "$work/elsewhere"
chmod 700 "$work/elsewhere"
ln -s "$work/elsewhere" "$work/tmp/varnix-$(id -u)"
XDG_RUNTIME_DIR= TMPDIR="$work/tmp" "$work/game/menu.exe" >"$work/refused.log" 2>&1 &
refused=$!
pids+=("$refused")
wait_ended "$refused" 100 || fail "the menu hung on a refused runtime folder"
set +e
wait "$refused"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "the menu ended with $rc on a refused runtime folder"
grep -q "Could not take the single-instance lock: the private runtime folder $work/tmp/varnix-$(id -u) is refused" \
  "$work/game/menuError.log" || fail "the refusal was not logged"
[ -L "$work/tmp/varnix-$(id -u)" ] && [ -z "$(ls -A "$work/elsewhere")" ] || fail "the link or its target was touched"
rm -f "$work/game/menuError.log"

endpoint() { compgen -G "$XDG_RUNTIME_DIR/varnix-copydata-*" >/dev/null && [ -S "$(compgen -G "$XDG_RUNTIME_DIR/varnix-copydata-*")" ]; }

start_menu first
first=$started
wait_window 'varnix menu' 200 >/dev/null || { cat "$work/first.log"; fail "no window titled 'varnix menu'"; }
poll 50 endpoint || fail "no endpoint socket in the runtime folder"
kill -KILL "$first"
wait_ended "$first" 50 || fail "the menu outlived SIGKILL"
{ wait "$first"; } 2>/dev/null || true
endpoint || fail "the killed menu's socket file is gone: the stale case is not tried"

start_menu second
second=$started
wait_window 'varnix menu' 200 >/dev/null || { cat "$work/second.log"; fail "no window after a killed menu"; }
poll 50 endpoint || fail "no endpoint socket after a killed menu"
if [ -f "$work/game/menuError.log" ] && grep -q "Could not listen" "$work/game/menuError.log"; then
  fail "the stale socket kept the endpoint from listening"
fi
kill -TERM "$second"
wait_ended "$second" 50 || fail "the menu did not end on SIGTERM"
echo "ok: refused folder reported, stale endpoint replaced"
