#!/usr/bin/env bash
# Runs one test with a home, XDG folders and a temporary folder of its own, made in a
# new folder under $1 and removed when the test ends, so that nothing the test, the
# game or a desktop it starts writes lands in the tester's home, runtime folder or /tmp.
# The tester's session bus is out of reach too: a test that needs a bus starts its own,
# and "disabled:" fails at once where D-Bus would otherwise launch a bus that outlives
# the test. The test's exit status is this script's.
# Usage: private_env.sh FOLDER COMMAND [ARGUMENT...]
set -uo pipefail
base=$1
shift
mkdir -p "$base" || exit 1
own=$(mktemp -d "$base/XXXXXX") || exit 1
export HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_CACHE_HOME="$own/home/.cache"
export XDG_DATA_HOME="$own/home/.local/share" XDG_STATE_HOME="$own/home/.local/state"
export XDG_RUNTIME_DIR="$own/run" TMPDIR="$own/tmp" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR" "$TMPDIR" || exit 1
chmod 700 "$XDG_RUNTIME_DIR"
# The tester's desktop would make the toolkit and the window managers behave as there.
unset DESKTOP_SESSION XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_SESSION_DESKTOP
"$@"
status=$?
# --one-file-system: a test that mounted something in its folder and died before it
# could unmount it must not have the real thing under the mount removed.
rm -rf --one-file-system "$own" 2>/dev/null || echo "private_env: could not remove all of $own" >&2
exit "$status"
