#!/bin/sh
# Run inside a fresh Debian root by the package checks: starts the installed
# /usr/games/kickmoor under an Xvfb of its own, lets it run for SECONDS and reports its
# viewable windows and what it printed. Exit status 0 when it was still running then.
# Usage: debian_start_kickmoor.sh SECONDS
set -u
seconds=$1
log=$(mktemp -d)
# The display number is the server's own choice, free whatever else runs on the machine;
# -noreset, so that no client is refused while the server resets after another left.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$log/display" >"$log/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$log/display" ] && [ "$i" -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$log/display" ]; then
  echo "Xvfb did not start:"; cat "$log/xvfb.log"
  kill "$xvfb" 2>/dev/null; exit 1
fi
DISPLAY=":$(cat "$log/display")"
export DISPLAY
# As in a desktop session: a private runtime directory.
XDG_RUNTIME_DIR="$log/runtime"
export XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"
/usr/games/kickmoor >"$log/kickmoor.log" 2>&1 &
game=$!
sleep "$seconds"
status=0
if kill -0 "$game" 2>/dev/null; then
  echo "kickmoor (pid $game) is running after $seconds s"
else
  wait "$game"; code=$?
  echo "kickmoor ended within $seconds s with exit code $code"
  status=1
fi
windows=0
for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
  [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{ print $3 }')" = "$game" ] || continue
  xwininfo -id "$w" | grep -q 'Map State: IsViewable' || continue
  windows=$((windows + 1))
  echo "window $w: $(xprop -id "$w" _NET_WM_NAME 2>/dev/null | sed 's/^[^=]*= //'), $(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
done
echo "viewable windows of kickmoor: $windows"
[ "$windows" -gt 0 ] || status=1
kill "$game" 2>/dev/null
i=0
while kill -0 "$game" 2>/dev/null && [ "$i" -lt 30 ]; do sleep 0.1; i=$((i + 1)); done
kill -9 "$game" 2>/dev/null
wait "$game" 2>/dev/null
if [ -s "$log/kickmoor.log" ]; then echo "kickmoor printed:"; sed 's/^/  /' "$log/kickmoor.log"; else echo "kickmoor printed nothing"; fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$log"
exit "$status"
