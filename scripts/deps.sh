#!/usr/bin/env bash
# Installs what building, playing or testing Kickmoor needs, from Debian's packages,
# and only what is missing. Sourced by the other scripts; takes the list of package
# groups to install: build, run, test. The test group has dbus-x11 for its dbus-launch:
# the test that the game leaves nothing behind needs the bus auto-launch to be possible.
set -euo pipefail

kickmoor_packages() {
  local group
  for group in "$@"; do
    case "$group" in
      build) echo g++ cmake make pkg-config qt6-base-dev libgl-dev libxcb1-dev ;;
      run) echo libqt6gui6 fonts-liberation fonts-dejavu-core ;;
      test) echo libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev xvfb xdotool \
                 x11-utils imagemagick desktop-file-utils appstream dpkg-dev file libxcb1-dev \
                 libxcb-damage0-dev libxcb-xtest0-dev python3 clang-format openbox lintian \
                 man-db dbus-daemon dbus-bin dbus-x11 util-linux procps at-spi2-core python3-gi \
                 gir1.2-atspi-2.0 ;;
    esac
  done
}

kickmoor_install() {
  local missing=() pkg
  for pkg in $(kickmoor_packages "$@"); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
