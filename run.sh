#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo program folder under build/game and starts the menu.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target program_folder screenshot

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" tools/virtualDisplay.sh build "$@"
fi
exec build/game/menu.exe "$@"
