#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build with `cmake --install` into a fresh prefix, moves that prefix elsewhere
# (so that nothing can lean on the build tree or on the first location), and checks the
# installed copy as a user meets it: the files and their versioned names, the tool and its
# manual page, and two small C programs built against it, once with CMake's
# find_package(quorvel CONFIG) and once with pkg-config, then run: the one that only makes
# barcodes links the library alone (quorvel::quorvel, quorvel.pc) and loads neither the
# drawing layer nor Cairo nor CUPS; the one that draws on the layer's pages links the layer
# (quorvel::platform, quorvel-platform.pc).  For the Windows build
# (a build folder with quorvel.dll) a program is cross-built with find_package and run
# under Wine.
# Prints one line per check and "install: N passed, M failed".
#   tests/install-check.sh [BUILD_DIR]
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/native}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1; shift
  if "$@" >"$work/last.log" 2>&1; then passed=$((passed+1)); echo "ok   $what"
  else failed=$((failed+1)); echo "FAIL $what"; sed 's/^/     /' "$work/last.log" | tail -15; fi
}
# The README's complete C program, as a newcomer copies it: built and run by BUILD and RUN
# (commands that take the program's folder), and each line it prints ends with the value
# that the comment of the matching printf gives.
readme_program() {  # readme_program BUILD RUN
  local dir=$work/readme-$RANDOM
  mkdir -p "$dir"
  awk '/^## A complete C program/ {f = 1} f && /^```c$/ {g = 1; next} g && /^```$/ {exit} g' \
    "$source_dir/README.md" >"$dir/barcodes.c"
  grep -q 'int main' "$dir/barcodes.c" || { echo "no C program in the README"; return 1; }
  "$1" "$dir" || return 1
  (cd "$dir" && "$2" "$dir") | tr -d '\r' >"$dir/out.txt" || return 1
  cat "$dir/out.txt"
  sed -n 's|.*printf.*/\* \(.*\) \*/.*|\1|p' "$dir/barcodes.c" >"$dir/promised.txt"
  test -s "$dir/promised.txt" || { echo "no promised values in the program's comments"; return 1; }
  local line promised
  while IFS=$'\t' read -r line promised; do
    [ "${line% "$promised"}" != "$line" ] || { echo "'$line' does not end with '$promised'"; return 1; }
  done < <(paste "$dir/out.txt" "$dir/promised.txt")
  test -s "$dir/customer.bmp" && test -s "$dir/jan.bmp"
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
major=${version%%.*}

check "cmake --install into a fresh prefix" cmake --install "$build" --prefix "$work/first"
mv "$work/first" "$work/prefix"
prefix=$work/prefix
lib=$(cd "$prefix" && ls -d lib* | head -1)

if [ -f "$build/quorvel.dll" ]; then
  # The Windows build: the DLL, both import libraries and the package files, and a program
  # cross-built with find_package(quorvel CONFIG) that runs under Wine beside the DLL.
  for file in include/quorvel.h bin/quorvel.dll lib/libquorvel.dll.a lib/quorvel.lib \
              lib/pkgconfig/quorvel.pc lib/cmake/quorvel/quorvelConfig.cmake; do
    check "installs $file" test -e "$prefix/$file"
  done
  check "a CMake project cross-built against the installed DLL finds quorvel::quorvel" \
    bash -c 'cmake -S "$1/tests/install" -B "$2" -G Ninja -DCMAKE_PREFIX_PATH="$3" \
               -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release &&
             cmake --build "$2"' _ "$source_dir" "$work/cmake-build" "$prefix"
  check "its barcode program runs under Wine with the installed DLL" \
    bash -c 'cp "$1/bin/quorvel.dll" "$2/" && cd "$2" &&
             QUORVEL_WINEPREFIX="$3/wineprefix" "$4/cmake/wine-run" ./barcodes_only.exe .' \
    _ "$prefix" "$work/cmake-build" "$build" "$source_dir"
  build_readme_windows() {
    i686-w64-mingw32-gcc-posix -std=c99 -pedantic-errors -Werror -I"$prefix/include" "$1/barcodes.c" \
      -L"$prefix/lib" -lquorvel -o "$1/barcodes.exe" && cp "$prefix/bin/quorvel.dll" "$1/"
  }
  run_readme_windows() { QUORVEL_WINEPREFIX="$build/wineprefix" "$source_dir/cmake/wine-run" "$1/barcodes.exe"; }
  check "the README's C program cross-built against the installed DLL runs under Wine as it says" \
    readme_program build_readme_windows run_readme_windows
  echo "install: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

for file in include/quorvel.h include/quorvel_platform.h "$lib/libquorvel.so.$version" \
            "$lib/libquorvel_platform.so.$version" "$lib/pkgconfig/quorvel.pc" \
            "$lib/pkgconfig/quorvel-platform.pc" \
            "$lib/cmake/quorvel/quorvelConfig.cmake" share/man/man1/quorvel.1 \
            share/quorvel/examples/label.qv share/quorvel/demo bin/quorvel \
            share/doc/quorvel/README.md share/doc/quorvel/docs/api.md; do
  check "installs $file" test -e "$prefix/$file"
done
soname() { readelf -d "$1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p'; }
check "libquorvel's SONAME is libquorvel.so.$major" \
  test "$(soname "$prefix/$lib/libquorvel.so")" = "libquorvel.so.$major"
check "libquorvel_platform's SONAME is libquorvel_platform.so.$major" \
  test "$(soname "$prefix/$lib/libquorvel_platform.so")" = "libquorvel_platform.so.$major"
check "the installed tool runs from the moved prefix and tells its version" \
  bash -c 'test "$("$1/bin/quorvel" --version)" = "quorvel $2"' _ "$prefix" "$version"
check "the installed tool uses the installed library" \
  bash -c 'ldd "$1/bin/quorvel" | grep -q "libquorvel.so.$2 => $1/"' _ "$prefix" "$major"
if command -v groff >/dev/null; then
  check "the manual page formats without warnings" \
    bash -c 'test -z "$(groff -man -Tutf8 -ww -z "$1" 2>&1)"' _ "$prefix/share/man/man1/quorvel.1"
fi

# Each program must find the installed libraries, not the build tree's.
run_program() {  # run_program PROGRAM: runs it in a folder of its own
  local dir=$work/run-$(basename "$1")-$RANDOM
  mkdir -p "$dir" && (cd "$dir" && "$1" .) && ldd "$1" | grep -q "libquorvel.so.$major => $prefix/"
}

# A program that only makes barcodes: neither linked to the layer, Cairo or CUPS, nor loading
# them as it runs (the loader's report names every library it initialises).
loads_no_layer() {  # loads_no_layer PROGRAM
  local dir=$work/run-$(basename "$1")-$RANDOM
  ! ldd "$1" | grep -E 'libquorvel_platform|libcairo|libcups' &&
    mkdir -p "$dir" && (cd "$dir" && LD_DEBUG=libs "$1" . 2>"$dir/loaded") &&
    grep -q 'calling init: .*libquorvel\.so' "$dir/loaded" &&
    ! grep -E 'calling init: .*(libquorvel_platform|libcairo|libcups)' "$dir/loaded"
}

check "a CMake project finds quorvel::quorvel and quorvel::platform with find_package(quorvel CONFIG)" \
  bash -c 'cmake -S "$1/tests/install" -B "$2" -G Ninja -DCMAKE_PREFIX_PATH="$3" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$2"' _ "$source_dir" "$work/cmake-build" "$prefix"
check "its barcode program (quorvel.h alone, after X11/Xmd.h) runs" run_program "$work/cmake-build/barcodes_only"
check "its barcode program (quorvel::quorvel) loads neither the layer nor Cairo nor CUPS" \
  loads_no_layer "$work/cmake-build/barcodes_only"
check "its drawing program (quorvel::platform) runs" run_program "$work/cmake-build/draws_a_page"

export PKG_CONFIG_PATH=$prefix/$lib/pkgconfig
cflags=$(pkg-config --cflags quorvel) libs=$(pkg-config --libs quorvel)
libdir=$(pkg-config --variable=libdir quorvel)
check "pkg-config gives the moved prefix's folders" \
  bash -c 'i=$(echo $1); test "$(realpath "${i#-I}")" = "$(realpath "$3/include")" && test "$(realpath "$2")" = "$(realpath "$3/$4")"' \
  _ "$cflags" "$libdir" "$prefix" "$lib"
check "pkg-config --modversion is $version for both" \
  test "$(pkg-config --modversion quorvel quorvel-platform)" = "$version
$version"
platform_cflags=$(pkg-config --cflags quorvel-platform) platform_libs=$(pkg-config --libs quorvel-platform)
# --no-as-needed: every library the flags name is loaded, whatever the toolchain's default.
check "a C program built with pkg-config's flags makes barcodes" \
  bash -c 'cc -std=c99 -pedantic-errors -Werror -DQUORVEL_XMD_FIRST $1 "$2/tests/c/barcodes_only.c" -Wl,--no-as-needed $3 \
             -Wl,-rpath,"$4" -o "$5/pc-barcodes"' _ "$cflags" "$source_dir" "$libs" "$libdir" "$work"
check "it runs" run_program "$work/pc-barcodes"
check "it loads neither the layer nor Cairo nor CUPS" loads_no_layer "$work/pc-barcodes"
check "a C program built with quorvel-platform's flags draws" \
  bash -c 'cc -std=c99 -pedantic-errors -Werror $1 "$2/tests/c/draws_a_page.c" $3 \
             -Wl,-rpath,"$4" -o "$5/pc-draws"' _ "$platform_cflags" "$source_dir" "$platform_libs" "$libdir" "$work"
check "it runs" run_program "$work/pc-draws"

build_readme_linux() {
  cc -std=c99 -pedantic-errors -Werror $cflags "$1/barcodes.c" $libs -Wl,-rpath,"$libdir" -o "$1/barcodes"
}
run_readme_linux() { "$1/barcodes"; }
check "the README's C program builds with pkg-config and prints what it says" \
  readme_program build_readme_linux run_readme_linux

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
