#!/usr/bin/env bash
# A repair changes only what it names, and only in tables it knows: the tables of
# tests/interop/minimal_tables.py (FoxPro with its .fpt, Visual FoxPro with its area after
# the 0x0D and dBASE IV with its .dbt, each as written, with repeated names and with a count
# one too high; a table without its end byte; damaged records with and without repeated
# names; a count and a tail to mend in a header as writers keep it) through --check,
# --repair and the form's run in a real terminal (tmux). Only the table with repeated names
# and damaged records is rebuilt (the form's run and --repair), and only --repair mends the
# count; every other file stays as it was, byte for byte.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init minimal_repair

mkdir -p "$tmp/original"
/usr/bin/python3 "$source_dir/tests/interop/minimal_tables.py" "$tmp/original"
unchanged="DB4 DB4C DB4R FP FPC FPR VFP VFPC VFPR SEMFIM FLAGS"

# same_files DIR NAME...: each table (and its memo file) as in the original.
same_files() {
  local dir=$1 name file
  shift
  for name in "$@"; do
    for file in "$tmp/original/firma1/$name".*; do
      cmp -s "$file" "$dir/firma1/${file##*/}" || fail "$dir: ${file##*/} was written"
    done
  done
}


# --check: every table named, the other formats apart, nothing written.
cp -a "$tmp/original" "$tmp/check"
run_unattended "$tmp/check" --check
(( status == 5 )) || fail "--check: status $status: $(cat "$tmp/out" "$tmp/err")"
says "firma1/DB4R.DBF: de outro formato (versão 0x8B), seria deixada como está; NOME: campos 1 C(8), 4 C(8)"
says "firma1/VFPC.DBF: de outro formato (versão 0x30), seria deixada como está"
says "firma1/FP.DBF: de outro formato (versão 0xF5), seria deixada como está; alerta: Error DBF/1002  Open error: .\\firma1\\FP.DBT (DOS Error 2)"
says "firma1/FLAGS.DBF: registros danificados: 2 com marca de exclusão inválida (registros 3, 5); 3 zerados (registros 7-9)"
says "firma1/FLAGSR.DBF: seria reconstruída; NOME: campos 1 C(8), 3 C(8)"
says "firma1/MENDA.DBF: cabeçalho danificado: contagem acima dos registros inteiros; último registro incompleto (registros no cabeçalho 5, registros inteiros 4, bytes a mais 5)"
says "Total: 1 diretório, 13 tabelas, 1 com nomes de campo repetidos (1 a reconstruir, 0 recusadas), 0 ignoradas, 1 com cabeçalho danificado, 2 com registros danificados, 9 de outro formato"
grep -qF SEMFIM "$tmp/out" && fail "--check names a table only missing its end byte"
same_files "$tmp/check" $unchanged FLAGSR MENDA

# --repair: the rebuild and the mend, and nothing else.
cp -a "$tmp/original" "$tmp/repair"
run_unattended "$tmp/repair" --repair --first 1 --last 1 --yes
(( status == 5 )) || fail "--repair: status $status: $(cat "$tmp/out" "$tmp/err")"
says "firma1/FLAGSR.DBF: reconstruída"
says "firma1/FLAGS.DBF: recusada, registros danificados"
says "firma1/MENDA.DBF: cabeçalho reparado (contagem de 5 para 4, 5 bytes cortados, byte de fim de arquivo gravado); o que foi cortado está em divergencias.csv e na cópia em ok"
says "firma1/DB4C.DBF: de outro formato (versão 0x8B), deixada como está"
says "Total: 1 diretório, 13 tabelas, 2 reconstruídas, 1 recusada, 0 ignoradas, 9 de outro formato"
same_files "$tmp/repair" $unchanged
mended=$tmp/repair/firma1/MENDA.DBF
records_end=$(( $(stat -c %s "$mended") - 1 ))
cmp -s -i 8 -n $(( records_end - 8 )) "$mended" "$tmp/original/firma1/MENDA.DBF" ||
  fail "the mend changed more than the count, the date, the tail and the end byte"
cmp -s -n 1 "$mended" "$tmp/original/firma1/MENDA.DBF" || fail "the mend changed the version byte"
[[ $(tail -c 1 "$mended" | od -An -tx1 | tr -d ' ') == 1a ]] || fail "no end byte after the mend"
log=$(iconv -f CP850 -t UTF-8 "$tmp/repair/converte.txt" | tr -d '\r')
[[ $log == *"Arquivo:MENDA.DBF
Cabeçalho reparado -> Registros=         5 Inteiros=         4 Bytes cortados=         5 Byte de fim de arquivo gravado
"* ]] || fail "the run log does not name what the mend changed: $log"

# The form's run: the engine's alerts for the FoxPro tables' memo files (Default to each),
# the refusals of the other formats with repeated names in lines of their own, the rebuild
# of the table with repeated names and damaged records, which the run log names.
cp -a "$tmp/original" "$tmp/form"
form_run_past_memo_alerts "$tmp/form" FP FPC FPR
log=$(iconv -f CP850 -t UTF-8 "$tmp/form/converte.txt" | tr -d '\r')
for lines in \
  " Arquivo DB4R.DBF: outro formato (versão 0x8B), conversão não executada" \
  " Arquivo VFPR.DBF: outro formato (versão 0x30), conversão não executada" \
  "Arquivo:FLAGSR.DBF
Registros danificados -> Marca de exclusão inválida=         2 Números=3, 5
Registros danificados -> Zerados=         3 Números=7-9

Campos da Strutura -> Antiga=         3 Nova=         2 Duplicados=         1" \
  "Arquivos convertidos          1"; do
  [[ $log == *"$lines"* ]] || fail "the run log lacks:
$lines
in:
$log"
done
for table in MENDA FLAGS SEMFIM FPR DB4C VFPC; do
  grep -qwF "$table.DBF" <<<"$log" && fail "the form's run has a line for $table.DBF"
done
same_files "$tmp/form" $unchanged MENDA
[[ $(ls "$tmp/form/firma1/ok") == FLAGSR.DBF ]] || fail "backed up: $(ls "$tmp/form/firma1/ok")"
echo "minimal_repair_test: ok"
