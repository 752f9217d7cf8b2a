#!/usr/bin/env bash
# Builds the .deb of this build and runs Debian's own checker on it: no error and no
# warning may remain (the informational and pedantic notes are printed, not failed on).
# Then the few fields a player's install relies on.
# Usage: lintian_check.sh BUILD_DIR OUTPUT_DIR
set -uo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
fail() {
    echo "lintian_check: FAIL: $*" >&2
    exit 1
}

(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$out"/kickmoor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no kickmoor_*.deb in $out"

lintian --pedantic --display-info --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1
status=$?
grep -v 'running with root privileges' "$out/lintian.txt"
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"

# The windows are measured in Liberation Sans: no other face may stand in for it.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case ", $depends," in
*", fonts-liberation,"*) ;;
*) fail "the package does not depend on fonts-liberation alone: $depends" ;;
esac
dpkg-deb -c "$deb" | grep ' \./usr/games/kickmoor$' >/dev/null || fail "no /usr/games/kickmoor in the package"
exec_line=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/io.github.kickmoor.Kickmoor.desktop | grep '^Exec=')
[ "$exec_line" = "Exec=/usr/games/kickmoor" ] || fail "the launcher in the package says $exec_line"
echo "lintian_check: $(basename "$deb") passed"
