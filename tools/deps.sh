#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Sourced by run.sh and test.sh; works as root or, through sudo, as a user. A script that runs the
# tests sets VARNIX_DEPS_FOR_TESTS=1 first, which adds the packages only tests use.
set -euo pipefail

VARNIX_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libsdl2-dev
  libxrandr-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox
  fonts-dejavu-core
  iproute2
  clang libclang-rt-14-dev
)

# The test that reads our files through the Windows profile API, as the engine does: the cross
# compiler for its small Windows program (the win32-thread flavour alone; the posix one is not used)
# and the 64-bit Wine that runs it. The Windows plug-in, Pontel.dll: the C++ cross compilers and
# binutils for 32-bit Windows (what the engine loads) and 64-bit Windows (what the tests run under
# wine64). Over a gigabyte installed, so only for the tests, not for run.sh; without them the build skips
# Pontel.dll.
VARNIX_TEST_PACKAGES=(
  gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
  wine64
  xfwm4 mutter dbus-daemon
)

# Root runs apt itself; a user goes through sudo, which without a terminal (CI) must not stop to ask
# for a password. Sets the array sudo; fails when neither is there.
privileges() {
  sudo=()
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null 2>&1 || return 1
  sudo=(sudo)
  [ -t 0 ] || sudo=(sudo -n)
}

install_missing_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  # apt says some seven hundred lines; they go to a log, and the terminal gets one line.
  local log=${VARNIX_INSTALL_LOG:-$PWD/build/install-packages.log}
  mkdir -p "$(dirname "$log")"
  echo "Installing ${#missing[@]} missing packages (log: $log)"
  local sudo
  if ! privileges; then
    echo "error: packages missing (${missing[*]}) and neither root nor sudo is available" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends \
          "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "error: installing ${missing[*]} failed; the whole log is $log" >&2
    return 1
  fi
}

# The real engine is a 32-bit Windows program: the tests also run the 32-bit plug-in and stand-in
# under Wine's 32-bit half (wine32), which Debian packages for the i386 architecture, with the wine
# launcher that runs both kinds. Best effort: where the architecture cannot be added or its packages
# cannot be had, the architecture is taken back, those tests are skipped and nothing else changes.
install_32bit_wine() {
  if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed" &&
     dpkg-query -W -f='${Status}' wine 2>/dev/null | grep -q "install ok installed"; then
    return 0
  fi
  local log=${VARNIX_INSTALL_LOG:-$PWD/build/install-packages.log}.i386
  local sudo added=""
  privileges || return 0
  mkdir -p "$(dirname "$log")"
  echo "Installing the 32-bit half of Wine (log: $log)"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 >"$log" 2>&1 || return 0
    added=1
  fi
  if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends \
          wine wine32:i386; } >>"$log" 2>&1; then
    echo "note: the 32-bit half of Wine could not be installed; its tests will be skipped (see $log)"
    if [ -n "$added" ]; then
      { "${sudo[@]}" dpkg --remove-architecture i386 && "${sudo[@]}" apt-get update -q; } >>"$log" 2>&1 || true
    fi
  fi
  return 0
}

if [ "${VARNIX_DEPS_FOR_TESTS:-}" = 1 ]; then
  install_missing_packages "${VARNIX_PACKAGES[@]}" "${VARNIX_TEST_PACKAGES[@]}"
  install_32bit_wine
else
  install_missing_packages "${VARNIX_PACKAGES[@]}"
fi
