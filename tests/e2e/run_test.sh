#!/usr/bin/env bash
# A whole run in a real terminal (tmux, 80x25): the form typed, a run over companies 1 to 4
# of the demo data (firma3 missing), the viewer showing the run log, Esc, status 0; then
# the run log's bytes and the tables on disk checked with python3-dbfread, divergencias.csv
# with Python's csv module, and the line printed about it once the terminal is restored.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init run

"$build/tools/make_demo" "$tmp/work"
printf 'a log of this company, not the run log\r\n' >"$tmp/work/firma1/converte.txt"
printf 'an older run log that the run must empty' >"$tmp/work/converte.txt"
cp -a "$tmp/work" "$tmp/original"

start_pane "$tmp/work" \
  "'$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Empresa Inicial:"
wait_for "Confirma: N"
keys 1 Enter 4 Enter S

wait_for "Visualiza"
wait_for 'Convertendo diretorio .\firma1\'
wait_for "Arquivo:CLIENTES.DBF"
shown=$(screen)
grep -qF "Visualizaçäo de Relatório" <<<"$shown" || fail "the viewer's title is not shown"
[[ ! -e "$tmp/status" ]] || fail "campofix ended before the viewer was left"

keys Escape
expect_status 0 "campofix did not end with status 0 after Esc"
[[ ! -e "$tmp/work/error.log" ]] || fail "an error.log was written"
screen >"$tmp/screen_after_exit"

/usr/bin/python3 "$source_dir/tests/e2e/run_check.py" "$tmp/work" "$tmp/original" \
  "$tmp/screen_after_exit"
echo "run_test: ok"
