#!/usr/bin/env bash
# The engine finds Pontel.dll's functions by name (and a loader may go by ordinal): the export table
# must hold exactly the four, undecorated, at ordinals 1 to 4. Also: the library needs nothing beside
# it but system DLLs, and the exports remove no arguments themselves (the engine's caller does).
#   dllExports.sh <objdump for the DLL's machine> <Pontel.dll>
# Exit 77 (skipped) where the cross binutils or the library are missing.
set -euo pipefail
objdump=$1
dll=$2
if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "skipped: no MinGW objdump for this library's machine"
  exit 77
fi
if [ ! -f "$dll" ]; then
  echo "skipped: Pontel.dll was not built here (no MinGW C++ cross compiler when the build was configured)"
  exit 77
fi

headers=$("$objdump" -p "$dll")
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# "[Ordinal/Name Pointer] Table" lists each name with its ordinal less the ordinal base.
base=$(sed -nE 's/^Ordinal Base[[:space:]]+([0-9]+).*/\1/p' <<<"$headers")
[ -n "$base" ] || { echo "FAILED: no export table in $dll"; exit 1; }
names=$(awk '/^\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[[:space:]]*$/{exit} on' <<<"$headers" |
          sed -nE 's/^[[:space:]]*\[[[:space:]]*([0-9]+)\][[:space:]]+(.*)$/\1 \2/p' |
          while read -r index name; do echo "$((index + base)) $name"; done | sort -n)
expected="1 A5_DLLAPI
2 Pontel_sendAcknexStarted
3 Pontel_sendAcknexRestart
4 Pontel_sendAcknexClose"
[ "$names" = "$expected" ] || fail "exports by ordinal are
$names
expected
$expected"
# Ordinals without a name would be exports too.
count=$(sed -nE 's/^[[:space:]]*Export Address Table[[:space:]]+([0-9a-fA-F]+)$/\1/p' <<<"$headers" | head -n 1)
[ "$((16#${count:-0}))" -eq 4 ] || fail "the export address table holds $((16#${count:-0})) entries, not 4"

# A static runtime: a MinGW runtime DLL (libgcc, libstdc++, libwinpthread) would have to ship beside it.
imports=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
while read -r import; do
  case $import in
    kernel32.dll | user32.dll | ws2_32.dll | msvcrt.dll) ;;
    *) fail "imports $import, which is not part of Windows" ;;
  esac
done <<<"$imports"

# 32-bit only (64-bit Windows has one calling convention): a function that removed its own
# arguments (ret $n) would leave the engine's stack unbalanced.
if grep -q 'file format pei-i386' <<<"$headers"; then
  for name in A5_DLLAPI Pontel_sendAcknexStarted Pontel_sendAcknexRestart Pontel_sendAcknexClose; do
    code=$("$objdump" -d --disassemble="_$name" "$dll")
    grep -qE '[[:space:]]ret[[:space:]]*$' <<<"$code" || fail "$name: no C function _$name (with a plain return) in the library"
    if grep -qE '[[:space:]]ret[[:space:]]+\$' <<<"$code"; then
      fail "$name removes its own arguments"
    fi
  done
fi

[ "$failed" -eq 0 ] && echo "Pontel.dll exports the four functions at ordinals 1 to 4 and nothing else"
exit "$failed"
