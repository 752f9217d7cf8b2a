#!/usr/bin/env bash
# Installs what building, playing or testing Kickmoor needs, from Debian's packages,
# and only what is missing. Sourced by the other scripts; takes the list of package
# groups to install: build, run, test. The test group has dbus-x11 for its dbus-launch:
# the test that the game leaves nothing behind needs the bus auto-launch to be possible.
# The window managers and compositors are for the desktop tests; libgl1-mesa-dri, only
# recommended by weston, gives mutter and kwin the software OpenGL they draw with on Xvfb.
# Orca's tests need nothing that orca and speech-dispatcher only recommend: their voices
# are speech-dispatcher's own dummy module and its generic module over espeak-ng, and no
# braille display is used.
# The sounds play through libpulse, PulseAudio's client library, which PipeWire's
# PulseAudio service answers too; the recorded test starts a PulseAudio server of its
# own and records it with pulseaudio-utils' parec.
# Also gives the other scripts kickmoor_phase, the one-line "which step now" report.
set -euo pipefail

# One package a line, so that a package added by one change and another added by a
# second merge without a conflict.
kickmoor_packages() {
  local group
  for group in "$@"; do
    case "$group" in
      build) printf '%s\n' \
        g++ cmake make pkg-config qt6-base-dev libgl-dev libxcb1-dev \
        libpulse-dev ;;
      run) printf '%s\n' \
        libqt6gui6 fonts-liberation fonts-dejavu-core \
        libpulse0 ;;
      test) printf '%s\n' \
        libgtest-dev \
        libgmock-dev \
        libbenchmark-dev \
        qt6-base-private-dev \
        xvfb \
        xdotool \
        x11-utils \
        imagemagick \
        desktop-file-utils \
        appstream \
        dpkg-dev \
        file \
        libxcb1-dev \
        libxcb-damage0-dev \
        libxcb-xtest0-dev \
        python3 \
        clang-format \
        openbox \
        lintian \
        man-db \
        dbus-daemon \
        dbus-bin \
        dbus-x11 \
        fontconfig \
        util-linux \
        procps \
        at-spi2-core \
        python3-gi \
        gir1.2-atspi-2.0 \
        i3-wm \
        mutter \
        kwin-x11 \
        kwin-wayland \
        kwin-style-breeze \
        xfwm4 \
        fluxbox \
        icewm \
        weston \
        sway \
        cage \
        qt6-wayland \
        xwayland \
        wmctrl \
        libgl1-mesa-dri \
        orca \
        speech-dispatcher \
        espeak-ng \
        pulseaudio \
        pulseaudio-utils \
        ;
        kickmoor_release_packages test ;;
    esac
  done
}

# What a group needs that only some Debian releases name, for this system's release.
# kwin's shortcuts, Alt+F4 among them, are KDE's shortcut service's: Debian 12's kwin-x11
# depends on it (libkf5globalaccel-bin); Debian 13's kwin-x11 does not pull in its
# kglobalacceld at all, which Debian 12 does not have. labwc, for its native Wayland
# row, is in Debian from 13 on.
kickmoor_release_packages() {
  local release=''
  [ -r /etc/os-release ] && release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  case "$1/$release" in
    test/bookworm) ;;
    test/*) printf '%s\n' \
      kglobalacceld \
      labwc \
      ;;
  esac
}

# "name: [12 s] what happens now", timed from the previous phase, so that a long first
# run says where it is.
kickmoor_phase_start=$SECONDS
kickmoor_phase() {
  echo "${0##*/}: [$((SECONDS - kickmoor_phase_start)) s] $*"
  kickmoor_phase_start=$SECONDS
}

# Runs a command as root: directly for root, through sudo for a user who may use it,
# with DEBIAN_FRONTEND passed through env, since sudo resets the environment. Without a
# usable sudo the user is told in one line what to run as root, and the script ends with
# status 77: a missing step to take by hand, not a failure of the build.
kickmoor_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
    return
  fi
  local as_root="apt-get install --no-install-recommends ${kickmoor_missing[*]}"
  if ! command -v sudo >/dev/null 2>&1; then
    echo "${0##*/}: packages are missing and sudo is not installed; as root, run: $as_root" >&2
    exit 77
  fi
  # -n: no password prompt that would wait forever without a terminal; with one, -v
  # asks once for every command that follows.
  if ! sudo -n true 2>/dev/null && { [ ! -t 0 ] || ! sudo -v; }; then
    echo "${0##*/}: packages are missing and sudo does not let $(id -un) install them here; as root, run: $as_root" >&2
    exit 77
  fi
  sudo env DEBIAN_FRONTEND=noninteractive "$@"
}

# One line per package fetched, unpacked and set up, counted, instead of apt's terminal
# progress bar, which a log or a pipe would fill with control characters; and apt's
# errors and warnings. Each line goes out as it comes in: bash reads a pipe a byte at a
# time, where an awk may wait for a whole block of input (trixie's mawk does, for the
# whole install), and its echo writes at once. TOTAL is the number of packages.
kickmoor_apt_progress() {
  local total=$1 got=0 unpacked=0 set_up=0
  local -a field
  while IFS=$' \t' read -r -a field; do
    case "${field[0]:-}" in
      Get:*)
        got=$((got + 1))
        echo "  fetched $got of at most $total: ${field[4]:-}" ;;
      Unpacking)
        unpacked=$((unpacked + 1))
        echo "  unpacked $unpacked of $total: ${field[1]:-}" ;;
      Setting)
        [ "${field[1]:-}" = up ] || continue
        set_up=$((set_up + 1))
        echo "  set up $set_up of $total: ${field[2]:-}" ;;
      E:* | W:*) echo "${field[*]}" ;;
    esac
  done
}

kickmoor_install() {
  kickmoor_missing=()
  local pkg
  for pkg in $(kickmoor_packages "$@" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      kickmoor_missing+=("$pkg")
    fi
  done
  [ ${#kickmoor_missing[@]} -eq 0 ] && return 0
  kickmoor_phase "installing ${#kickmoor_missing[@]} missing packages: ${kickmoor_missing[*]}"
  kickmoor_as_root apt-get update -qq
  local apt_options=(-y -q --no-install-recommends -o Dpkg::Use-Pty=0)
  local total
  total=$(kickmoor_as_root apt-get install -s "${apt_options[@]}" "${kickmoor_missing[@]}" </dev/null |
    grep -c '^Inst ' || true)
  kickmoor_phase "apt-get: $total packages to install, the missing ones and what they need"
  if ! kickmoor_as_root apt-get install "${apt_options[@]}" "${kickmoor_missing[@]}" </dev/null |
    kickmoor_apt_progress "$total"; then
    echo "${0##*/}: apt-get install failed" >&2
    exit 1
  fi
  # fontconfig rebuilds the system font cache when it is set up, but a font package set
  # up after it may still change a font folder (fonts-urw-base35 writes fonts.dir into
  # /usr/share/fonts/X11/Type1), and nothing rebuilds that folder's cache. Every program
  # that uses fonts would then write a cache of its own into the user's home, the
  # game's first start included. -s: only the system cache, and only what is stale.
  if command -v fc-cache >/dev/null 2>&1; then
    kickmoor_as_root fc-cache -s
  fi
  kickmoor_phase "installed ${#kickmoor_missing[@]} missing packages"
}
