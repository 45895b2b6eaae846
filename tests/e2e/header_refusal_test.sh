#!/usr/bin/env bash
# The form's run in a real terminal (tmux) over tables with repeated names whose headers
# are damaged: a header length one byte too long (the records would be read one byte late,
# though the size fits a file without its end byte), a record length one byte longer than
# the fields (every field but the first would be read from the wrong place) and a count one
# above the records. Each is refused with its lines after its Arquivo: line, shown in the
# viewer, and left as it is, with no backup copy; tables without repeated names whose count
# or record length is wrong are not touched and have no line; the demo's other tables are
# rebuilt as ever. After the run, a line on stdout counts the refused tables and points to
# campofix --check.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init header_refusal

work=$tmp/work
"$build/tools/make_demo" "$work"
raise() {  # raise FILE OFFSET: the little-endian 16-bit number at OFFSET, one more
  /usr/bin/python3 -c "
import sys
with open(sys.argv[1], 'r+b') as f:
    f.seek(int(sys.argv[2]))
    n = int.from_bytes(f.read(2), 'little')
    f.seek(int(sys.argv[2]))
    f.write((n + 1).to_bytes(2, 'little'))
print(n)" "$@"
}
cp "$work/firma1/CLIENTES.DBF" "$work/firma1/REGISTRO.DBF"
header_length=$(raise "$work/firma1/CLIENTES.DBF" 8)
clientes_record=$(raise "$work/firma1/REGISTRO.DBF" 10)
records=$(raise "$work/firma1/vendas.dbf" 4)
cp "$work/firma1/FORNEC.DBF" "$work/firma1/FORNEC2.DBF"
raise "$work/firma1/FORNEC.DBF" 4 >/dev/null
raise "$work/firma1/FORNEC2.DBF" 10 >/dev/null
cp -a "$work" "$tmp/original"

rm -f "$tmp/status"
start_pane "$work" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"
keys 1 Enter 1 Enter S
wait_for "Visualiza"
screen | grep -qF "Cabeçalho danificado" || fail "the viewer does not show the refusal: $(screen)"
keys Escape
expect_status 0 "the run did not end with status 0"
# Once the terminal is the shell's again, one line says how many were refused and where to
# look: the check says what --repair would do with each.
wait_for "campofix: 3 tabelas recusadas por cabeçalho danificado; ver campofix --check"

log=$(iconv -f CP850 -t UTF-8 "$work/converte.txt" | tr -d '\r')
ten() { printf '%10d' "$1"; }
size=$(stat -c %s "$work/firma1/vendas.dbf")
record_length=$(/usr/bin/python3 -c "
import sys
with open(sys.argv[1], 'rb') as f:
    print(int.from_bytes(f.read(12)[10:12], 'little'))" "$work/firma1/vendas.dbf")
vendas_header=$(/usr/bin/python3 -c "
import sys
with open(sys.argv[1], 'rb') as f:
    print(int.from_bytes(f.read(12)[8:10], 'little'))" "$work/firma1/vendas.dbf")
expected=$(( vendas_header + (records + 1) * record_length + 1 ))
for lines in \
  "Arquivo:CLIENTES.DBF
Cabeçalho danificado -> Tamanho do cabeçalho=$(ten $((header_length + 1))) Esperado=$(ten "$header_length")
" \
  "Arquivo:REGISTRO.DBF
Cabeçalho danificado -> Tamanho do registro=$(ten $((clientes_record + 1))) Esperado=$(ten "$clientes_record")

" \
  "Arquivo:vendas.dbf
Cabeçalho danificado -> Registros=$(ten $((records + 1))) Tamanho=$(ten "$size") Esperado=$(ten "$expected")
"; do
  [[ $log == *"$lines"* ]] || fail "the run log lacks:
$lines
in:
$log"
done
grep -qF "FORNEC" <<<"$log" && fail "a table without repeated names has a line"
for t in CLIENTES.DBF REGISTRO.DBF vendas.dbf FORNEC.DBF FORNEC2.DBF; do
  cmp -s "$work/firma1/$t" "$tmp/original/firma1/$t" || fail "firma1/$t changed"
  [[ ! -e $work/firma1/ok/$t ]] || fail "firma1/$t was backed up"
done
cmp -s "$work/firma1/PRODUTOS.DBF" "$tmp/original/firma1/PRODUTOS.DBF" &&
  fail "firma1/PRODUTOS.DBF was not rebuilt"
echo "header_refusal_test: ok"
