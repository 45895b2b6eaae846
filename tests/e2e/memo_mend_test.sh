#!/usr/bin/env bash
# The memo file's damage through --check, --repair and the form's run in a real terminal
# (tmux), over the tables of tests/interop/memo_tables.py, each with and without repeated
# names: --check names each kind with its records; --repair mends the next free block, the
# references past the end or that are no block number and the missing memo file, and leaves
# the tables whose blocks are shared or whose memos have no end mark; the form's run mends
# none of it: it rebuilds the tables with repeated names as ever, their memo files and
# references as they were, passes over the ones whose memo file is missing after the engine's
# alert, and writes no memo line in its run log.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init memo_mend

mkdir -p "$tmp/original"
(cd "$source_dir/tests/interop" && /usr/bin/python3 memo_tables.py "$tmp/original")
bases="PROXIMO ALEM NAONUM SEMMEMO DIVIDE SEMFIM"

# --check: each kind with its figures and records, nothing written.
cp -a "$tmp/original" "$tmp/check"
run_unattended "$tmp/check" --check
(( status == 5 )) || fail "--check: status $status: $(cat "$tmp/out" "$tmp/err")"
for table in PROXIMO PROXIMOR; do
  says "firma1/$table.DBF: memos danificados: próximo bloco livre 2 dentro dos blocos usados (maior bloco 6, de 3 blocos) em 4 registros (2-5)"
done
says "firma1/ALEM.DBF: memos danificados: memo além do fim do arquivo de memos (bloco 9999 de 9) em 1 registro (4)"
says "firma1/NAONUMR.DBF: memos danificados: referência de memo que não é número de bloco em 1 registro (4)"
says "firma1/SEMMEMO.DBF: memos danificados: arquivo de memos ausente em 5 registros (1-5)"
says "firma1/DIVIDE.DBF: memos danificados: bloco de memo que outro registro usa em 1 registro (4)"
says "firma1/SEMFIMR.DBF: memos danificados: memo sem marca de fim até o fim do arquivo em 5 registros (1-5)"
diff -r "$tmp/original" "$tmp/check" >/dev/null || fail "--check wrote"

# --repair: the mends, named, and the two kinds it leaves.
cp -a "$tmp/original" "$tmp/repair"
run_unattended "$tmp/repair" --repair --first 1 --last 1 --yes
(( status == 5 )) || fail "--repair: status $status: $(cat "$tmp/out" "$tmp/err")"
says "firma1/PROXIMO.DBF: memos reparados (próximo bloco livre de 2 para 9)"
says "firma1/ALEMR.DBF: reconstruída; memos reparados (1 referência apagada); as referências apagadas estão em divergencias.csv e a tabela original em ok"
says "firma1/SEMMEMO.DBF: memos reparados (5 referências apagadas, arquivo de memos criado vazio); as referências apagadas estão em divergencias.csv e a tabela original em ok; recoloque o arquivo de memos perdido e restaure com --restore para ter tudo de volta"
says "firma1/DIVIDE.DBF: recusada, memos danificados"
says "firma1/SEMFIM.DBF: recusada, memos danificados"
log=$(iconv -f CP850 -t UTF-8 "$tmp/repair/converte.txt" | tr -d '\r')
for lines in \
  "Arquivo:PROXIMO.DBF
Memos reparados -> Proximo livre=         2 Agora=         9" \
  "Arquivo:SEMMEMO.DBF
Memos reparados -> Referências apagadas=         5 Arquivo de memos criado vazio
A tabela original, com as referências, está em ok: recoloque o arquivo de memos perdido e restaure (--restore)" \
  "Arquivo:DIVIDE.DBF
Memos danificados -> Bloco que outro registro usa Registros=         1 Números=4"; do
  [[ $log == *"$lines"* ]] || fail "the run log lacks:
$lines
in:
$log"
done
for table in DIVIDE SEMFIM; do
  cmp -s "$tmp/original/firma1/$table.DBF" "$tmp/repair/firma1/$table.DBF" || fail "$table written"
done

# The form's run: the engine's alert for each missing memo file (Default), the rest as ever.
cp -a "$tmp/original" "$tmp/form"
form_run_past_memo_alerts "$tmp/form" SEMMEMO SEMMEMOR
log=$(iconv -f CP850 -t UTF-8 "$tmp/form/converte.txt" | tr -d '\r')
[[ $log == *Memos* ]] && fail "the form's run wrote a memo line: $log"
for base in $bases; do
  for file in "$tmp/original/firma1/$base".* "$tmp/original/firma1/${base:0:7}R.DBT"; do
    [[ -e $file ]] || continue
    cmp -s "$file" "$tmp/form/firma1/${file##*/}" || fail "the form's run wrote ${file##*/}"
  done
done
for base in PROXIMO ALEM NAONUM DIVIDE SEMFIM; do
  cmp -s "$tmp/original/firma1/${base:0:7}R.DBF" "$tmp/form/firma1/${base:0:7}R.DBF" &&
    fail "the form's run did not rebuild ${base:0:7}R.DBF"
done
cmp -s "$tmp/original/firma1/SEMMEMOR.DBF" "$tmp/form/firma1/SEMMEMOR.DBF" ||
  fail "the form's run wrote SEMMEMOR.DBF"
echo "memo_mend_test: ok"
