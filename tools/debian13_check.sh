#!/usr/bin/env bash
# Proves the game on a fresh Debian 13 (trixie) while building on Debian 12: makes a
# minimal trixie root with debootstrap from this machine's Debian mirror, runs the whole
# suite there with scripts/test on a copy of this tree (installing what it needs, as a
# new user's first run does), then, in a second fresh root, installs the .deb built here
# with apt, so that trixie resolves its dependencies, and starts the installed game under
# Xvfb. The roots are entered with pivot_root (tools/debian_root.sh), where user
# namespaces work as on a booted system. Needs root.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/debian13_check.sh [--build-dir DIR | --deb FILE] [--jobs N] [--keep] [--logs DIR]
  --build-dir DIR  make the .deb with the CPack settings of this build (build/release)
  --deb FILE       install this package instead
  --jobs N         build and test jobs of the suite in the root (every core)
  --keep           leave the roots in place for a look afterwards
  --logs DIR       where a failed suite's logs are kept (DIR/debian13-logs of the build)
Exit codes: 0 the suite passed and the package started, 1 a step failed, 64 usage.
EOF
}

cd "$(dirname "$0")/.."
source=$PWD
build_dir=build/release
deb=
jobs=$(nproc)
keep=0
logs=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=${2:?}; shift 2 ;;
    --deb) deb=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    --logs) logs=${2:?}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 64; }
if [ "$(id -u)" -ne 0 ]; then
  echo "debian13_check: needs root for debootstrap and mount; as root, run: $0 $*" >&2
  exit 1
fi
logs=$(realpath -m "${logs:-$build_dir/debian13-logs}")
# shellcheck source-path=SCRIPTDIR source=debian_root.sh
. tools/debian_root.sh

