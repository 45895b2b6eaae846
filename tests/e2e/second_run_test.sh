#!/usr/bin/env bash
# Two instances over one working directory (the real binary in tmux): while the first one
# shows its form, a second one says so in one line on stderr and ends with status 2
# before touching anything; the first one, answered with Esc, leaves the directory exactly
# as it found it (its lock on the directory is no file). Then one alone but without a
# terminal says that, as one line on stderr, and ends with status 2 too.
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

# Alone, but with no terminal: one line on stderr, status 2, nothing touched.
run_without_terminal "$tmp/work"
[[ $status == 2 ]] || fail "an instance without a terminal ended with $status, not 2"
[[ $(cat "$tmp/err") == "campofix: a entrada e a saída padrão devem ser um terminal" ]] ||
  fail "an instance without a terminal said: $(cat "$tmp/err")"
[[ "$(snapshot)" == "$before" ]] || fail "an instance without a terminal changed the directory"
echo "second_run_test: ok"
