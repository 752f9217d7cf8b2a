#!/usr/bin/env bash
# The suite leaves nothing behind. "record STATE" runs before every test and lists what
# is in the tester's home, runtime folder and /tmp; "check STATE" runs after the last
# and fails on every entry that is new. The listing goes two levels deep in the home
# (three under ~/.local) and the runtime folder, where a program makes its folders and
# sockets; deeper, a desktop the tester works in beside the suite writes all the time.
# In /tmp it takes what is new there and in the X servers' socket folders; what another
# program writes into a folder of its own there is that program's. A socket that a
# process still listens on and the lock of an X server that still runs are left out: a
# second suite or a desktop beside this one may own them, and they go when it ends. The
# folders given after STATE, the source and build trees, are left out too: the tests
# write there on purpose.
# Usage: leftovers.sh record|check STATE [FOLDER_LEFT_OUT...]
# KICKMOOR_LEFTOVER_ROOTS, lines of "DEPTH FOLDER", replaces the folders looked at.
set -uo pipefail
mode=$1
state=$2
shift 2

roots() {
    if [ -n "${KICKMOOR_LEFTOVER_ROOTS:-}" ]; then
        printf '%s\n' "$KICKMOOR_LEFTOVER_ROOTS"
        return
    fi
    printf '2 %s\n' "$HOME" "$HOME/.local" "/run/user/$(id -u)"
    printf '1 %s\n' /tmp /tmp/.X11-unix /tmp/.ICE-unix
}

listing() {
    local depth root prune=()
    for folder in "$@"; do
        prune+=(-path "$folder" -o)
    done
    while read -r depth root; do
        [ -d "$root" ] || continue
        find "$root" -xdev -mindepth 1 -maxdepth "$depth" \( "${prune[@]}" -false \) -prune \
            -o -print 2>/dev/null
    done < <(roots) | LC_ALL=C sort -u
}

# A socket that a process still listens on, or the lock of an X server that still runs;
# and the X servers' socket folders themselves, which the first server on a machine
# makes where the system has not (at boot, as a booted system does), and which are
# meant to stay.
not_left_over() {
    local number pid
    case "$1" in /tmp/.X11-unix | /tmp/.ICE-unix) return 0 ;; esac
    if [ -S "$1" ]; then
        awk -v path="$1" '$8 == path { found = 1; exit } END { exit !found }' /proc/net/unix
        return
    fi
    [[ $1 =~ ^/tmp/\.X([0-9]+)-lock$ ]] || return 1
    number=${BASH_REMATCH[1]}
    pid=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$number-lock") || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

case "$mode" in
record)
    listing "$@" >"$state"
    echo "leftovers: $(wc -l <"$state") entries before the suite"
    ;;
check)
    [ -f "$state" ] || { echo "leftovers: no listing in $state: record first" >&2; exit 1; }
    # What is new, looked at again while anything is: a program at work beside the suite
    # (a compiler's temporary files, a build, another suite) has files there for a
    # moment; what the suite left stays.
    left=()
    for look in 1 2 3; do
        [ "$look" = 1 ] || sleep 3
        again=()
        while IFS= read -r entry; do
            not_left_over "$entry" && continue
            if [ "$look" = 1 ] || printf '%s\n' "${left[@]}" | grep -qxF -- "$entry"; then
                again+=("$entry")
            fi
        done < <(LC_ALL=C comm -13 "$state" <(listing "$@"))
        left=("${again[@]}")
        [ ${#left[@]} -gt 0 ] || break
    done
    if [ ${#left[@]} -gt 0 ]; then
        echo "leftovers: FAIL: the suite left ${#left[@]} entries behind:" >&2
        printf '  %s\n' "${left[@]}" >&2
        exit 1
    fi
    echo "leftovers: nothing new in $(roots | cut -d' ' -f2- | tr '\n' ' ')"
    ;;
*)
    echo "usage: leftovers.sh record|check STATE [FOLDER_LEFT_OUT...]" >&2
    exit 64
    ;;
esac
