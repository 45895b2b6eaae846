#!/usr/bin/env bash
# The real binary rebuilding a table of some 30 MB while another program keeps trying to
# take a POSIX record lock on the original (as other Linux dBASE programs and Samba do
# before they write): from the scan's open until the replacement the original stays
# locked, so not one attempt on the original file succeeds.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init lock_gap
prober=""
e2e_on_exit='[[ -z $prober ]] || kill "$prober" 2>/dev/null || true'

mkdir -p "$tmp/work/firma1"
/usr/bin/python3 "$source_dir/tests/e2e/kill_check.py" make "$tmp/work/firma1" 100000
table=$tmp/work/firma1/GRANDE.DBF

# The prober starts once the backup has begun (the scan's open is then behind: a process
# holding the table open at that moment would have the table passed over) and tries until
# the name holds another file.
/usr/bin/python3 -c '
import errno, fcntl, os, sys, time
table, backup, report = sys.argv[1:4]
original = os.stat(table).st_ino
while not any(os.path.exists(os.path.join(backup, n)) for n in ("~campofix-backup.tmp", "GRANDE.DBF")):
    time.sleep(0.001)
tries = taken = 0
while True:
    try:
        fd = os.open(table, os.O_RDWR)
    except FileNotFoundError:
        continue
    if os.fstat(fd).st_ino != original:
        os.close(fd)
        break
    tries += 1
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 100)
        taken += 1
    except OSError as e:
        if e.errno not in (errno.EAGAIN, errno.EACCES):
            raise
    os.close(fd)
    time.sleep(0.002)
open(report, "w").write("%d %d\n" % (tries, taken))
' "$table" "$tmp/work/firma1/ok" "$tmp/report" &
prober=$!

start_pane "$tmp/work" "exec '$bin'"
wait_for "Confirma"
keys 1 Enter 1 Enter S
wait_for "Visualiza"
for _ in $(seq 200); do [[ -s "$tmp/report" ]] && break; sleep 0.05; done
[[ -s "$tmp/report" ]] || fail "the prober did not finish"
read -r tries taken <"$tmp/report"
(( tries > 0 )) || fail "the prober never reached the original during the rebuild"
(( taken == 0 )) || fail "another program locked the original $taken times of $tries during the rebuild"
grep -qF "Arquivo:GRANDE.DBF" <(iconv -f CP850 -t UTF-8 "$tmp/work/converte.txt") ||
  fail "the table was not converted"
echo "lock_gap_test: ok ($tries attempts, none taken)"
