#!/usr/bin/env bash
# The real binary, run as root in a working directory that another user owns, while that
# user (swap_attack.py, through setpriv) waits by plain polling for a sign of the run's
# progress and then moves the company directory (or its ok) away and puts a link to a
# victim's directory (another user's, 0700) in its place. For the form's run (in tmux), and
# for --repair and --restore by the company scan and by a table named by path, at each sign:
# the backup copy in ok, the rebuild's working name, the copy's working name in ok, the
# replaced table kept in ok.
# Nothing in the victim's directory may change or appear, and where the company directory
# went its table is the original or the rebuild, with the whole copy in ok beside a rebuild.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
# Two other users, played through setpriv, need root (status 77: skipped).
if [[ $(id -u) != 0 ]]; then
  echo "swapped_directory_test: skipped, needs root"
  exit 77
fi
source "$(dirname "$0")/tmux_lib.sh"
e2e_init swapped_directory
attacker="setpriv --reuid 1234 --regid 1234 --clear-groups"
tables="/usr/bin/python3 $source_dir/tests/e2e/kill_check.py"
attack="$source_dir/tests/e2e/swap_attack.py"
# Where the attacker cannot run Python on its script (a source tree only root reaches, a
# chroot other users cannot walk), the test ends as skipped, as the other users' tests do.
if ! $attacker /usr/bin/python3 -c "open('$attack').close()" >/dev/null 2>&1; then
  echo "swapped_directory_test: skipped, user 1234 cannot run $attack here"
  exit 77
fi
records=${CAMPOFIX_SWAP_RECORDS:-100000}  # 301 bytes each: 30 MB

# The company's damaged table, the victim's own table of that name (and its copy in ok).
mkdir -p "$tmp/pristine/firma1" "$tmp/victim/ok"
$tables make "$tmp/pristine/firma1" "$records"
mv "$tmp/pristine/firma1/GRANDE.DBF" "$tmp/pristine/firma1/CLIENTES.DBF"
$tables make "$tmp/victim" 200
mv "$tmp/victim/GRANDE.DBF" "$tmp/victim/CLIENTES.DBF"
cp "$tmp/victim/CLIENTES.DBF" "$tmp/victim/ok/CLIENTES.DBF"
chown -R 1235:1235 "$tmp/victim"
chmod 0700 "$tmp/victim"
victim_state() {
  (cd "$tmp/victim" && find . -printf '%p %y %s %m %U\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
victim_before=$(victim_state)
chmod 0755 "$tmp"
mkdir "$tmp/spy"
chown 1234:1234 "$tmp/spy"
original=$(sha256sum <"$tmp/pristine/firma1/CLIENTES.DBF")

# The repaired state the restores start from: firma1 rebuilt, its copy in ok.
cp -a "$tmp/pristine" "$tmp/repaired"
status=0
(cd "$tmp/repaired" && "$bin" --repair --yes --first 1 --last 1 >/dev/null) || status=$?
[[ $status == 1 ]] || fail "the repair that sets up the restores ended with $status"
rm -f "$tmp/repaired/converte.txt" "$tmp/repaired/divergencias.csv"
rebuilt=$(sha256sum <"$tmp/repaired/firma1/CLIENTES.DBF")
[[ $rebuilt != "$original" ]] || fail "the set-up repair rebuilt nothing"

swapped=0 runs=0
# attempt FROM SIGN HELD WORDS...: a copy of FROM as the attacker's working directory, the
# attacker waiting for SIGN to move HELD, and campofix WORDS run there as root.
attempt() {
  local from=$1 sign=$2 held=$3
  shift 3
  local work=$tmp/work report=$tmp/spy/report
  rm -rf "$work" "$report"
  cp -a "$tmp/$from" "$work"
  chown -R 1234:1234 "$work"
  $attacker /usr/bin/python3 "$attack" "$work" "$sign" "$held" "$tmp/victim" "$report" &
  local spy=$!
  local status=0
  if [[ $1 == form ]]; then  # the form's run, in tmux: company 1 to 1, confirmed
    rm -f "$tmp/status"
    start_pane "$work" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
    wait_for "Confirma: N"
    keys 1 Enter 1 Enter S
    for _ in $(seq 1200); do screen | grep -qF "Visualiza" && break; sleep 0.05; done
    wait_for "Visualiza"
    keys Escape
    expect_status 0 "the form's run did not end with status 0"
    : >"$tmp/out"
  else
    (cd "$work" && "$bin" "$@" >"$tmp/out" 2>"$tmp/err") || status=$?
  fi
  touch "$work/.ended"
  wait "$spy" || fail "the attacker failed ($*, at $sign)"
  runs=$((runs + 1))
  [[ $(cat "$report") == swapped ]] && swapped=$((swapped + 1))
  [[ $(victim_state) == "$victim_before" ]] ||
    fail "$* wrote into the victim's directory (swapped at $sign): $(cat "$tmp/out")"
  # Where the company directory went, its table is whole.
  local company=$work/firma1
  [[ -d $work/firma1.moved ]] && company=$work/firma1.moved
  local backup=$company/ok
  [[ -d $company/ok.moved ]] && backup=$company/ok.moved
  local now
  now=$(sha256sum <"$company/CLIENTES.DBF")
  [[ $now == "$original" || $now == "$rebuilt" ]] ||
    fail "$* left a table that is neither the original nor the rebuild (swapped at $sign)"
  if [[ $now == "$rebuilt" ]]; then
    [[ $(sha256sum <"$backup/CLIENTES.DBF") == "$original" ]] ||
      fail "$* left the rebuild without its whole copy (swapped at $sign)"
  fi
  (( status < 16 )) || fail "$* ended with $status (swapped at $sign): $(cat "$tmp/err")"
}

attempt pristine firma1/ok/CLIENTES.DBF firma1 form
for words in "--repair --yes --first 1 --last 1" "--repair --yes firma1/CLIENTES.DBF"; do
  # shellcheck disable=SC2086
  {
    attempt pristine firma1/ok/CLIENTES.DBF firma1 $words
    attempt pristine firma1/~campofix-rebuild.tmp firma1 $words
    attempt pristine firma1/ok/~campofix-backup.tmp firma1 $words
    attempt pristine firma1/ok/~campofix-backup.tmp firma1/ok $words
  }
done
for words in "--restore --first 1 --last 1" "--restore firma1/CLIENTES.DBF"; do
  # shellcheck disable=SC2086
  {
    attempt repaired firma1/~campofix-rebuild.tmp firma1 $words
    attempt repaired firma1/ok/~campofix-backup.tmp firma1 $words
    attempt repaired firma1/ok/CLIENTES.DBF.refeita firma1 $words
    attempt repaired firma1/ok/~campofix-backup.tmp firma1/ok $words
    attempt repaired firma1/~campofix-backup.tmp firma1 $words
  }
done
(( swapped * 4 >= runs * 3 )) || fail "the attacker swapped in only $swapped of $runs runs"
echo "swapped_directory_test: ok ($swapped of $runs runs swapped mid-run, the victim's directory untouched)"
