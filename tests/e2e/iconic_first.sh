#!/usr/bin/env bash
# The launch notice's first frame centred under a window manager that makes every new
# window iconic for a moment before it is normal, as mutter 48 does: the frame's size is
# only known once the window is framed, so the game corrects its first place then, and
# the iconic moment, which the toolkit reports as a minimise, must not end that.
# Usage: iconic_first.sh KICKMOOR_EXECUTABLE WINDOW_MANAGER OUTPUT_FOLDER ICONIC_MS
set -uo pipefail
exe=$(realpath "$1")
wm=$(realpath "$2")
out=$3
iconic_ms=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source-path=SCRIPTDIR source=x11_helpers.sh
source "$here/x11_helpers.sh"

fail() {
    echo "iconic_first: FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && xwininfo -root -tree >"$out/tree.txt" 2>&1
    exit 1
}
trap cleanup EXIT
use_private_home "$out"

start_xvfb "$out" 1280x1024
"$wm" "$iconic_ms" >"$out/wm.log" 2>&1 &
manager=$!
pids+=("$manager")
deadline=$((SECONDS + 30))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$manager" 2>/dev/null || fail "the window manager ended: $(cat "$out/wm.log")"
    [ "$SECONDS" -lt "$deadline" ] || fail "the window manager did not claim the screen"
    sleep 0.1
done

QT_QPA_PLATFORM=xcb "$exe" >"$out/kickmoor.log" 2>&1 &
game=$!
pids+=("$game")
notice=$(wait_window "Pocket PC portable") || fail "the launch notice did not appear"

# The frame from the client area and _NET_FRAME_EXTENTS, centred in the screen as the
# game centres it (integer halves), once it has stayed put for half a second; 30 s at
# most, for a loaded machine.
area_w=1280 area_h=1024 held=0 last="" why=""
deadline=$((SECONDS + 30))
while :; do
    client_origin "$notice"
    read -r w h < <(xwininfo -id "$notice" | sed -n 's/^ *\(Width\|Height\): *//p' | tr '\n' ' ')
    extents=$(xprop -id "$notice" _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    # Measured once the window is normal again: the centring must outlast both changes.
    normal=$(xprop -id "$notice" WM_STATE | grep -c 'window state: Normal')
    if [ "$normal" = 1 ] && [ -n "$extents" ] && [ -n "${w:-}" ]; then
        IFS=', ' read -r l r t b < <(printf '%s\n' "$extents")
        fx=$((X - l)) fy=$((Y - t)) fw=$((w + l + r)) fh=$((h + t + b))
        ex=$((area_w / 2 - fw / 2)) ey=$((area_h / 2 - fh / 2))
        why="frame ${fw}x${fh} at $fx,$fy, expected at $ex,$ey"
        now="$fx,$fy,$fw,$fh"
        if [ "$now" = "$last" ]; then held=$((held + 1)); else held=1; fi
        last=$now
        if [ "$held" -ge 5 ] && [ $((fx - ex)) -le 1 ] && [ $((ex - fx)) -le 1 ] &&
            [ $((fy - ey)) -le 1 ] && [ $((ey - fy)) -le 1 ]; then
            break
        fi
    fi
    kill -0 "$game" 2>/dev/null || fail "kickmoor ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "the launch notice is not centred by its frame: ${why:-no frame extents, or never normal}"
    sleep 0.1
done
[ -s "$out/kickmoor.log" ] && fail "kickmoor printed: $(head -n 5 "$out/kickmoor.log")"
echo "iconic_first: the notice's frame is centred at $fx,$fy after $iconic_ms ms iconic"
