#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it with dpkg, uses
# the program and the manual page from the system's own places, and removes
# the package again. Needs root; run by .ci/run, not by the suite.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "package test: $*" >&2; exit 1; }
. "$(dirname "$0")/checks.sh"
[ "$(id -u)" -eq 0 ] || fail "dpkg -i needs root"
# The test removes what it installs; an installed korvelt is someone's own.
if dpkg-query -W -f='${Status}' korvelt 2>/dev/null | grep -q installed; then
  fail "a package korvelt is installed already"
fi

work=$(mktemp -d)
trap 'dpkg -r korvelt >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/korvelt_*.deb)
dpkg-deb -f "$deb" Depends | grep -q '^libc6' || fail "$(basename "$deb") does not depend on libc6"
dpkg -i "$deb" >/dev/null
dpkg --verify korvelt || fail "the installed files differ from the package's checksums"

[ "$(command -v korvelt)" = /usr/bin/korvelt ] || fail "korvelt is not /usr/bin/korvelt on the PATH"
cd "$work"
check_no_argument
[ "$(man -w korvelt)" = /usr/share/man/man1/korvelt.1.gz ] ||
  fail "man does not find korvelt.1.gz (does a path-exclude in /etc/dpkg/dpkg.cfg.d keep manual pages out?)"
check_page C.UTF-8 korvelt

dpkg -r korvelt >/dev/null
[ ! -e /usr/bin/korvelt ] && [ ! -e /usr/share/man/man1/korvelt.1.gz ] || fail "dpkg -r left files behind"
echo "package test: $(basename "$deb") installed, used and removed"
