#!/usr/bin/env bash
# Two instances over one working directory (the real binary in tmux): while the first one
# shows its form, a second one says so in one line on stderr and ends with status 2
# before touching anything; the first one, answered with Esc, leaves the directory exactly
# as it found it (its lock on the directory is no file). Then one alone but without a
# terminal says that on stderr, naming the commands that need none, and ends with status 2
# too. Last, an operator in a working directory it may enter and write but not read (0311),
# where the lock cannot be taken, is refused the same way rather than run unlocked (as root,
# through setpriv).
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init second_run

"$build/tools/make_demo" "$tmp/work"
snapshot() { (cd "$tmp/work" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(snapshot)

start_pane "$tmp/work" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"

run_without_terminal "$tmp/work"
[[ $status == 2 ]] || fail "the second instance ended with $status, not 2"
[[ $(cat "$tmp/err") == "campofix: outra execução do campofix já trabalha neste diretório" ]] ||
  fail "the second instance said: $(cat "$tmp/err")"
[[ ! -s "$tmp/out" ]] || fail "the second instance wrote to stdout"
[[ "$(snapshot)" == "$before" ]] || fail "the second instance changed the working directory"

keys Escape
expect_status 0 "the first instance did not end with 0"
[[ "$(snapshot)" == "$before" ]] || fail "a run ended at the form left something behind"

# Alone, but with no terminal: its line on stderr, with the commands that need none, status
# 2, nothing touched.
run_without_terminal "$tmp/work"
[[ $status == 2 ]] || fail "an instance without a terminal ended with $status, not 2"
[[ $(cat "$tmp/err") == "campofix: a entrada e a saída padrão devem ser um terminal
Sem um terminal utilizável, examine com 'campofix --check' e repare com
'campofix --repair --first N --last M --yes'; veja 'campofix --help'." ]] ||
  fail "an instance without a terminal said: $(cat "$tmp/err")"
[[ "$(snapshot)" == "$before" ]] || fail "an instance without a terminal changed the directory"
# A working directory that cannot be locked: no run goes on there without its lock.
if [[ $(id -u) == 0 ]]; then
  operator="setpriv --reuid 1234 --regid 1234 --clear-groups"
  program_for_user "$operator"
  mkdir "$tmp/unreadable"
  cp -a "$tmp/work/." "$tmp/unreadable/"
  chown -R 1234:1234 "$tmp/unreadable"
  chmod 0311 "$tmp/unreadable"
  unreadable_before=$(cd "$tmp/unreadable" && find . -printf '%p %s %T@ %m\n' | sort)
  rm -f "$tmp/status"
  start_pane "$tmp/unreadable" "$operator '$bin' 2>'$tmp/err'; echo \$? >'$tmp/status'; sleep 60"
  expect_status 2 "a run in a directory it cannot lock did not end with 2"
  [[ $(cat "$tmp/err") == "campofix: este diretório não pode ser travado contra outra execução do campofix" ]] ||
    fail "a run in a directory it cannot lock said: $(cat "$tmp/err")"
  [[ $(cd "$tmp/unreadable" && find . -printf '%p %s %T@ %m\n' | sort) == "$unreadable_before" ]] ||
    fail "a run in a directory it cannot lock changed it"
fi
echo "second_run_test: ok"
