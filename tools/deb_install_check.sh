#!/usr/bin/env bash
# Proves that the Debian package installs on a clean Debian 12 and that the installed
# game starts there: builds the .deb, makes a fresh bookworm chroot with debootstrap
# (from the Debian mirror this machine's apt sources name), installs the package with
# apt so that its dependencies are resolved, and starts the installed kickmoor under an
# Xvfb inside the chroot for a few seconds. The chroot lives under /tmp and is removed
# at the end. Needs root (debootstrap, chroot, mount).
# shellcheck disable=SC2016  # the ${...} in single quotes are dpkg-query's formats
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/deb_install_check.sh [--deb FILE] [--seconds N] [--keep-chroot]
  --deb FILE     check this package instead of building build/release's
  --seconds N    how long the game runs in the chroot before it is judged (5)
  --keep-chroot  leave the chroot in /tmp for a look afterwards (unmounted)
Exit codes: 0 installed and running, 1 a step failed, 64 usage.
EOF
}

cd "$(dirname "$0")/.."
deb=
seconds=5
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --keep-chroot) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 64; }
if [ "$(id -u)" -ne 0 ]; then
  echo "deb_install_check.sh: needs root for debootstrap, chroot and mount" >&2
  exit 1
fi

started=$(date +%s)
phase_start=$started
phase() {
  local now
  now=$(date +%s)
  echo "deb_install_check: [$((now - phase_start)) s] $1"
  phase_start=$now
}
fail() {
  echo "deb_install_check: FAILED: $1" >&2
  exit 1
}

# shellcheck source-path=SCRIPTDIR source=debian_root.sh
. tools/debian_root.sh

root=
cleanup() {
  local status=$?
  [ -n "$root" ] || exit "$status"
  # Whatever still runs inside the chroot goes, by its own process id.
  local proc pid
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  # Mounts under the chroot, deepest first; rm below never crosses into one anyway.
  mounts_under() { awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r; }
  local mount
  for mount in $(mounts_under); do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  if [ -n "$(mounts_under)" ]; then
    echo "deb_install_check: $root still has mounts; left in place" >&2
  elif [ "$keep" = 1 ]; then
    echo "deb_install_check: chroot kept in $root"
  else
    rm -rf --one-file-system "$root" || echo "deb_install_check: could not remove all of $root" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! command -v debootstrap >/dev/null; then
  echo "deb_install_check: installing debootstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap </dev/null
fi

if [ -z "$deb" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" >/dev/null
  rm -f build/release/kickmoor_*.deb
  (cd build/release && cpack -G DEB >/dev/null)
  deb=$(ls build/release/kickmoor_*.deb)
  phase "built $deb"
fi
[ -f "$deb" ] || fail "no package at $deb"
deb=$(realpath "$deb")

apt_entries=$(debian_root_sources bookworm)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$apt_entries")
[ -n "$mirror" ] || fail "the apt sources of this machine name no Debian bookworm mirror"
echo "deb_install_check: mirror $mirror"

root=$(mktemp -d /tmp/kickmoor-bookworm.XXXXXX)
chmod 755 "$root"
if ! timeout 1200 debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1; then
  tail -n 20 "$root.debootstrap.log" >&2
  rm -f "$root.debootstrap.log"
  fail "debootstrap"
fi
rm -f "$root.debootstrap.log"
phase "debootstrap bookworm (minbase) into $root"

# The chroot uses the same Debian mirrors as this machine, and apt there is as lenient
# about a mirror snapshot's expired Release file as apt here is told to be.
awk '{ suite = $2; uri = $1; $1 = $2 = ""; sub(/^ +/, ""); print "deb", uri, suite, $0 }' \
  <<<"$apt_entries" >"$root/etc/apt/sources.list"
valid_until=$(apt-config dump Acquire::Check-Valid-Until 2>/dev/null | sed -n 's/^Acquire::Check-Valid-Until "\(.*\)";$/\1/p')
if [ -n "$valid_until" ]; then
  echo "Acquire::Check-Valid-Until \"$valid_until\";" >"$root/etc/apt/apt.conf.d/50check-valid-until"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/kickmoor.deb"

# A command in the chroot, with a clean environment; an array so that `timeout` can run it.
in_chroot=(chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
           DEBIAN_FRONTEND=noninteractive)

timeout 600 "${in_chroot[@]}" apt-get update -qq || fail "apt-get update in the chroot"
before=$("${in_chroot[@]}" dpkg-query -W -f '${Package}\n' | wc -l)
# The package alone first: what it pulls in must be enough for the binary.
timeout 900 "${in_chroot[@]}" apt-get install -y -qq --no-install-recommends /tmp/kickmoor.deb \
  >"$root/tmp/apt-kickmoor.log" 2>&1 || { tail -n 30 "$root/tmp/apt-kickmoor.log" >&2; fail "apt-get install kickmoor.deb"; }
after=$("${in_chroot[@]}" dpkg-query -W -f '${Package}\n' | wc -l)
phase "apt installed kickmoor and $((after - before - 1)) packages it depends on"
"${in_chroot[@]}" dpkg-query -W -f '${db:Status-Abbrev} ${Package} ${Version}\n' kickmoor qt6-qpa-plugins \
  libqt6widgets6 fonts-liberation fonts-dejavu-core 2>/dev/null |
  awk '$1 == "ii" { print "deb_install_check:   installed", $2, $3 }' || true
if "${in_chroot[@]}" ldd /usr/games/kickmoor | grep -q 'not found'; then
  "${in_chroot[@]}" ldd /usr/games/kickmoor >&2
  fail "libraries of /usr/games/kickmoor not found"
fi
echo "deb_install_check: every library of /usr/games/kickmoor resolves"

# Then an X server to start it on, and the tools to look at its windows.
timeout 900 "${in_chroot[@]}" apt-get install -y -qq --no-install-recommends xvfb x11-utils \
  >"$root/tmp/apt-x.log" 2>&1 || { tail -n 30 "$root/tmp/apt-x.log" >&2; fail "apt-get install xvfb x11-utils"; }
phase "apt installed xvfb and x11-utils"

cp tools/debian_start_kickmoor.sh "$root/root/start_kickmoor.sh"
chmod +x "$root/root/start_kickmoor.sh"
if timeout $((seconds + 30)) "${in_chroot[@]}" /root/start_kickmoor.sh "$seconds" | sed 's/^/deb_install_check:   /'; then
  result=0
else
  result=1
fi
phase "started the installed kickmoor under Xvfb in the chroot"
echo "deb_install_check: total $(( $(date +%s) - started )) s"
[ "$result" = 0 ] || fail "the installed kickmoor did not keep running"
echo "deb_install_check: OK"
