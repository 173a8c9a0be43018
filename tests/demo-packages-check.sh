#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo installs only the demo set of .ci/install-deps, so every Debian package whose
# headers or libraries the demo build used must be in that set or among what it pulls in.
# The build's own record says what it used (ninja's header dependencies and the libraries
# CMake found); dpkg says which packages own them.  The test machine has everything
# installed, so without this check a package missing from the demo set would go unseen.
# Prints one line per package and "demo packages: N passed, M failed".
#   tests/demo-packages-check.sh [DEMO_BUILD_DIR]
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/demo}" && pwd)

demo_set=$(bash "$source_dir/.ci/install-deps" --list demo)
# The set and everything it depends on, as apt resolves it (no recommends).
allowed=$( { echo "$demo_set"; apt-cache depends --recurse --no-recommends --no-suggests \
             --no-conflicts --no-breaks --no-replaces --no-enhances $demo_set 2>/dev/null |
             grep -v '^ '; } | sed 's/:.*//' | sort -u)

used_files() {
  ninja -C "$build" -t deps | awk '/^    \//{print $1}'
  sed -n 's/^[A-Za-z_]*_LIBRARY[A-Z_]*:FILEPATH=\(\/.*\)$/\1/p' "$build/CMakeCache.txt"
}
owners=$(used_files | grep -v -e "^$source_dir/" -e "^$build/" | sort -u |
         xargs -r dpkg -S 2>/dev/null | grep -v '^diversion' | cut -d: -f1 | tr ',' '\n' |
         sed 's/^ *//; s/ *$//' | sort -u)

passed=0 failed=0
for package in $owners; do
  if grep -qx "$package" <<<"$allowed"; then
    passed=$((passed+1)); echo "ok   $package comes with the demo set"
  else
    failed=$((failed+1)); echo "FAIL $package is used by the demo build but not in the demo set"
  fi
done
echo "demo packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