started=$SECONDS
phase_start=$SECONDS
phase() {
  echo "debian13_check: [$((SECONDS - phase_start)) s] $1"
  phase_start=$SECONDS
}
fail() {
  echo "debian13_check: FAILED: $1" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kickmoor-trixie.XXXXXX")
cleanup() {
  local status=$?
  if [ "$keep" = 1 ]; then
    echo "debian13_check: roots kept in $work"
  else
    debian_root_remove "$work/suite" && debian_root_remove "$work/package" && rm -rf "$work" ||
      echo "debian13_check: could not remove all of $work" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "$deb" ]; then
  [ -f "$build_dir/CPackConfig.cmake" ] || fail "no CPack settings in $build_dir: configure it first"
  config=$(realpath "$build_dir/CPackConfig.cmake")
  mkdir -p "$work/deb"
  (cd "$work/deb" && cpack --config "$config" -G DEB -B "$work/deb" \
    >"$work/deb/cpack.log" 2>&1) || { cat "$work/deb/cpack.log" >&2; fail "cpack -G DEB"; }
  deb=$(ls "$work"/deb/kickmoor_*.deb 2>/dev/null | head -n 1)
  phase "built $(basename "${deb:-no package}") on Debian $(cat /etc/debian_version)"
fi
[ -f "$deb" ] || fail "no package at $deb"

debian_root_make trixie "$work/suite" || fail "making the trixie root"
# Both roots start from the same fresh system; a copy costs seconds, not a download.
cp -a "$work/suite" "$work/package"
phase "made two fresh trixie roots ($(cat "$work/suite/etc/debian_version"))"

# The package first: what it pulls in on a bare trixie must be enough for the binary.
cp "$deb" "$work/package/root/kickmoor.deb"
cp tools/debian_start_kickmoor.sh "$work/package/root/"
in_package() { debian_root_run "$work/package" env DEBIAN_FRONTEND=noninteractive "$@"; }
in_package apt-get update -qq || fail "apt-get update in the package root"
in_package apt-get install -y -q --no-install-recommends /root/kickmoor.deb >"$work/apt-kickmoor.log" 2>&1 ||
  { tail -n 30 "$work/apt-kickmoor.log" >&2; fail "apt-get install of the Debian 12 package on trixie"; }
# shellcheck disable=SC2016  # dpkg-query's format
in_package dpkg-query -W -f '${Package} ${Version}\n' kickmoor libqt6core6t64 libqt6widgets6 2>/dev/null |
  sed 's/^/debian13_check:   installed /' || true
if in_package ldd /usr/games/kickmoor | grep 'not found'; then
  fail "libraries of /usr/games/kickmoor not found"
fi
phase "apt installed $(basename "$deb") on trixie; every library of /usr/games/kickmoor resolves"
in_package apt-get install -y -q --no-install-recommends xvfb x11-utils >"$work/apt-x.log" 2>&1 ||
  { tail -n 30 "$work/apt-x.log" >&2; fail "apt-get install xvfb x11-utils"; }
if in_package timeout 60 sh /root/debian_start_kickmoor.sh 5 | sed 's/^/debian13_check:   /'; then
  phase "the installed kickmoor started under Xvfb on trixie"
else
  fail "the installed kickmoor did not keep running on trixie"
fi

# A failed suite's reasons outlive the root: its whole log, CTest's logs (every test's
# output) and the small logs and listings the tests wrote in their folders.
keep_suite_logs() {
  local kept="$logs/$(date +%Y%m%d-%H%M%S)" build="$work/suite/root/kickmoor/build/debug"
  mkdir -p "$kept" && cp "$work/suite.log" "$kept/" || return 0
  cp "$build"/Testing/Temporary/LastTest*.log "$kept/" 2>/dev/null
  (cd "$build" && find . -path ./Testing -prune -o -type f \( -name '*.log' -o -name '*.txt' \) \
    -size -2M -print0 | tar --null -T - -czf "$kept/test-folders.tar.gz") 2>/dev/null
  echo "debian13_check: the suite's logs are kept in $kept" >&2
}

# Then the suite, as a new user runs it: scripts/test on a tree of its own.
debian_root_copy_tree "$source" "$work/suite/root/kickmoor"
phase "copied the tree; scripts/test in the trixie root with $jobs jobs"
# The desktop matrix is measured against Debian 12's desktops; on trixie every check of
# the suite passes too, so none is left out. A check that stops passing there is named
# here, and said so, until it is made to work there again.
trixie_open=''
[ -z "$trixie_open" ] || phase "left out on trixie until they pass there: $trixie_open"
status=0
debian_root_run "$work/suite" env KICKMOOR_JOBS="$jobs" KICKMOOR_TEST_EXCLUDE="$trixie_open" \
  /root/kickmoor/scripts/test </dev/null \
  >"$work/suite.log" 2>&1 || status=$?
# The phases as they were reported, and the suite's own summary.
grep -E '^test: \[' "$work/suite.log" | sed 's/^/debian13_check:   /' || true
if [ "$status" -ne 0 ]; then
  keep_suite_logs
  grep -E 'tests passed|\*\*\*Failed|\(Failed\)|\(Timeout\)|Not Run|Error' "$work/suite.log" | tail -n 40 >&2 || true
  tail -n 60 "$work/suite.log" >&2
  fail "scripts/test ended with status $status on trixie"
fi
summary=$(grep -E '^[0-9]+% tests passed' "$work/suite.log" | tail -n 1)
skipped=$(sed -n '/The following tests did not run:/,/^$/p' "$work/suite.log")
phase "scripts/test on trixie: $summary"
[ -z "$skipped" ] || { echo "debian13_check: skipped on trixie:"; echo "$skipped"; }
# And the play command there: its optimised build, warnings as errors, with trixie's GCC.
debian_root_run "$work/suite" /root/kickmoor/scripts/play --version </dev/null >"$work/play.log" 2>&1 ||
  { tail -n 40 "$work/play.log" >&2; fail "scripts/play --version on trixie"; }
phase "scripts/play on trixie built and printed: $(tail -n 1 "$work/play.log")"
# What a package made on trixie needs, for docs/testing.md's table of which .deb installs where.
for made in "$work"/suite/root/kickmoor/build/debug/tests/packaging/deb/kickmoor_*.deb; do
  [ -f "$made" ] && echo "debian13_check: a .deb built on trixie depends on: $(dpkg-deb -f "$made" Depends)"
done
echo "debian13_check: total $((SECONDS - started)) s"
echo "debian13_check: OK"
