#!/usr/bin/env bash
# Fresh Debian roots for the checks that prove the game on a clean system. Sourced by
# tools/debian13_check.sh and tools/fresh_debian.sh; needs root (debootstrap, mount).
#
#   debian_root_make RELEASE DIR   debootstrap a minimal RELEASE (bookworm, trixie) into
#                                  DIR from the Debian mirror this machine's apt uses
#   debian_root_run DIR CMD...     runs CMD in DIR as on a booted system: DIR is entered
#                                  with pivot_root in mount and process namespaces of its
#                                  own, so the kernel grants user namespaces there (it
#                                  refuses them to a chrooted process)
#   debian_root_chroot DIR CMD...  runs CMD in DIR with a bare chroot, for comparison
#   debian_root_remove DIR         removes DIR, never crossing into a mount
#
# Downloads are kept in DEBIAN_ROOT_CACHE (default /var/cache/kickmoor-roots), one folder
# per release: debootstrap's and apt's. It is safe to keep: both check each cached
# package against the checksums of the signed index they fetch anew on every run, and
# fetch again what does not match. Set DEBIAN_ROOT_CACHE= (empty) to keep nothing.
set -euo pipefail

DEBIAN_ROOT_CACHE=${DEBIAN_ROOT_CACHE-/var/cache/kickmoor-roots}

debian_root_say() { echo "${0##*/}: $*"; }

