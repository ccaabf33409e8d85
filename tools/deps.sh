#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Sourced by run.sh and test.sh; works as root or, through sudo, as a user.
set -euo pipefail

VARNIX_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libsdl2-dev libsdl2-mixer-dev
  libxrandr-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox
  fonts-dejavu-core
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

  echo "Installing missing packages: ${missing[*]}"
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
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing_packages "${VARNIX_PACKAGES[@]}"
