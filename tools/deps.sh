#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Sourced by run.sh and test.sh; works as root or, through sudo, as a user. A script that runs the
# tests sets VARNIX_DEPS_FOR_TESTS=1 first, which adds the packages only tests use.
set -euo pipefail

VARNIX_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libsdl2-dev libsdl2-mixer-dev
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
)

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
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
      # Without a terminal (CI) sudo must not stop to ask for a password.
      [ -t 0 ] || sudo=(sudo -n)
    else
      echo "error: packages missing (${missing[*]}) and neither root nor sudo is available" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q --no-install-recommends \
          "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "error: installing ${missing[*]} failed; the whole log is $log" >&2
    return 1
  fi
}

if [ "${VARNIX_DEPS_FOR_TESTS:-}" = 1 ]; then
  install_missing_packages "${VARNIX_PACKAGES[@]}" "${VARNIX_TEST_PACKAGES[@]}"
else
  install_missing_packages "${VARNIX_PACKAGES[@]}"
fi
