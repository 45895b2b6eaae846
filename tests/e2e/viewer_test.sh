#!/usr/bin/env bash
# The viewer in a real terminal (tmux, 80x25): a run over companies 1 to 15 in a directory
# without company directories (nine run-log lines each, several pages), then End, PgUp,
# Home, a pan, the highlight and Esc, each screen checked where its texts belong; the
# program ends with status 0.
set -euo pipefail

source "$(dirname "$0")/tmux_lib.sh"
e2e_init viewer
screen_row() { screen | sed -n "$(($1 + 1))p"; }
coloured_row() { screen -e | sed -n "$(($1 + 1))p"; }

# Waits until screen row $1 (0-based) is exactly $2 (trailing blanks aside), for at most 20 s.
wait_row() {
  for _ in $(seq 200); do
    [[ "$(screen_row "$1" | sed 's/ *$//')" == "$2" ]] && return 0
    sleep 0.1
  done
  fail "row $1 never showed: [$2]"
}

# A page row: two cells left as the run left them (blank), the text padded to column 78,
# then the line in column 79.
page_row() { printf '  %-77s│' "$1"; }

# Keys one at a time: each paint first throws away the keys typed ahead.
press() { keys "$1"; }

mkdir "$tmp/work"
start_pane "$tmp/work" \
  "'$bin'; echo \$? >'$tmp/status'; sleep 60"
for _ in $(seq 200); do
  screen | grep -qF "Confirma: N" && break
  sleep 0.1
done
keys 1 Enter 15 Enter S

# The first page: the title centred with the up mark over its last cell, the run log from
# its empty first line, the line down the last column and the down mark below it.
wait_row 3 "$(page_row 'Convertendo diretorio .\firma1\')"
wait_row 0 "$(printf '%27s%s%27s▲' '' 'Visualizaçäo de Relatório' '')"
wait_row 1 "$(page_row '')"
wait_row 2 "  $(printf -- '-%.0s' $(seq 77))│"
wait_row 9 "$(page_row 'Arquivos convertidos          0')"
wait_row 22 "$(page_row 'Verificando estrutura dos arquivos')"
wait_row 23 "$(page_row '')"
wait_row 24 "$(printf '%79s▼' '')"

# End: the last 23 lines before the 0x1A byte, company 15's block at the bottom.
press End
wait_row 23 "$(page_row 'Arquivos convertidos          0')"
wait_row 17 "$(page_row 'Convertendo diretorio .\firma15\')"
wait_row 16 "  $(printf -- '-%.0s' $(seq 77))│"

# PgUp: the 23 lines before, companies 11 and 12 in their places.
press PageUp
wait_row 4 "$(page_row 'Convertendo diretorio .\firma11\')"
wait_row 13 "$(page_row 'Convertendo diretorio .\firma12\')"

press Home
wait_row 3 "$(page_row 'Convertendo diretorio .\firma1\')"
wait_row 12 "$(page_row 'Convertendo diretorio .\firma2\')"

# A pan of 8 columns shows each line from its 9th byte; Enter goes back to the first.
press Right
wait_row 3 "$(page_row 'ndo diretorio .\firma1\')"
wait_row 4 "$(page_row 'ndo estrutura dos arquivos')"
press Enter
wait_row 3 "$(page_row 'Convertendo diretorio .\firma1\')"

# The highlight starts on row 7 (an empty line); Up takes it to row 6, three Downs to 9.
grep -qF $'\e[100m' <<<"$(screen -e)" &&
  fail "an empty row shows a highlight"
press Up
for _ in $(seq 100); do coloured_row 6 | grep -qF $'\e[100mExistem     0 arquivos' && break; sleep 0.1; done
coloured_row 6 | grep -qF $'\e[100mExistem     0 arquivos' || fail "row 6 is not highlighted"
for _ in 1 2 3; do press Down; sleep 0.3; done
for _ in $(seq 100); do coloured_row 9 | grep -qF $'\e[100mArquivos convertidos' && break; sleep 0.1; done
coloured_row 9 | grep -qF $'\e[100mArquivos convertidos' || fail "row 9 is not highlighted"
coloured_row 6 | grep -qF $'\e[100m' && fail "row 6 kept its highlight"
[[ ! -e "$tmp/status" ]] || fail "campofix ended before the viewer was left"

press Escape
expect_status 0 "campofix did not end with status 0 after Esc"
echo "viewer_test: ok"
