#!/usr/bin/env bash
# Puts a Windows stand-in engine into a program folder, to try the road a real engine takes under
# Wine, or the Linux stand-in back:
#   tools/windowsEngine.sh GAME_FOLDER BUILD_FOLDER 32|64|linux
# 32: the 32-bit stand-in with the 32-bit Pontel.dll, as the real engine is (needs wine and wine32);
# 64: the 64-bit stand-in with the 64-bit Pontel.dll (Debian's wine64 alone runs it);
# linux: the Linux stand-in and libPontel.so, as ./run.sh lays the folder out.
# The Windows programs are built only where the MinGW cross compilers are (tools/deps.sh installs them
# for ./test.sh). The menu starts a Windows bin/acknex.exe through Wine by itself.
set -euo pipefail
game=${1:?program folder} build=${2:?build folder} kind=${3:?32, 64 or linux}
bin=$game/bin
[ -d "$bin" ] || { echo "no $bin: lay the program folder out first" >&2; exit 2; }

copy() {  # FROM TO
  [ -f "$1" ] || { echo "$1 was not built (is the MinGW cross compiler installed?)" >&2; exit 3; }
  cp "$1" "$2.tmp" && mv "$2.tmp" "$2"
}

# The Linux stand-in is kept aside the first time it is replaced.
if [ -f "$bin/acknex.exe" ] && [ "$(head -c 2 "$bin/acknex.exe")" != "MZ" ]; then
  cp "$bin/acknex.exe" "$bin/acknex-linux.exe"
fi
case "$kind" in
  32)
    copy "$build/tools/acknex/win32/acknex.exe" "$bin/acknex.exe"
    copy "$build/plugin/x86/Pontel.dll" "$bin/Pontel.dll"
    ;;
  64)
    copy "$build/tools/acknex/win64/acknex.exe" "$bin/acknex.exe"
    copy "$build/plugin/x64/Pontel.dll" "$bin/Pontel.dll"
    ;;
  linux)
    [ -f "$bin/acknex-linux.exe" ] || { echo "no Linux stand-in kept in $bin" >&2; exit 3; }
    cp "$bin/acknex-linux.exe" "$bin/acknex.exe"
    ;;
  *) echo "32, 64 or linux, not '$kind'" >&2; exit 2 ;;
esac
echo "$bin/acknex.exe: $kind"