# This machine's Debian apt entries, one "URI SUITE COMPONENTS" line each, from both the
# one-line and the deb822 format, with its own release's name changed to RELEASE:
# bookworm-security becomes trixie-security on the same security mirror.
debian_root_sources() {
  local release=$1 own
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$own" ] || { echo "debian_root: /etc/os-release names no release" >&2; return 1; }
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  shopt -s nullglob
  files+=(/etc/apt/sources.list.d/*.list)
  local sources=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  {
    if [ ${#files[@]} -gt 0 ]; then
      sed -E -n "s/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+($own(-updates|-security)?)[[:space:]]+(.*)\$/\2 \3 \5/p" \
        "${files[@]}"
    fi
    if [ ${#sources[@]} -gt 0 ]; then
      awk -v own="$own" '
        function flush(   i, j, nu, ns, u, s) {
          if (types ~ /(^| )deb( |$)/ && enabled != "no") {
            nu = split(uris, u, " "); ns = split(suites, s, " ")
            for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
              if (s[j] ~ ("^" own "(-updates|-security)?$")) print u[i], s[j], components
          }
          types = uris = suites = components = enabled = ""
        }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
          if (key == "types") types = $0; else if (key == "uris") uris = $0
          else if (key == "suites") suites = $0; else if (key == "components") components = $0
          else if (key == "enabled") enabled = tolower($0) }
        END { flush() }' "${sources[@]}"
    fi
  } | awk -v own="$own" -v release="$release" '{ sub("^" own, release, $2); print }'
}

debian_root_make() {
  local release=$1 root=$2
  if ! command -v debootstrap >/dev/null; then
    debian_root_say "installing debootstrap"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap </dev/null
  fi
  local entries mirror
  entries=$(debian_root_sources "$release")
  mirror=$(awk -v r="$release" '$2 == r { print $1; exit }' <<<"$entries")
  [ -n "$mirror" ] || { echo "debian_root: this machine's apt sources name no Debian mirror" >&2; return 1; }
  local cache_option=()
  if [ -n "$DEBIAN_ROOT_CACHE" ]; then
    mkdir -p "$DEBIAN_ROOT_CACHE/$release/debootstrap" "$DEBIAN_ROOT_CACHE/$release/apt"
    cache_option=(--cache-dir="$DEBIAN_ROOT_CACHE/$release/debootstrap")
  fi
  debian_root_say "debootstrap $release (minbase) from $mirror into $root"
  mkdir -p "$root"
  chmod 755 "$root"
  if ! timeout 1200 debootstrap --variant=minbase "${cache_option[@]}" "$release" "$root" "$mirror" \
    >"$root.debootstrap.log" 2>&1; then
    tail -n 20 "$root.debootstrap.log" >&2
    rm -f "$root.debootstrap.log"
    echo "debian_root: debootstrap $release failed" >&2
    return 1
  fi
  rm -f "$root.debootstrap.log"
  awk '{ suite = $2; uri = $1; $1 = $2 = ""; sub(/^ +/, ""); print "deb", uri, suite, $0 }' \
    <<<"$entries" >"$root/etc/apt/sources.list"
  # As lenient about a mirror snapshot's expired Release file as apt here is told to be.
  local valid_until
  valid_until=$(apt-config dump Acquire::Check-Valid-Until 2>/dev/null |
    sed -n 's/^Acquire::Check-Valid-Until "\(.*\)";$/\1/p')
  if [ -n "$valid_until" ]; then
    echo "Acquire::Check-Valid-Until \"$valid_until\";" >"$root/etc/apt/apt.conf.d/50check-valid-until"
  fi
  # Keep what apt fetches: the cache is shared between roots, so the packages stay.
  [ -z "$DEBIAN_ROOT_CACHE" ] ||
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/50keep-downloads"
  # The network as here; this machine's name resolves, as on an installed system.
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  cp /etc/hosts "$root/etc/hosts"
  echo "$release" >"$root/.kickmoor-release"
}

# What the new mount namespace does before the command: the root's own /proc, /sys,
# /dev and /tmp, apt's cache, then pivot_root so that the root is the namespace's root.
# shellcheck disable=SC2016  # expanded by the inner shell
debian_root_enter='
set -eu
root=$1 cache=$2
shift 2
mount --make-rprivate /
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys" 2>/dev/null || true
mount -t tmpfs -o mode=755,nosuid tmpfs "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
[ -z "$cache" ] || mount --bind "$cache" "$root/var/cache/apt/archives"
mkdir -p "$root/.old-root"
cd "$root"
pivot_root . .old-root
umount -l /.old-root
rmdir /.old-root
cd /
exec "$@"
'

# The environment of a fresh login on the root, and nothing of this machine's: no LANG
# or LC_* either, as a fresh root, a container or a service has none.
debian_root_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
                 HOME=/root TERM=dumb)

debian_root_run() {
  local root=$1
  shift
  local cache='' lock=''
  if [ -n "$DEBIAN_ROOT_CACHE" ]; then
    cache="$DEBIAN_ROOT_CACHE/$(cat "$root/.kickmoor-release")/apt"
    mkdir -p "$cache/partial"
    # One root at a time uses the shared cache: two apt runs in one archive folder would
    # fight over its lock. A root that finds it taken keeps its downloads to itself.
    exec {lock}>"$cache.lock"
    flock -n "$lock" || cache=
  fi
  # --fork: the command is the namespace's first process, so that nothing it starts
  # outlives it; the mounts go with the namespace.
  local status=0
  unshare --mount --pid --fork --kill-child bash -c "$debian_root_enter" enter "$root" "$cache" \
    "${debian_root_env[@]}" "$@" || status=$?
  [ -z "${lock:-}" ] || exec {lock}>&-
  return "$status"
}

debian_root_chroot() {
  local root=$1
  shift
  # shellcheck disable=SC2016  # expanded by the inner shell
  unshare --mount --pid --fork --kill-child bash -c '
    set -eu
    root=$1
    shift
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec chroot "$root" "$@"' chroot "$root" "${debian_root_env[@]}" "$@"
}

debian_root_remove() {
  local root=$1
  [ -n "$root" ] && [ -d "$root" ] || return 0
  if awk -v r="$root/" 'index($5, r) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "debian_root: $root still has mounts; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

# Copies this source tree, as git tracks it, into DIR: what a fresh clone would hold,
# with the changes not yet committed.
debian_root_copy_tree() {
  local source=$1 target=$2
  mkdir -p "$target"
  git -C "$source" ls-files -z --cached | (cd "$source" && tar --null -T - -cf -) | tar -xf - -C "$target"
}
