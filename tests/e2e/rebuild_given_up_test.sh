#!/usr/bin/env bash
# A rebuild that fails, in a real terminal (tmux, 80x25). The company directory takes no
# new file (read-only for the user campofix runs as; root runs it as nobody), its ok/ does:
# the backup is taken, then making the rebuilt table fails. One alert names the table, not
# the temporary file; Default gives the rebuild up and the viewer shows the log line that
# says why. The table is left byte for byte, no temporary file stays, and the next run, in a
# writable directory, converts the table from the backup copy it finds, keeping it.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init rebuild-given-up

as_user=""
if [[ $(id -u) == 0 ]]; then
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  program_for_user "$as_user"
fi

mkdir -p "$tmp/work/firma1/ok" "$tmp/original"
/usr/bin/python3 "$source_dir/tests/e2e/kill_check.py" make "$tmp/work/firma1" 200
cp "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/"
chmod 777 "$tmp/work" "$tmp/work/firma1/ok"
chmod 666 "$tmp/work/firma1/GRANDE.DBF"
chmod 555 "$tmp/work/firma1"

run() {  # run PREFIX: a run of company 1, as the given user
  rm -f "$tmp/status"
  start_pane "$tmp/work" "$1 '$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys 1 Enter 1 Enter S
}

run "$as_user"
wait_for 'Error DBF/1004  Create error: .\firma1\GRANDE.DBF'
wait_for "(DOS Error 13)"
screen | grep -qF "campofix-" && fail "the alert names a temporary file"
keys D
wait_for "Visualiza"
wait_for " Arquivo GRANDE.DBF não convertido (acesso negado)"
[[ $(screen | grep -cF "Error DBF") == 0 ]] || fail "a second alert came"
keys Escape
expect_status 0 "exit status after Default is not 0"
cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/GRANDE.DBF" || fail "the table changed"
cmp -s "$tmp/work/firma1/ok/GRANDE.DBF" "$tmp/original/GRANDE.DBF" || fail "the backup is not whole"
ls -a "$tmp/work/firma1" "$tmp/work/firma1/ok" | grep -qF "~campofix-" && fail "a temporary file was left"

chmod 755 "$tmp/work/firma1"
run ""
wait_for "Visualiza"
wait_for " Arquivo convertido"
screen | grep -qF "Arquivo de copia ja existe" && fail "the next run refused the table"
keys Escape
for _ in $(seq 100); do [[ -s "$tmp/status" ]] && break; sleep 0.1; done
cmp -s "$tmp/work/firma1/ok/GRANDE.DBF" "$tmp/original/GRANDE.DBF" || fail "the backup changed"
cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/GRANDE.DBF" && fail "the table was not rebuilt"
echo "rebuild_given_up_test: ok"
