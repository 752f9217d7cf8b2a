#!/usr/bin/env bash
# The real program's controls pressed through AT-SPI's Action interface: hidden ones,
# those of a hidden window, Skip in the computer's turn and under a box take no action;
# or, with "tournament", a whole tournament pressed through actions, each answered at
# once. atspi_gate.py makes the presses and the checks. Runs inside its own D-Bus session.
# Usage: dbus-run-session -- atspi_gate.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER [MODE]
set -uo pipefail
exe=$1
out=${2:-atspi-gate-out}
mode=${3:-gate}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -f "$out"/*
# shellcheck source-path=SCRIPTDIR source=../e2e/x11_helpers.sh
source "$here/../e2e/x11_helpers.sh"

fail() {
    echo "atspi gate: FAIL: $*" >&2
    exit 1
}

trap cleanup EXIT

start_xvfb "$out"
start_atspi_bus "$out"

# No screen reader is announced to the desktop: the toolkit is told to join the bus.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")

/usr/bin/python3 "$here/atspi_gate.py" "$game" "$mode"
