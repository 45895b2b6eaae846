#!/usr/bin/env bash
# campofix.exe under wine holds each directory it works in without sharing its deletion: a
# program that waits for a sign of the run's progress (the backup copy in ok, the rebuild's
# working name) and then tries to move the company directory away, so that a link to another
# directory could take its name, is refused while --repair and --restore work there, and
# the run ends in the directory it began in. Once the run is over the move goes through.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$source_dir/tests/e2e/tmux_lib.sh"
e2e_init windows_swap
exe=${CAMPOFIX_EXE:?}
holder=${CAMPOFIX_HOLDER:?}
tables="/usr/bin/python3 $source_dir/tests/e2e/kill_check.py"

mkdir -p "$tmp/work/firma1"
$tables make "$tmp/work/firma1" 60000
mv "$tmp/work/firma1/GRANDE.DBF" "$tmp/work/firma1/CLIENTES.DBF"
original=$(sha256sum <"$tmp/work/firma1/CLIENTES.DBF")

# try_to_move SIGN WORDS...: the mover waits for SIGN, campofix.exe WORDS runs in the work
# directory; the move must have been refused.
try_to_move() {
  local sign=$1
  shift
  wine "$holder" move "$tmp/work/firma1" "$tmp/work/$sign" >"$tmp/mover" 2>&1 &
  local mover=$!
  local status=0
  (cd "$tmp/work" && wine "$exe" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
  wait "$mover" || fail "the mover failed: $(cat "$tmp/mover")"
  grep -q "^refused" "$tmp/mover" || fail "firma1 was moved away during $*: $(cat "$tmp/mover")"
  [[ ! -e $tmp/work/firma1.moved ]] || fail "firma1 was moved away during $*"
  (( status < 16 )) || fail "$* ended with $status: $(cat "$tmp/err")"
}

try_to_move firma1/ok/CLIENTES.DBF --repair --yes --first 1 --last 1
grep -qF "firma1\\CLIENTES.DBF: reconstruída" "$tmp/out" || fail "the repair said: $(cat "$tmp/out")"
[[ $(sha256sum <"$tmp/work/firma1/ok/CLIENTES.DBF") == "$original" ]] ||
  fail "the copy in ok is not the original"
try_to_move firma1/~campofix-rebuild.tmp --restore --first 1 --last 1
grep -qF "firma1\\CLIENTES.DBF: restaurada" "$tmp/out" || fail "the restore said: $(cat "$tmp/out")"
[[ $(sha256sum <"$tmp/work/firma1/CLIENTES.DBF") == "$original" ]] ||
  fail "the restore did not put the original back"

# No run holds it now: the same move goes through.
wine "$holder" move "$tmp/work/firma1" "$tmp/work/firma1" >"$tmp/mover" 2>&1
tr -d "\r" <"$tmp/mover" | grep -qx "moved" || fail "with no run, the move: $(cat "$tmp/mover")"
echo "swapped_directory_test (windows): ok"
