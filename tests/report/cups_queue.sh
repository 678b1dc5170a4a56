#!/usr/bin/env bash
# Prints a results report on a real CUPS queue and reads the job back.
#
# Starts a private cupsd (its own configuration, spool, socket and back-end folder in a temporary
# folder; the system's CUPS, if any, is left alone), adds a raw queue whose back end copies the
# job file, makes it the default, prints the example report through the program's printing code
# (the tool given as first argument) and checks the job's text with pdftotext. A raw queue keeps
# the PDF that Qt sends, so its text can be read.
#
# Exit 77 (skipped) when not root or when CUPS is not installed.
set -euo pipefail

tool=${1:?usage: cups_queue.sh PRINT_TOOL}

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: starting a private cupsd needs root"
  exit 77
fi
for program in cupsd lpadmin lpstat cupsdisable cupsenable pdftotext pdfinfo; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is not installed"
    exit 77
  fi
done
system_serverbin=/usr/lib/cups
if [ ! -x "$system_serverbin/daemon/cups-exec" ]; then
  echo "SKIP: $system_serverbin/daemon/cups-exec is missing"
  exit 77
fi

work=$(mktemp -d /tmp/olmaro-cups.XXXXXX)
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid"
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/log/error_log; do
    [ -f "$log" ] && { echo "--- $log (end)"; tail -n 40 "$log"; }
  done
  exit 1
}

mkdir -p "$work"/{etc,spool,cache,state,log,tmp,run,jobs,home,pdf} "$work"/serverbin/backend
chmod 755 "$work" "$work"/serverbin "$work"/serverbin/backend
# cupsd runs its helpers and filters from ServerBin: borrow the system's, but the back ends are
# ours alone.
ln -s "$system_serverbin/daemon" "$work/serverbin/daemon"
ln -s "$system_serverbin/filter" "$work/serverbin/filter"
ln -s "$system_serverbin/notifier" "$work/serverbin/notifier"

# The back end: with no arguments it lists its device; with a job it copies the job file (or
# standard input) into the jobs folder. Mode 0700 makes cupsd run it as root.
cat >"$work/serverbin/backend/keepjob" <<EOF
#!/bin/sh
if [ \$# -eq 0 ]; then
  echo 'direct keepjob "Unknown" "Keeps the job file"'
  exit 0
fi
out="$work/jobs/job-\$1.pdf"
if [ -n "\$6" ]; then cp "\$6" "\$out.part"; else cat >"\$out.part"; fi
mv "\$out.part" "\$out"
exit 0
EOF
chmod 0700 "$work/serverbin/backend/keepjob"

socket="$work/run/cups.sock"
cat >"$work/etc/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
ServerBin $work/serverbin
DataDir /usr/share/cups
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/etc/printcap
SystemGroup root
FileDevice No
EOF

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!

export CUPS_SERVER="$socket"
export HOME="$work/home"  # no personal lpoptions choosing another default
running() { lpstat -r 2>/dev/null | grep -q 'is running'; }
for _ in $(seq 100); do
  running && break
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd stopped at start"
  sleep 0.1
done
running || fail "cupsd did not answer on $socket"

queue=olmaro-essai
lpadmin -p "$queue" -E -v keepjob:/ 2>"$work/log/lpadmin" || fail "lpadmin: $(cat "$work/log/lpadmin")"
lpadmin -d "$queue" || fail "could not make $queue the default"
[ "$(lpstat -d)" = "system default destination: $queue" ] || fail "default is: $(lpstat -d)"

output=$("$tool" "$work/pdf") || fail "the report was not printed: $output"
echo "$output"
[ -z "$(ls -A "$work/pdf")" ] || fail "a PDF was written although a printer is there"

# Waits until the back end has kept $1 jobs; prints the newest.
wait_jobs() {
  for _ in $(seq 200); do
    if [ "$(ls "$work"/jobs/ | grep -c '\.pdf$')" -ge "$1" ]; then
      ls -t "$work"/jobs/*.pdf | head -n 1
      return 0
    fi
    sleep 0.1
  done
  return 1
}
job=$(wait_jobs 1) || fail "no job reached the back end"

text=$(pdftotext -layout -enc UTF-8 "$job" -) || fail "pdftotext could not read the job"
echo "--- job text"
echo "$text"

expect() {
  grep -Eq -- "$1" <<<"$text" || fail "the job lacks: $1"
}
expect '^_{28}$'
expect '^Olmaro:$'
expect '^03-02-2026 +09:15:30$'
expect '^Texte: conte\.txt$'
expect '^ *5 +questions$'
expect '^ *Résultats de:$'
expect '^ *Léa$'
expect '^Temps de travail: 03:25 s$'
expect '^ *Réponses justes: 4 sur 5$'
expect '^ *Erreurs: 1$'
expect '^ *Divers: 2$'
expect '^ *Réussite: 80 %$'
expect '^ *V=juste +F=faux +\?=autre$'
expect '^VF\?V\?VV$'
[ "$(grep -c '[^[:space:]]' <<<"$text")" -eq 19 ] || fail "the job does not hold 19 lines"
pdfinfo "$job" | grep -Eq '^Pages: +1$' || fail "the job is not one page"

# A stopped printer keeps the job in its queue: the program says so, and the page comes out once
# the printer is started again.
cupsdisable "$queue"
set +e
output=$("$tool" "$work/pdf")
status=$?
set -e
echo "$output"
[ "$status" -eq 3 ] || fail "a stopped printer was not reported (exit $status): $output"
sleep 1
[ "$(ls "$work"/jobs/ | grep -c '\.pdf$')" -eq 1 ] || fail "a stopped printer printed"
cupsenable "$queue"
held=$(wait_jobs 2) || fail "the held job did not come out once the printer restarted"
pdftotext -layout -enc UTF-8 "$held" - | grep -q 'Réussite: 80 %' || fail "the held job is not the report"

echo "PASS: the report came out of queue $queue"
