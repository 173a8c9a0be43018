#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The language bindings against a Linux build:
#   python  bindings/python's unittest suite through ctypes;
#   csharp  bindings/csharp/Quorvel.cs compiled as a Windows user builds it (x86 library),
#           then run under Mono against libquorvel.so with its own checks.
#   tests/bindings-check.sh python|csharp [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
which=$1
build=$(cd "${2:-build/native}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bindings.XXXXXX")
trap 'rm -rf "$work"' EXIT
case "$which" in
  python)
    cd "$source_dir/bindings/python"
    QUORVEL_LIBRARY_DIR=$build PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_quorvel
    ;;
  csharp)
    mcs -nologo -target:library -platform:x86 -out:"$work/Quorvel.dll" "$source_dir/bindings/csharp/Quorvel.cs"
    mcs -nologo -out:"$work/QuorvelCheck.exe" "$source_dir/bindings/csharp/Quorvel.cs" \
        "$source_dir/bindings/csharp/QuorvelCheck.cs"
    LD_LIBRARY_PATH=$build mono "$work/QuorvelCheck.exe" "$work" "$build/generated/quorvel_export_list.h"
    ;;
  *) echo "usage: bindings-check.sh python|csharp [BUILD_DIR]" >&2; exit 2 ;;
esac
