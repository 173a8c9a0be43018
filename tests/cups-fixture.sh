#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A private CUPS scheduler with one PDF queue for the printing tests.
#
#   tests/cups-fixture.sh start   starts a cupsd of its own (as root) with its configuration,
#                                 spool, cache, logs and socket in the state folder, adds the
#                                 queue QuorvelPDF that writes PDF files with cups-pdf, and
#                                 prints the lines "export CUPS_SERVER=<socket>" and
#                                 "export QUORVEL_CUPS_OUT=<folder>" for the tests
#   tests/cups-fixture.sh stop    stops the cupsd that start began
#
# The state lives in $QUORVEL_CUPS_STATE (/tmp/quorvel-cups by default); each state folder
# has its own scheduler, so several checkouts can run their printing tests at once.  The
# machine's scheduler and /etc/cups are left alone: cups-pdf reads its settings only from
# /etc/cups/cups-pdf.conf, so the scheduler runs in a mount namespace of its own in which
# that one file is the state folder's copy (where mount namespaces are not allowed, the
# file itself is swapped for the fixture's lifetime).  Start it before a Wine prefix is made: Wine
# lists the CUPS queues only when the scheduler runs as its prefix starts.
set -eu

state=${QUORVEL_CUPS_STATE:-/tmp/quorvel-cups}
queue=${QUORVEL_CUPS_QUEUE:-QuorvelPDF}
mkdir -p "$state"
state=$(cd "$state" && pwd)
socket=$state/cupsd.sock
pdf_conf=/etc/cups/cups-pdf.conf
export CUPS_SERVER=$socket

wait_for_scheduler() {
  for _ in $(seq 1 100); do
    if [ -S "$socket" ] && lpstat -r 2>/dev/null | grep -q 'is running'; then return 0; fi
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  echo "cups-fixture: the scheduler did not come up (see $state/log/error_log)" >&2
  return 1
}

pdf_model() {
  # The cups-pdf model as lpinfo lists it (lsb/usr/cups-pdf/CUPS-PDF_opt.ppd on Debian).
  lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}'
}

write_configuration() {
  rm -rf "$state/conf" "$state/spool" "$state/cache" "$state/run" "$state/cups-pdf-spool"
  mkdir -p "$state/conf/ppd" "$state/spool/tmp" "$state/cache" "$state/run/certs" \
           "$state/log" "$state/out"
  chmod 755 "$state" "$state/conf" "$state/log"
  chmod 1777 "$state/out"
  cat >"$state/conf/cups-files.conf" <<EOF
ServerRoot $state/conf
RequestRoot $state/spool
TempDir $state/spool/tmp
CacheDir $state/cache
StateDir $state/run
ErrorLog $state/log/error_log
AccessLog $state/log/access_log
PageLog $state/log/page_log
SystemGroup root
User lp
Group lp
EOF
  cat >"$state/conf/cupsd.conf" <<EOF
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
AccessLogLevel all
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$state/cups-pdf.conf" <<EOF
Out $state/out
AnonDirName $state/out
Spool $state/cups-pdf-spool
Log $state/log
EOF
}

start() {
  [ "$(id -u)" = 0 ] || { echo "cups-fixture: start needs root" >&2; exit 1; }
  [ -f "$pdf_conf" ] || { echo "cups-fixture: cups-pdf is not installed" >&2; exit 1; }
  stop
  write_configuration
  if unshare --mount --propagation private -- true 2>/dev/null; then
    unshare --mount --propagation private -- sh -c \
      'mount --bind "$1" "$2" && exec cupsd -f -c "$3/cupsd.conf" -s "$3/cups-files.conf"' \
      sh "$state/cups-pdf.conf" "$pdf_conf" "$state/conf" >"$state/log/cupsd.out" 2>&1 &
  else
    # No mount namespaces here (a container without the right): put the fixture's cups-pdf
    # settings in place of the machine's for the fixture's lifetime; stop puts them back.
    # Fixtures of several checkouts then share the last one's output folder.
    [ -f "$state/cups-pdf.conf.saved" ] || cp -p "$pdf_conf" "$state/cups-pdf.conf.saved"
    cp "$state/cups-pdf.conf" "$pdf_conf"
    cupsd -f -c "$state/conf/cupsd.conf" -s "$state/conf/cups-files.conf" \
      >"$state/log/cupsd.out" 2>&1 &
  fi
  echo $! >"$state/cupsd.pid"
  wait_for_scheduler "$(cat "$state/cupsd.pid")"
  model=$(pdf_model)
  [ -n "$model" ] || model=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -p "$queue" -v cups-pdf:/ -E -m "$model"
  cupsenable "$queue" 2>/dev/null || true
  cupsaccept "$queue" 2>/dev/null || true
  echo "export CUPS_SERVER=$socket"
  echo "export QUORVEL_CUPS_OUT=$state/out"
}

stop() {
  if [ -f "$state/cupsd.pid" ]; then
    pid=$(cat "$state/cupsd.pid")
    # A test may have left the scheduler stopped (SIGSTOP): let it go on so that it ends.
    kill -CONT "$pid" 2>/dev/null || true
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/cupsd.pid"
  fi
  rm -f "$socket"
  if [ -f "$state/cups-pdf.conf.saved" ]; then
    cp -p "$state/cups-pdf.conf.saved" "$pdf_conf" && rm -f "$state/cups-pdf.conf.saved"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
