#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A CUPS scheduler with one PDF queue for the printing tests.
#
#   tests/cups-fixture.sh start   starts cupsd (as root), adds the queue QuorvelPDF that
#                                 writes PDF files with cups-pdf, and prints the line
#                                 "export QUORVEL_CUPS_OUT=<folder>" for the tests
#   tests/cups-fixture.sh stop    removes the queue and stops the cupsd that start began
#
# The state (cupsd's pid, the saved cups-pdf configuration, the output folder) lives in
# $QUORVEL_CUPS_STATE, /tmp/quorvel-cups by default.  Start it before a Wine prefix is made:
# Wine lists the CUPS queues only when the scheduler runs as its prefix starts.
set -eu

state=${QUORVEL_CUPS_STATE:-/tmp/quorvel-cups}
queue=${QUORVEL_CUPS_QUEUE:-QuorvelPDF}
conf=/etc/cups/cups-pdf.conf

wait_for_scheduler() {
  for _ in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then return 0; fi
    sleep 0.1
  done
  echo "cups-fixture: the scheduler did not come up" >&2
  return 1
}

pdf_model() {
  # The cups-pdf model as lpinfo lists it (lsb/usr/cups-pdf/CUPS-PDF_opt.ppd on Debian).
  lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}'
}

start() {
  [ "$(id -u)" = 0 ] || { echo "cups-fixture: start needs root" >&2; exit 1; }
  mkdir -p "$state/out"
  chmod 1777 "$state/out"
  if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
    cupsd -f >"$state/cupsd.log" 2>&1 &
    echo $! >"$state/cupsd.pid"
    wait_for_scheduler
  fi
  if [ -f "$conf" ] && [ ! -f "$state/cups-pdf.conf.saved" ]; then
    cp -p "$conf" "$state/cups-pdf.conf.saved"
  fi
  if grep -q '^Out ' "$conf"; then
    sed -i "s|^Out .*|Out $state/out|" "$conf"
  else
    echo "Out $state/out" >>"$conf"
  fi
  model=$(pdf_model)
  [ -n "$model" ] || model=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -p "$queue" -v cups-pdf:/ -E -m "$model"
  cupsenable "$queue" 2>/dev/null || true
  cupsaccept "$queue" 2>/dev/null || true
  echo "export QUORVEL_CUPS_OUT=$state/out"
}

stop() {
  lpadmin -x "$queue" 2>/dev/null || true
  if [ -f "$state/cups-pdf.conf.saved" ]; then
    cp -p "$state/cups-pdf.conf.saved" "$conf"
    rm -f "$state/cups-pdf.conf.saved"
  fi
  if [ -f "$state/cupsd.pid" ]; then
    pid=$(cat "$state/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/cupsd.pid"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
