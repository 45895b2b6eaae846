#!/usr/bin/env bash
# What another local user could reach of a table through the files a conversion makes (the
# real binary in tmux, under umask 000 as from cron or a service). The table is 0640 in a
# 0750 company directory. While the rebuild runs, its temporary files are watched: each is
# 0600 until it is complete, never the umask's 0666. After it, ok/ is no wider than the
# company directory, divergencias.csv is its owner's alone, and the table and its backup copy
# have the table's mode and its POSIX ACL (a named user who may read it) again, as cp -p
# keeps them.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init work-files

company=$tmp/work/firma1
mkdir -p "$company"
/usr/bin/python3 "$source_dir/tests/e2e/kill_check.py" make "$company" 100000
chmod 0750 "$company"
chmod 0640 "$company/GRANDE.DBF"
acl_of() { getfacl --omit-header --numeric "$1" 2>/dev/null; }
if setfacl -m u:65534:r "$company/GRANDE.DBF" 2>/dev/null; then
  acl=$(acl_of "$company/GRANDE.DBF")
else
  acl=""  # no ACLs on this file system: the modes are still checked
fi

# Every mode the temporary files show while they are there.
watch_modes() {
  while [[ ! -e $tmp/stop ]]; do
    stat -c '%n %a' "$company/~campofix-rebuild.tmp" "$company/ok/~campofix-backup.tmp" 2>/dev/null ||
      true
  done >"$tmp/modes"
}
watch_modes &
watcher=$!
e2e_on_exit="touch '$tmp/stop'; wait $watcher 2>/dev/null || true"

start_pane "$tmp/work" "umask 000; '$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"
keys 1 Enter 1 Enter S
wait_for "Visualiza"
wait_for " Arquivo convertido"
keys Escape
expect_status 0 "the run did not end with 0"
touch "$tmp/stop"
wait "$watcher" || true

[[ -s $tmp/modes ]] || fail "the temporary files were never seen"
grep -q ' 600$' "$tmp/modes" || fail "no temporary file was seen private: $(sort -u "$tmp/modes")"
others=$(awk '$2 != "600" && $2 != "640"' "$tmp/modes" | sort -u)
[[ -z $others ]] || fail "a temporary file was open to others: $others"

mode() { stat -c %a "$1"; }
[[ $(mode "$company/ok") == 750 ]] || fail "ok/ is $(mode "$company/ok"), wider than its company"
[[ $(mode "$tmp/work/divergencias.csv") == 600 ]] ||
  fail "divergencias.csv is $(mode "$tmp/work/divergencias.csv")"
[[ $(mode "$company/GRANDE.DBF") == 640 ]] || fail "the table is $(mode "$company/GRANDE.DBF")"
[[ $(mode "$company/ok/GRANDE.DBF") == 640 ]] ||
  fail "the backup copy is $(mode "$company/ok/GRANDE.DBF")"
if [[ -n $acl ]]; then
  [[ $(acl_of "$company/GRANDE.DBF") == "$acl" ]] ||
    fail "the table lost its ACL: $(acl_of "$company/GRANDE.DBF")"
  [[ $(acl_of "$company/ok/GRANDE.DBF") == "$acl" ]] ||
    fail "the backup copy lost its ACL: $(acl_of "$company/ok/GRANDE.DBF")"
fi
echo "work_files_test: ok"
