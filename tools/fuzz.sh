#!/usr/bin/env bash
# Runs one fuzz target for longer than the test run gives it:
#   tools/fuzz.sh fuzz_iniDocument 600
# The targets are listed in tests/fuzz/CMakeLists.txt. The target is built in build-san (the checked
# build ./test.sh makes); what the fuzzer learns stays in build-san/tests/fuzz/work/<target>/corpus, a
# finding is written beside it as crash-*, leak-* or timeout-*, and is replayed with
#   build-san/tests/fuzz/<target> FILE
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: tools/fuzz.sh TARGET SECONDS}
seconds=${2:-600}
source tools/deps.sh
source tools/checkedBuilds.sh
[ -f build-san/CMakeCache.txt ] || configure_san_build
cmake --build build-san -j"$(nproc)" --target "$target"
export_sanitizer_options
work=build-san/tests/fuzz/work/$target
mkdir -p "$work/corpus"
exec "build-san/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "tests/fuzz/corpus/$target"
