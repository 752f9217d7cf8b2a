#!/usr/bin/env bash
# Runs the scaled press test in a private Xvfb at each fractional scale factor.
# Usage: scaled_press.sh TEST_EXECUTABLE OUTPUT_FOLDER
set -uo pipefail
exe=$1
out=$2
mkdir -p "$out"
fail() {
    echo "scaled_press: FAIL: $*" >&2
    exit 1
}
# shellcheck source-path=SCRIPTDIR source=../e2e/x11_helpers.sh
source "$(dirname "$0")/../e2e/x11_helpers.sh"
trap cleanup EXIT
start_xvfb "$out"
for factor in 1.25 1.5; do
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$factor "$exe" --gtest_brief=1 ||
        fail "presses at scale $factor"
done
