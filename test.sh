#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; window and whole-program tests run under a
# virtual display. The last lines printed are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
