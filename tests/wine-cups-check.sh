#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# After the Wine tests: reads back the EAN-13 of the page that the Wine test printed to the
# CUPS PDF queue (its path is noted in test-output/quorvel_tests/wine-cups-pdf.txt).
#   tests/wine-cups-check.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
note=$(find "$build/test-output" -name wine-cups-pdf.txt 2>/dev/null | head -1)
if [ -z "$note" ]; then
  # With the CUPS fixture running, the Wine test must have printed.
  echo "wine-cups-check: no page was printed (test skipped?)"
  [ -z "${QUORVEL_CUPS_OUT:-}" ] || exit 1
  exit 0
fi
pdf=$(tr -d '\r' <"$note" | sed -e 's|^[Zz]:||' -e 's|\\|/|g')
pdfinfo "$pdf" | grep -E 'Page (size|rot)'
png=$(mktemp -d)/page
pdftoppm -r 300 -png -singlefile "$pdf" "$png"
code=$(zbarimg -q --raw "$png.png" 2>/dev/null || true)
rm -rf "$(dirname "$png")"
if [ "$code" = 4901234567894 ]; then
  echo "wine-cups-check: EAN-13 $code read back"
else
  echo "wine-cups-check: EAN-13 not read back (got '$code')" >&2
  exit 1
fi
