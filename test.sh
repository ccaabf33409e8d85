#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; window and whole-program tests run under a
# virtual display. Then the checked builds (tools/checkedBuilds.sh): the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz target for a few seconds, and the lobby's
# thread tests under ThreadSanitizer. The last line printed is CTest's summary over all of them; the
# exit status fails when any part fails.
set -euo pipefail
cd "$(dirname "$0")"
VARNIX_DEPS_FOR_TESTS=1
source tools/deps.sh
source tools/checkedBuilds.sh
jobs=$(nproc)

total=0
failed=0
figures=()

# Runs ctest in DIR with the given arguments and adds its summary line to the count. A part that
# printed no summary (it did not build, or ctest itself failed) counts as one failed test.
run_part() {  # NAME DIR [ctest arguments]
  local name=$1 dir=$2
  shift 2
  local log=$dir/test-run.log
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 "$@" 2>&1 | tee "$log" || true
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -z "$summary" ]; then
    part_failed "$name" "no test summary"
    return
  fi
  local f n
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  n=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
  total=$((total + n))
  failed=$((failed + f))
  figures+=("$name: $summary")
  # Name the failures, and how each ended, beside the count: a CI log keeps only its tail, far from
  # ctest's own list and the tests' output.
  while read -r line; do
    figures+=("  failed: $line")
  done < <(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/{s/^[[:space:]]\+[0-9]\+ - //p}' "$log")
  while IFS= read -r line; do
    figures+=("$line")
  done < <(failure_tails "$dir/Testing/Temporary/LastTest.log")
}

# The last lines of output of the first few failed tests in a ctest log.
failure_tails() {  # LOG
  [ -f "$1" ] || return 0
  awk -v keep=8 -v most=5 '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; out = 0; next }
    /^Output:$/ { out = 1; getline; next }
    /^<end of output>$/ { out = 0; next }
    out { tail[n % keep] = $0; n++; next }
    /^Test Failed\.$/ && shown < most {
      shown++
      print "  " name " ended so:"
      for (i = (n > keep ? n - keep : 0); i < n; i++) print "    | " tail[i % keep]
    }' "$1"
}

part_failed() {  # NAME WHY
  total=$((total + 1))
  failed=$((failed + 1))
  figures+=("$name: FAILED ($2)")
}

build_part() {  # NAME DIR [cmake --build arguments]
  local name=$1 dir=$2
  shift 2
  if ! cmake --build "$dir" -j"$jobs" "$@"; then
    part_failed "$name" "build failed"
    return 1
  fi
}

# The ordinary build and its whole suite.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
run_part "ordinary build" build

export_sanitizer_options

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite, whole-program tests included;
# the same build carries the fuzz targets. The Wine test is left to the ordinary build: what it checks
# is the file's bytes as a Windows program reads them, which the sanitizers cannot see into (Wine is
# not built with them), and the writers it drives run checked in their own window tests; a second run
# would only make a second Wine prefix, some seconds and 700 MB of temporary files.
if ! configure_san_build; then
  part_failed "checked build" "configure failed"
elif build_part "checked build" build-san; then
  run_part "address and undefined behaviour" build-san -LE "fuzz|wine"
  run_part "fuzz" build-san -L fuzz
  while read -r name units; do
    figures+=("  $name: $units inputs")
  done < <(awk '/^[0-9]+\/[0-9]+ Testing: /{t=$3} /^stat::number_of_executed_units:/{print t, $2}' \
             build-san/Testing/Temporary/LastTest.log | sort)
fi

# ThreadSanitizer over the lobby's thread tests.
if ! configure_tsan_build; then
  part_failed "thread-checked build" "configure failed"
elif build_part "thread-checked build" build-tsan --target "${TSAN_TARGETS[@]}"; then
  run_part "threads" build-tsan -L threads
fi

echo
printf '%s\n' "${figures[@]}"
percent=$(( total > 0 ? (total - failed) * 100 / total : 0 ))
[ "$failed" -gt 0 ] && [ "$percent" -eq 100 ] && percent=99
echo "$percent% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]
