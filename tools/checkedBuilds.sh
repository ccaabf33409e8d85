#!/usr/bin/env bash
# The checked builds beside the ordinary one, made with clang; sourced by test.sh and tools/fuzz.sh.
#   build-san   AddressSanitizer and UndefinedBehaviorSanitizer over everything, with the fuzzer's
#               coverage marks and the fuzz targets of tests/fuzz
#   build-tsan  ThreadSanitizer, only the executables whose tests carry the label "threads"
# Both treat warnings as errors (MENU_WERROR), whatever the ordinary build was configured with.
# Run from the source folder.

configure_checked_build() {  # DIR SANITIZERS [more cmake arguments]
  local dir=$1 sanitizers=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMENU_SANITIZE="$sanitizers" -DMENU_WERROR=ON "$@" >/dev/null
}

configure_san_build() {
  configure_checked_build build-san address,undefined -DMENU_FUZZ=ON
}

configure_tsan_build() {
  configure_checked_build build-tsan thread
}

# The test executables of the thread-checked build.
TSAN_TARGETS=(lobbyTransport_test lobbyOutbox_test musicPlayer_test)

# What the sanitizers do when they find something, and what they leave alone: the suppression files
# name system libraries only.
export_sanitizer_options() {
  local tests=$PWD/tests
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$tests/lsan.supp
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$tests/tsan.supp
}
