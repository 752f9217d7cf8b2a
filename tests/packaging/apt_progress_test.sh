#!/usr/bin/env bash
# The install's progress filter passes each line on as apt writes it, not when apt ends:
# a slow stream of apt's lines goes through it, and each counted line must come out
# within a second of its input line, with the right count and package.
# Usage: apt_progress_test.sh DEPS_SCRIPT
set -uo pipefail
# shellcheck source=../../scripts/deps.sh
. "$1"
set +e
gap=2
slow_apt() {
    echo "Get:1 http://deb.debian.org/debian bookworm/main amd64 libfoo1 amd64 1.0-1 [10 kB]"
    sleep "$gap"
    echo "Unpacking libfoo1:amd64 (1.0-1) ..."
    sleep "$gap"
    echo "Preparing to unpack .../libfoo1_1.0-1_amd64.deb ..."
    echo "Setting up libfoo1:amd64 (1.0-1) ..."
    sleep "$gap"
    echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"
    sleep "$gap"
}
expected=(
    "  fetched 1 of at most 1: libfoo1"
    "  unpacked 1 of 1: libfoo1:amd64"
    "  set up 1 of 1: libfoo1:amd64"
    "E: Sub-process /usr/bin/dpkg returned an error code (1)"
)
start=$(date +%s%N)
failures=0
i=0
while IFS= read -r line; do
    late_ms=$((($(date +%s%N) - start) / 1000000 - i * gap * 1000))
    if [ "$line" != "${expected[i]:-}" ]; then
        echo "FAIL line $((i + 1)): \"$line\", expected \"${expected[i]:-nothing}\""
        failures=$((failures + 1))
    elif [ "$late_ms" -gt 1000 ]; then
        echo "FAIL line $((i + 1)) came $late_ms ms after its input: \"$line\""
        failures=$((failures + 1))
    else
        echo "ok   line $((i + 1)) after $late_ms ms: $line"
    fi
    i=$((i + 1))
done < <(slow_apt | kickmoor_apt_progress 1)
[ "$i" -eq ${#expected[@]} ] || { echo "FAIL: $i lines, expected ${#expected[@]}"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
