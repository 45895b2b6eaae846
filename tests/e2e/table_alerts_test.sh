#!/usr/bin/env bash
# The table engine's alerts in a real terminal (tmux, 80x25): a table whose memo file is
# missing shows "Open error" on the memo with Quit, Retry and Default; Retry shows it again,
# Default passes the table over. A table another process holds locked is passed over
# without a word. A second run answers Quit: status 1 and error.log with the message. A
# field whose copies differ in type or width alerts once, however many records it has.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init table-alerts
locker=""
# The locker ends once "holding" is gone.
e2e_on_exit='rm -f "$tmp/holding"; [[ -z $locker ]] || wait "$locker" 2>/dev/null || true'

hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }
count_on_screen() { screen | grep -cF -- "$1" || true; }

# A table with a memo field, written by the engine's own tool, then its memo file removed;
# and a plain table that a background process keeps locked.
mkdir -p "$tmp/work/firma1"
(cd "$tmp/work/firma1" &&
  printf 'NOME:C:10:0\tOBS:M:10:0\n%s\t%s\n' "$(hex ANA)" "$(hex memo)" |
    "$build/tests/interop/dbf_write" MEMO.DBF &&
  rm MEMO.DBT &&
  printf 'NOME:C:10:0\n%s\n' "$(hex BIA)" | "$build/tests/interop/dbf_write" HELD.DBF)
# The locker holds flock on HELD.DBF until the file "holding" is removed.
touch "$tmp/holding"
/usr/bin/python3 -c '
import fcntl, os, sys, time
table = open(sys.argv[1], "rb")
fcntl.flock(table, fcntl.LOCK_EX)
open(sys.argv[2] + ".locked", "w").close()
while os.path.exists(sys.argv[2]):
    time.sleep(0.1)
' "$tmp/work/firma1/HELD.DBF" "$tmp/holding" </dev/null >/dev/null 2>&1 &
locker=$!
for _ in $(seq 100); do [[ -e "$tmp/holding.locked" ]] && break; sleep 0.1; done
[[ -e "$tmp/holding.locked" ]] || fail "the locker did not take the lock"
cp -a "$tmp/work" "$tmp/second"

start_run() {
  rm -f "$tmp/status"
  start_pane "$1" \
    "'$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys 1 Enter 1 Enter S
}

start_run "$tmp/work"
message='Error DBF/1002  Open error: .\firma1\MEMO.DBT'
wait_for "$message"
wait_for "Quit"
wait_for "Retry"
wait_for "Default"
keys R
sleep 0.5
wait_for "$message"
keys D
wait_for "Visualiza"
[[ $(count_on_screen "Error DBF") == 0 ]] || fail "an alert is still shown in the viewer"
wait_for "Existem     2 arquivos"
wait_for "Arquivos convertidos          0"
keys Escape
expect_status 0 "exit status after Default is not 0"
[[ ! -e "$tmp/work/error.log" ]] || fail "an error.log was written after Default"

start_run "$tmp/second"
wait_for "$message"
keys Q
expect_status 1 "exit status after Quit is not 1"
grep -qF "$message" "$tmp/second/error.log" || fail "error.log lacks the message"
# Copies of one name with other types or widths, 300 records that take the other copy:
# one alert per field ("Data type error" on V, "Data width error" on W), and after its
# Default the run goes on to the viewer without another.
mkdir -p "$tmp/types/firma1"
(cd "$tmp/types/firma1" &&
  { printf 'V:C:4:0\tv:N:3:0\tW:N:3:0\tw:N:6:0\n'; for _ in $(seq 300); do printf '\t7\t\t123456\n'; done; } |
  "$build/tests/interop/dbf_write" TYPES.DBF)
start_run "$tmp/types"
wait_for 'Error DBF/1020  Data type error: V'
keys D
wait_for 'Error DBF/1021  Data width error: W'
keys D
wait_for "Visualiza"
[[ $(count_on_screen "Error DBF") == 0 ]] || fail "an alert is still shown in the viewer"
wait_for "Arquivos convertidos          1"
keys Escape
expect_status 0 "exit status after the two Defaults is not 0"
rows=$(grep -c ',TYPES.DBF,' "$tmp/types/divergencias.csv")
[[ $rows == 600 ]] || fail "divergencias.csv has $rows rows of TYPES.DBF, not 600"

echo "table_alerts_test: ok"
