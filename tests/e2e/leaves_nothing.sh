#!/usr/bin/env bash
# The real program leaves nothing behind: run under a real X server and window manager
# with a fresh HOME, and closed by the window manager's close action, it writes no file
# and no process it started outlives it. Three sessions:
#   no-bus       no D-Bus session bus and no XDG_RUNTIME_DIR (the D-Bus library would
#                auto-launch a bus, and the toolkit make a runtime folder, if let);
#   session-bus  a bus named by DBUS_SESSION_BUS_ADDRESS, which the game must still use;
#   runtime-bus  no address, but a bus at $XDG_RUNTIME_DIR/bus, which it must find.
# The run happens in namespaces of its own (user, mount, network, process): /tmp is an
# empty tmpfs, so a listing of it before and after is exact, and every process there is
# one this test or the game started.
# Usage: leaves_nothing.sh KICKMOOR_EXECUTABLE OUTPUT_FOLDER no-bus|session-bus|runtime-bus
set -uo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
mode=$3
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$(dirname "$0")/x11_helpers.sh"

fail() {
    echo "leaves_nothing ($mode): FAIL: $*" >&2
    exit 1
}

if [ -z "${KICKMOOR_LEAK_INNER:-}" ]; then
    case "$mode" in no-bus | session-bus | runtime-bus) ;; *) fail "unknown mode" ;; esac
    rm -rf "$out"
    mkdir -p "$out/bin"
    # A copy in the output folder, which stays reachable wherever the build is.
    cp "$exe" "$out/bin/kickmoor" || fail "cannot copy $exe"
    namespaces=(unshare --user --map-root-user --mount --net --pid --fork --mount-proc)
    # Where the kernel refuses the namespaces (a chrooted process, or a container that
    # allows no user namespace), the test cannot be made: it is skipped (77, as CTest is
    # told), with the kernel's reason, rather than failed.
    if ! refusal=$("${namespaces[@]}" true 2>&1); then
        reason=$(tr '\n' ' ' <<<"$refusal")
        # A chroot shows either as a root other than the first process's or, when that
        # process is chrooted too (a process namespace made for the chroot), as a root
        # that no mount has: the mounts above it are out of this process's sight.
        if [ "$(stat -c %d:%i /)" != "$(stat -c %d:%i /proc/1/root/. 2>/dev/null)" ] ||
            ! awk '$5 == "/" { found = 1 } END { exit !found }' /proc/self/mountinfo 2>/dev/null; then
            reason+="(this process is in a chroot, where the kernel allows no user namespace)"
        elif [ "$(cat /proc/sys/user/max_user_namespaces 2>/dev/null)" = 0 ]; then
            reason+="(user.max_user_namespaces is 0)"
        fi
        echo "leaves_nothing ($mode): SKIPPED: the kernel gives no user namespace here: $reason"
        exit 77
    fi
    KICKMOOR_LEAK_INNER=1 exec "${namespaces[@]}" bash "$0" "$out/bin/kickmoor" "$out" "$mode"
fi

