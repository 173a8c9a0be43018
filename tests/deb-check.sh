#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package of a build with CPack, installs it with apt-get as a user would,
# and checks the installed package: its version and dependencies, the tool on the PATH
# with the libraries under /usr, pkg-config's answer, and the demo run from the package
# (its EAN-13 read back from the rendered label when zbarimg is there).  The package is
# removed again at the end.  Needs root; one run at a time on a machine.
# Prints one line per check and "deb: N passed, M failed".
#   tests/deb-check.sh [BUILD_DIR]
set -u
build=$(cd "${1:-build/demo}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-deb.XXXXXX")
passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@" >"$work/last.log" 2>&1; then passed=$((passed+1)); echo "ok   $what"
  else failed=$((failed+1)); echo "FAIL $what"; sed 's/^/     /' "$work/last.log" | tail -15; fi
}
finish() {
  echo "deb: $passed passed, $failed failed"
  rm -rf "$work"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
if [ "$(id -u)" -ne 0 ]; then echo "needs root to install a package"; failed=1; finish; exit; fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

check "cpack makes the package" bash -c 'cd "$1" && rm -rf package && cpack -G DEB' _ "$build"
deb=$(ls "$build"/package/quorvel_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { failed=$((failed+1)); echo "FAIL no package in $build/package"; finish; exit 1; }

# The machine's package database is shared: one install at a time, and always removed.
exec 9>/tmp/quorvel-deb.lock
flock 9
trap 'DEBIAN_FRONTEND=noninteractive apt-get purge -y quorvel >/dev/null 2>&1' EXIT
check "apt-get installs it" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "$deb"
check "dpkg knows version $version" \
  bash -c 'test "$(dpkg-query -W -f="\${Version}" quorvel)" = "$1"' _ "$version"
check "its dependencies name Cairo and CUPS" \
  bash -c 'dpkg-query -W -f="\${Depends}" quorvel | grep -q libcairo2 &&
           dpkg-query -W -f="\${Depends}" quorvel | grep -q libcups2'
check "quorvel on the PATH is the package's, with its libraries under /usr" \
  bash -c 'test "$(command -v quorvel)" = /usr/bin/quorvel &&
           test "$(quorvel --version)" = "quorvel $1" &&
           found=$(ldd /usr/bin/quorvel | sed -n "s/.*libquorvel\.so\.[0-9]* => \([^ ]*\).*/\1/p") &&
           case "$(realpath "$found")" in /usr/lib/*) true ;; *) false ;; esac' _ "$version"
check "the manual page is installed" test -f /usr/share/man/man1/quorvel.1
check "pkg-config finds the library and the layer" \
  test "$(pkg-config --modversion quorvel quorvel-platform)" = "$version
$version"
check "the demo runs from the package" \
  bash -c 'cd "$1" && /usr/share/quorvel/demo out && test -s out/label.png &&
           test -s out/customer-26300233-1-1-101.bmp && test -s out/ean13-4901234567894.bmp' _ "$work"
if command -v zbarimg >/dev/null; then
  check "the demo's label reads back as 4901234567894" \
    bash -c 'zbarimg -q --raw "$1/out/label.png" | grep -qx 4901234567894' _ "$work"
fi
finish
