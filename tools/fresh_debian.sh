#!/usr/bin/env bash
# A new user's first run on a fresh minimal Debian (12 unless told), by hand: makes a
# root with debootstrap from this machine's Debian mirror and, on copies of this tree,
#   1. as a user without sudo: scripts/test must stop with one line saying what to run
#      as root, and status 77; the same with a sudo this user may not use (1b);
#   2. as a user who may use sudo: scripts/test installs through sudo, with
#      DEBIAN_FRONTEND kept, and passes;
#   3. as root, in a second fresh root: scripts/test passes;
#   4. in a bare chroot of that root, where the kernel gives no user namespace: the
#      tests that need one are reported skipped, with the reason.
# Steps 2 and 3 run side by side; each says how long it took and its longest silence,
# which must stay under a minute: a first run that prints nothing for longer looks hung.
# Each step's log is kept in the work folder it prints, every line with its time.
# Needs root (tools/debian_root.sh).
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/fresh_debian.sh [--release NAME] [--jobs N] [--keep]
  --release NAME  the Debian release to make (bookworm)
  --jobs N        build and test jobs of each suite (4)
  --keep          leave the roots in place afterwards
Exit codes: 0 every step as expected, 1 a step was not, 64 usage.
EOF
}

cd "$(dirname "$0")/.."
source=$PWD
release=bookworm
jobs=4
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --release) release=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 64; }
[ "$(id -u)" -eq 0 ] || { echo "fresh_debian: needs root for debootstrap and mount" >&2; exit 1; }
# shellcheck source-path=SCRIPTDIR source=debian_root.sh
. tools/debian_root.sh

started=$SECONDS
work=$(mktemp -d "${TMPDIR:-/tmp}/kickmoor-fresh-$release.XXXXXX")
echo "fresh_debian: logs in $work"
failures=0
fail() { echo "fresh_debian: NOT AS EXPECTED: $*"; failures=$((failures + 1)); }
cleanup() {
  local status=$?
  if [ "$keep" = 0 ]; then
    debian_root_remove "$work/user" && debian_root_remove "$work/root" ||
      echo "fresh_debian: could not remove the roots in $work" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

debian_root_make "$release" "$work/user" || exit 1
cp -a "$work/user" "$work/root"
echo "fresh_debian: [$((SECONDS - started)) s] two fresh $release roots ($(cat "$work/user/etc/debian_version"))"

debian_root_run "$work/user" useradd --create-home --shell /bin/bash player
debian_root_copy_tree "$source" "$work/user/home/player/kickmoor"
debian_root_run "$work/user" chown -R player:player /home/player/kickmoor
debian_root_copy_tree "$source" "$work/root/root/kickmoor"
# Each line of a step's output with the second it came in, and a line at its start and
# end, so that the longest silence a new user would sit through can be measured.
stamp() {
  local line
  printf '%s (start)\n' "${EPOCHREALTIME%[.,]*}"
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s %s\n' "${EPOCHREALTIME%[.,]*}" "$line"
  done
  printf '%s (end)\n' "${EPOCHREALTIME%[.,]*}"
}
unstamp() { sed -E 's/^[0-9]+ //' "$@"; }
# A first run that says nothing for longer than this looks hung.
longest_silence_allowed=60
as_player=(setpriv --reuid=player --regid=player --init-groups env HOME=/home/player USER=player
           LOGNAME=player KICKMOOR_JOBS="$jobs")

# A player who may not install packages gets status 77 and one line (after the phase)
# naming what to run as root. expect_refusal STEP LOG CASE LINE
expect_refusal() {
  local step=$1 log=$work/$2 case=$3 line=$4 status=0
  debian_root_run "$work/user" "${as_player[@]}" /home/player/kickmoor/scripts/test </dev/null \
    >"$log" 2>&1 || status=$?
  echo "fresh_debian: $step $case: status $status, and it says:"
  sed 's/^/    /' "$log"
  [ "$status" = 77 ] || fail "status $status $case, expected 77"
  [ "$(grep -c . "$log")" -le 2 ] || fail "more than the phase and one line $case"
  grep -q "$line" "$log" || fail "no line saying what to run as root $case"
}

# 1. No sudo at all.
expect_refusal 1. 1-no-sudo.log 'without sudo' 'as root, run: apt-get install'

# 2. and 3. side by side.
debian_root_run "$work/user" sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo' \
  >"$work/sudo-install.log" 2>&1 || { cat "$work/sudo-install.log"; exit 1; }
# 1b. sudo installed, but not for this user.
expect_refusal 1b. 1b-sudo-not-allowed.log 'with a sudo not allowed' \
  'sudo does not let player install them here; as root, run: apt-get install'

echo 'player ALL=(ALL) NOPASSWD: ALL' >"$work/user/etc/sudoers.d/player"
chmod 440 "$work/user/etc/sudoers.d/player"
echo "fresh_debian: [$((SECONDS - started)) s] 2. as a sudo user and 3. as root: scripts/test, $jobs jobs each"
(status=0
 debian_root_run "$work/user" "${as_player[@]}" /home/player/kickmoor/scripts/test </dev/null \
   2>&1 | stamp >"$work/2-sudo-user.log" || status=$?
 echo "$status" >"$work/2-sudo-user.status") &
(status=0
 debian_root_run "$work/root" env KICKMOOR_JOBS="$jobs" /root/kickmoor/scripts/test </dev/null \
   2>&1 | stamp >"$work/3-root.log" || status=$?
 echo "$status" >"$work/3-root.status") &
wait
for step in 2-sudo-user 3-root; do
  status=$(cat "$work/$step.status")
  echo "fresh_debian: $step: status $status; its phases and summary:"
  unstamp "$work/$step.log" | grep -E '^test: \[|tests passed|Total Test time' | sed 's/^/    /'
  read -r took gap after < <(awk '
    BEGIN { gap = 0 }
    NR == 1 { first = $1 }
    NR > 1 && $1 - t > gap { gap = $1 - t; after = prev }
    { t = $1; prev = $0 }
    END { sub(/^[0-9]+ /, "", after); print t - first, gap, after }' "$work/$step.log")
  echo "    took $took s; longest silence $gap s, after: $after"
  [ "$gap" -le "$longest_silence_allowed" ] ||
    fail "$step: silent for $gap s (more than $longest_silence_allowed s) after: $after"
  [ "$status" = 0 ] || fail "$step: scripts/test ended with status $status"
  if grep -q 'debconf: unable to initialize frontend' "$work/$step.log"; then
    fail "$step: debconf had no noninteractive frontend"
  fi
  if grep -q 'XDG_RUNTIME_DIR not set' "$work/$step.log"; then
    fail "$step: the build printed the toolkit's XDG_RUNTIME_DIR warning"
  fi
done

# 4. A bare chroot: the kernel refuses user namespaces there.
debian_root_chroot "$work/root" sh -c 'cd /root/kickmoor/build/debug && ctest -R LeavesNothingBehind -V' \
  >"$work/4-chroot.log" 2>&1 || true
echo "fresh_debian: 4. the namespace tests in a bare chroot:"
grep -E 'SKIPPED|Skipped|tests passed|did not run' "$work/4-chroot.log" | sed 's/^/    /'
[ "$(grep -c 'Skipped' "$work/4-chroot.log")" -ge 3 ] || fail "the namespace tests were not skipped in the chroot"
grep -q 'SKIPPED: the kernel gives no user namespace here: .*chroot' "$work/4-chroot.log" ||
  fail "no reason given for the skips"

echo "fresh_debian: total $((SECONDS - started)) s, $failures steps not as expected"
[ "$failures" = 0 ]
