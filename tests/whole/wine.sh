# Shared by the whole-program tests that run a Windows engine under Wine: where Wine's programs are.
# Sourced before lib.sh, so that a test can be skipped before it makes a display.

# The first of the named Wine programs, on PATH or where Debian's wine64 keeps them; fails when none is.
find_wine() {  # NAME...
  local name
  for name in "$@"; do
    command -v "$name" 2>/dev/null && return 0
    [ -x "/usr/lib/wine/$name" ] && { echo "/usr/lib/wine/$name"; return 0; }
  done
  return 1
}