# An output folder under /tmp stays reachable through the new /tmp, and out of its
# listing.
exec 9<"$out"
mount -t tmpfs -o mode=1777 tmpfs /tmp || fail "cannot mount a private /tmp"
case "$out/" in
/tmp/*)
    mkdir -p "$out"
    mount --no-canonicalize --bind /proc/self/fd/9 "$out" || fail "cannot keep $out under the private /tmp"
    ;;
esac
exec 9<&-
# The X server compiles its keymap into a file named after its display number in
# /var/lib/xkb when it may write there (as root), and each run here, in a network of its
# own, gets the same first number: runs side by side would write and remove one another's
# keymap ("XKB: Failed to compile keymap", the server gone). Each gets its own folder.
if [ -d /var/lib/xkb ]; then
    mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb || fail "cannot mount a private /var/lib/xkb"
fi
unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM WAYLAND_DISPLAY \
    XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME SESSION_MANAGER

start_xvfb "$out"
start_openbox "$out"

game_env=()
bus=""
case "$mode" in
no-bus) ;;
session-bus)
    bus=$(dbus-daemon --session --fork --print-address=1) || fail "dbus-daemon did not start"
    game_env=(DBUS_SESSION_BUS_ADDRESS="$bus")
    ;;
runtime-bus)
    runtime=$(mktemp -d /tmp/runtime.XXXXXX)
    chmod 700 "$runtime"
    bus=$(dbus-daemon --session --fork --address="unix:path=$runtime/bus" --print-address=1) ||
        fail "dbus-daemon did not start"
    game_env=(XDG_RUNTIME_DIR="$runtime")
    ;;
esac
bus_names() {
    DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | sort
}

# The font library writes a cache into the home for every font folder whose system
# cache is out of date. That is this system's state, not the game's doing, but it would
# leave a file all the same: said apart, with what to run, so that it is not taken for
# a fault of the game, nor hidden.
fc_home=$(mktemp -d /tmp/fc-home.XXXXXX)
HOME=$fc_home fc-list >/dev/null 2>&1 || fail "fc-list failed"
stale=$(for cache in "$fc_home"/.cache/fontconfig/*.cache-*; do
    [ -e "$cache" ] && fc-cat -v "$cache" 2>/dev/null | sed -n 's/^Directory: //p'
done | tr '\n' ' ')
rm -rf "$fc_home"
[ -z "$stale" ] || fail "the system font cache is out of date for ${stale}so every program that uses fonts writes a cache into the home (as root, run: fc-cache -s)"

home=$(mktemp -d /tmp/home.XXXXXX)
cwd=$(mktemp -d /tmp/cwd.XXXXXX)
[ -n "$bus" ] && bus_names >"$out/names-before"
# Everything that exists before the game: files under /tmp with their sizes and times,
# and processes.
# Files with their type and size, and a file's time too: a folder's time changes when
# an entry is made and removed again, which leaves nothing behind.
list_files() {
    find /tmp -path "$out" -prune -o -type d -printf '%p %y\n' -o -printf '%p %y %s %T@\n' | sort
}
# Every live process but this script's own subshells (the listing itself) and the
# listing's commands; a process that has ended but is not yet reaped (a zombie, or one
# shown as [name] while it exits) is not alive. A process the game leaves behind ends
# up a child of this script, the namespace's first process, so it is not left out by
# its parent.
self=$(tr '\0' ' ' </proc/$$/cmdline)
list_processes() {
    ps -e -o pid=,stat=,args= | awk -v self="$self" '{
        pid = $1; stat = $2; line = $0
        sub(/^ *[0-9]+ +[^ ]+ +/, "", line)
        if (stat ~ /^Z/ || line ~ /^\[/ || line " " == self) next
        if (line ~ /^ps -e / || $3 == "awk" || $3 == "sort") next
        print pid " " line
    }' | sort
}
list_files >"$out/files-before"
list_processes >"$out/processes-before"

(cd "$cwd" && exec env HOME="$home" "${game_env[@]}" "$exe" >"$out/kickmoor.log" 2>&1) &
game=$!

notice=$(wait_window "Pocket PC portable") || fail "the launch notice did not appear: $(cat "$out/kickmoor.log")"
if [ -n "$bus" ]; then
    # The game is on the bus: a screen reader could reach it.
    bus_names >"$out/names-during"
    [ -n "$(comm -13 "$out/names-before" "$out/names-during")" ] ||
        fail "the game did not connect to the session bus at $bus"
fi
sleep 0.3
click_at "$notice" 244 184
menu=$(wait_window "Kickmoor - Main") || fail "the main menu did not appear"
sleep 0.3
close_by_window_manager "$menu" || fail "kickmoor still runs after its main menu was closed"
wait "$game"
status=$?
[ "$status" = 0 ] || fail "kickmoor ended with status $status: $(cat "$out/kickmoor.log")"
# A process the game left would have been started by now.
sleep 1

list_files >"$out/files-after"
list_processes >"$out/processes-after"
problems=0
if ! diff "$out/files-before" "$out/files-after" >"$out/files.diff"; then
    echo "files written or changed under /tmp (HOME is $home):"
    cat "$out/files.diff"
    problems=1
fi
if ! diff "$out/processes-before" "$out/processes-after" >"$out/processes.diff"; then
    echo "processes that outlived the game:"
    cat "$out/processes.diff"
    problems=1
fi
[ -s "$out/kickmoor.log" ] && { echo "kickmoor printed:"; cat "$out/kickmoor.log"; }
[ "$problems" = 0 ] || fail "the game left something behind"
echo "leaves_nothing ($mode): no file and no process left behind, status 0"
