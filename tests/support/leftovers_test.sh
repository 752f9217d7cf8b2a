#!/usr/bin/env bash
# The leftover check on folders of its own: a folder or a file planted after the listing
# fails it and is named; an entry deeper than it looks, one removed meanwhile, one in a
# folder left out, a socket still listened on and a file that goes within seconds pass.
# Usage: leftovers_test.sh LEFTOVERS_SCRIPT
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
mkdir -p "$work/home/.cache/old" "$work/home/build" "$work/tmp"
touch "$work/home/gone"
export KICKMOOR_LEFTOVER_ROOTS="2 $work/home
2 $work/tmp"

# expect NAME STATUS [PATTERN]: the check's status, and a line of its output it must have.
expect() {
    local name=$1 want=$2 pattern=${3:-} got
    bash "$check" check "$work/state" "$work/home/build" >"$work/out" 2>&1
    got=$?
    if [ "$got" != "$want" ] || { [ -n "$pattern" ] && ! grep -qxF -- "$pattern" "$work/out"; }; then
        echo "FAIL $name: status $got, expected $want${pattern:+ with the line \"$pattern\"}"
        sed 's/^/  /' "$work/out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

bash "$check" record "$work/state" "$work/home/build" >/dev/null || { echo "FAIL record"; exit 1; }
expect "nothing new" 0
rm "$work/home/gone"
mkdir -p "$work/home/.cache/old/deep" "$work/home/build/output"
expect "removed, too deep and left-out entries" 0
mkdir -p "$work/home/.dbus/session-bus"
expect "a planted folder" 1 "  $work/home/.dbus"
rm -r "$work/home/.dbus"
touch "$work/tmp/mldbm-elf-1"
expect "a planted file" 1 "  $work/tmp/mldbm-elf-1"
rm "$work/tmp/mldbm-elf-1"
# A socket is judged by whether anything still listens on it: a live one belongs to a
# running server, which removes it as it ends; one it left behind is a leftover.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen()
print("listening", flush=True)
time.sleep(60)' "$work/tmp/bus" >"$work/listener" &
listener=$!
for _ in $(seq 1 100); do grep -q listening "$work/listener" && break; sleep 0.1; done
expect "a socket that a process listens on" 0
kill "$listener"
wait "$listener" 2>/dev/null
expect "the socket its process left" 1 "  $work/tmp/bus"
rm "$work/tmp/bus"
# A program at work beside the suite has its files there for a moment only.
(sleep 1; rm "$work/tmp/cc-transient.s") &
touch "$work/tmp/cc-transient.s"
expect "a file that goes within seconds" 0
wait
expect "the planted entries removed again" 0
[ "$failures" -eq 0 ] || exit 1
echo "leftovers_test: all cases passed"
