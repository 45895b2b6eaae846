#!/usr/bin/env bash
# The options of the real binary with no terminal at all (no controlling terminal, stdin
# from /dev/null, output to files): --help, --version, usage errors, and --check over a
# table of cases built from the demo data. After every run the whole tree, contents and
# timestamps, is what it was before: the check writes nothing. Last, --check in a real
# terminal (tmux) prints its lines there without starting the full-screen form.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
version=${CAMPOFIX_VERSION:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init check

"$build/tools/make_demo" "$tmp/demo"

# Every entry's type, size, mode, link target, modification and change time, then every
# file's contents' hash: any write, create, remove, rename or chmod shows.
tree_state() {
  (cd "$1" && find . -printf '%p %y %s %m %l %T@ %C@\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# run DIR WORD...: campofix in DIR with no terminal; sets $status, $out and $err.
run() {
  local dir=$1
  shift
  local before
  before=$(tree_state "$dir")
  status=0
  (cd "$dir" && TERM=dumb setsid -w "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
  [[ $(tree_state "$dir") == "$before" ]] || fail "campofix $* changed the tree under $dir"
}

expect() {  # expect STATUS OUT ERR
  [[ $status == "$1" ]] || fail "status $status, not $1 (out: $out; err: $err)"
  [[ $out == "$2" ]] || fail "stdout was:
$out
instead of:
$2"
  [[ $err == "$3" ]] || fail "stderr was: $err, not: $3"
}

try="Experimente 'campofix --help' para mais informações."

# --- the options, with no terminal
run "$tmp/demo" --version
expect 0 "campofix $version" ""
run "$tmp/demo" --help
[[ $status == 0 && $err == "" ]] || fail "--help: status $status, stderr $err"
for want in "Uso: campofix" "--check" "--first N" "--last M" "converte.txt" "firma<N>/ok/" \
  "error.log" "Estado de saída (" "   8  --check, --repair, --restore:" "  32  --repair, --restore:" \
  "--repair --first N --last M --yes" "--restore --first N --last M [--dry-run] [--force]" "campofix(1)"; do
  grep -qF -- "$want" <<<"$out" || fail "--help does not say: $want"
done
run "$tmp/demo" --frobnicate
expect 2 "" "campofix: opção desconhecida: '--frobnicate'
$try"
run "$tmp/demo" -h=foo
expect 2 "" "campofix: a opção não aceita valor: '-h=foo'
$try"
# A word that is not UTF-8, and one with an escape sequence and a line feed: their bytes
# are shown, none reaches the terminal.
run "$tmp/demo" "$(printf -- '--op\xe7\xe3o')"
expect 2 "" "campofix: opção desconhecida: '--op\\xE7\\xE3o'
$try"
run "$tmp/demo" "$(printf -- '--a\e[2J\nTotal: 0')"
expect 2 "" "campofix: opção desconhecida: '--a\\x1B[2J\\x0ATotal: 0'
$try"
run "$tmp/demo" --opção
expect 2 "" "campofix: opção desconhecida: '--opção'
$try"
run "$tmp/demo" firma1
expect 2 "" "campofix: argumento inesperado: 'firma1'
$try"
run "$tmp/demo" --check --first 5 --last 2
expect 2 "" "campofix: --last menor que --first: '2' < '5'
$try"

# --- the check over the demo, exactly
demo_report="firma1: 4 tabelas
firma1/CLIENTES.DBF: seria reconstruída; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)
firma1/CLIENTES.DBF: totais de controle: registros 300, apagados 15; CODIGO 45150; VALOR 364282.80
firma1/PRODUTOS.DBF: seria reconstruída; OBS: campos 3 M(10), 5 M(10)
firma1/PRODUTOS.DBF: totais de controle: registros 40, apagados 0; CODIGO 820; OBS 18 memos, 22 memos; PRECO 48498.87
firma1/vendas.dbf: seria reconstruída; TOTALGERAL: campos 3 N(10,2), 4 N(10,2)
firma1/vendas.dbf: totais de controle: registros 60, apagados 0; CLIENTE 9724; TOTALGERAL 51898.77, 74164.58
firma2: 1 tabela
firma2/PEDIDOS.DBF: seria recusada, cópia já existe: firma2/ok/PEDIDOS.DBF; DATA: campos 3 D(8), 4 D(8)
firma4: 3 tabelas
firma4/CONTAS.DBF: seria reconstruída; SALDO: campos 2 N(12,2), 4 N(12,2); VENCIMENTO: campos 3 D(8), 5 D(8)
firma4/CONTAS.DBF: totais de controle: registros 45, apagados 4; CONTA 46035; SALDO 45240.51, 49985.04
firma4/ESTOQUE.DBF: seria reconstruída; QUANTIDADE: campos 2 N(8), 3 N(8), 5 N(8); LOCAL: campos 4 C(10), 6 C(12)
firma4/ESTOQUE.DBF: totais de controle: registros 80, apagados 0; QUANTIDADE 10946, 19252, 22268
firma4/HISTORIC.DBF: seria reconstruída; OBS: campos 2 C(20), 4 C(20), 5 C(20), 7 C(20); ATIVO: campos 3 L(1), 6 L(1)
firma4/HISTORIC.DBF: totais de controle: registros 50, apagados 0; CODIGO 1275
Total: 3 diretórios, 8 tabelas, 7 com nomes de campo repetidos (6 a reconstruir, 1 recusada), 0 ignoradas"
run "$tmp/demo" --check
expect 1 "$demo_report" ""

# --- a table of cases, each a working directory of its own
plural() { [[ $1 == 1 ]] || echo s; }
total() {  # total DIRECTORIES TABLES DUPLICATED REBUILD REFUSED PASSED
  echo "Total: $1 diretório$(plural "$1"), $2 tabela$(plural "$2"), $3 com nomes de campo" \
    "repetidos ($4 a reconstruir, $5 recusada$(plural "$5")), $6 ignorada$(plural "$6")"
}

mkdir -p "$tmp/clean/firma3"
cp "$tmp/demo/firma1/FORNEC.DBF" "$tmp/clean/firma3/"
run "$tmp/clean" --check
expect 0 "firma3: 1 tabela
$(total 1 1 0 0 0 0)" ""

# Raises a table's header count by one and prints the count it had.
count_one_more() {
  /usr/bin/python3 -c "
import sys
with open(sys.argv[1], 'r+b') as f:
    f.seek(4)
    count = int.from_bytes(f.read(4), 'little')
    f.seek(4)
    f.write((count + 1).to_bytes(4, 'little'))
print(count)" "$1"
}

# A header counting one record more than the table holds, in a table without repeated
# names: --check names it with its figures and the control totals --repair's rebuild must
# keep; --repair mends it, keeping the damaged file in ok/ and reporting the same totals, and
# a check afterwards finds nothing.
mkdir -p "$tmp/header/firma3"
cp "$tmp/demo/firma1/FORNEC.DBF" "$tmp/header/firma3/"
records=$(count_one_more "$tmp/header/firma3/FORNEC.DBF")
cp "$tmp/header/firma3/FORNEC.DBF" "$tmp/damaged_header.dbf"
run "$tmp/header" --check
expect 1 "firma3: 1 tabela
firma3/FORNEC.DBF: com --repair: o cabeçalho seria reparado (contagem de $((records + 1)) para $records)
firma3/FORNEC.DBF: cabeçalho danificado: contagem acima dos registros inteiros (registros no cabeçalho $((records + 1)), registros inteiros $records, bytes a mais 0)
firma3/FORNEC.DBF: totais de controle: registros $records, apagados 0; CODIGO 325
$(total 1 1 0 0 0 0), 1 com cabeçalho danificado" ""
status=0
(cd "$tmp/header" && setsid -w "$bin" --repair --first 3 --last 3 --yes </dev/null >"$tmp/out" 2>"$tmp/err") ||
  status=$?
[[ $status == 1 ]] || fail "--repair of a damaged header: status $status ($(cat "$tmp/out" "$tmp/err"))"
grep -qxF "firma3/FORNEC.DBF: cabeçalho reparado (contagem de $((records + 1)) para $records)" \
  "$tmp/out" || fail "--repair did not say it mended the header: $(cat "$tmp/out")"
grep -qxF "firma3/FORNEC.DBF: totais de controle: registros $records, apagados 0; CODIGO 325" \
  "$tmp/out" || fail "--repair kept other totals than the check said: $(cat "$tmp/out")"
cmp -s "$tmp/header/firma3/ok/FORNEC.DBF" "$tmp/damaged_header.dbf" ||
  fail "the backup copy is not the damaged table"
run "$tmp/header" --check
expect 0 "firma3: 1 tabela
$(total 1 1 0 0 0 0)" ""

# The same in a table with repeated names: the form's run would refuse it, --repair mends
# the count and rebuilds it once, and the check's line says both; the totals are --repair's.
mkdir -p "$tmp/both/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/both/firma1/"
records=$(count_one_more "$tmp/both/firma1/CLIENTES.DBF")
size=$(stat -c %s "$tmp/both/firma1/CLIENTES.DBF")
run "$tmp/both" --check
expect 1 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria recusada, cabeçalho danificado: registros $((records + 1)), tamanho $size, esperado $((257 + (records + 1) * 174 + 1)); com --repair: o cabeçalho seria reparado e a tabela seria reconstruída; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)
firma1/CLIENTES.DBF: cabeçalho danificado: contagem acima dos registros inteiros (registros no cabeçalho $((records + 1)), registros inteiros $records, bytes a mais 0)
firma1/CLIENTES.DBF: totais de controle: registros 300, apagados 15; CODIGO 45150; VALOR 364282.80
$(total 1 1 1 0 1 0), 1 com cabeçalho danificado" ""
status=0
(cd "$tmp/both" && setsid -w "$bin" --repair --first 1 --last 1 --yes </dev/null >"$tmp/out" 2>"$tmp/err") ||
  status=$?
[[ $status == 1 ]] || fail "--repair of repeated names and a count: status $status ($(cat "$tmp/out" "$tmp/err"))"
grep -qxF "firma1/CLIENTES.DBF: totais de controle: registros 300, apagados 15; CODIGO 45150; VALOR 364282.80" \
  "$tmp/out" || fail "--repair kept other totals than the check said: $(cat "$tmp/out")"
run "$tmp/both" --check
expect 0 "firma1: 1 tabela
$(total 1 1 0 0 0 0)" ""

# A clean table merely held open by another process is only read: it is checked as ever.
/usr/bin/python3 -c "import sys, time; f = open(sys.argv[1], 'rb'); open(sys.argv[2], 'w').close(); time.sleep(60)" \
  "$tmp/clean/firma3/FORNEC.DBF" "$tmp/held" </dev/null >/dev/null 2>&1 &
holder=$!
e2e_on_exit="kill $holder 2>/dev/null || true"
for _ in $(seq 200); do [[ -e $tmp/held ]] && break; sleep 0.05; done
run "$tmp/clean" --check
expect 0 "firma3: 1 tabela
$(total 1 1 0 0 0 0)" ""
kill "$holder"
wait "$holder" 2>/dev/null || true
rm -f "$tmp/held"

mkdir -p "$tmp/indexes/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/indexes/firma1/"
printf 'index' >"$tmp/indexes/firma1/CLIENTES.NTX"
printf 'index' >"$tmp/indexes/firma1/clientes.cdx"
run "$tmp/indexes" --check
expect 1 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria reconstruída; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)
firma1/CLIENTES.DBF: outros arquivos do mesmo nome, que o reparo não refaz (índices: refazer na aplicação): CLIENTES.NTX, clientes.cdx
firma1/CLIENTES.DBF: totais de controle: registros 300, apagados 15; CODIGO 45150; VALOR 364282.80
$(total 1 1 1 1 0 0)" ""

# A line feed in a table's name cannot forge a line of the report.
mkdir -p "$tmp/newline/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/newline/firma1/$(printf 'X\nTotal: 0 tabelas.DBF')"
run "$tmp/newline" --check
expect 8 "firma1: 1 tabela
firma1/X◙Total: 0 tabelas.DBF: seria ignorada, alerta: Error DBF/1010  Illegal characters in alias: X◙TOTAL: 0 TABELAS
$(total 1 1 0 0 0 1)" ""

mkdir -p "$tmp/locked/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/locked/firma1/"
# flock -o: the lock is held by flock itself, so killing it frees the table.
flock -o "$tmp/locked/firma1/CLIENTES.DBF" sleep 60 </dev/null >/dev/null 2>&1 &
holder=$!
e2e_on_exit="kill $holder 2>/dev/null || true"
for _ in $(seq 100); do
  flock -n "$tmp/locked/firma1/CLIENTES.DBF" true || break
  sleep 0.05
done
run "$tmp/locked" --check
expect 8 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa
$(total 1 1 0 0 0 1)" ""
kill "$holder"

# A record lock on one byte, and a table merely held open, by another process: in use too.
# What the check could not look at has its own status, never 0.
holders=(
  "import fcntl, sys, time; f = open(sys.argv[1], 'r+b'); fcntl.lockf(f, fcntl.LOCK_EX, 1, 0)"
  "import sys, time; f = open(sys.argv[1], 'rb')"
)
for holding in "${holders[@]}"; do
  /usr/bin/python3 -c "$holding; open(sys.argv[2], 'w').close(); time.sleep(60)" \
    "$tmp/locked/firma1/CLIENTES.DBF" "$tmp/held" </dev/null >/dev/null 2>&1 &
  holder=$!
  e2e_on_exit="kill $holder 2>/dev/null || true"
  for _ in $(seq 200); do [[ -e $tmp/held ]] && break; sleep 0.05; done
  run "$tmp/locked" --check
  expect 8 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa
$(total 1 1 0 0 0 1)" ""
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  rm -f "$tmp/held"
done

# A record length the fields do not give is named with its figures, and --repair leaves the
# table as it is; a field type no table has is the engine's alert.
mkdir -p "$tmp/corrupt/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/corrupt/firma1/"
printf '\377' | dd of="$tmp/corrupt/firma1/CLIENTES.DBF" bs=1 seek=10 conv=notrunc status=none
run "$tmp/corrupt" --check
expect 5 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria recusada, cabeçalho danificado: tamanho do registro 255, esperado 174; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)
firma1/CLIENTES.DBF: cabeçalho danificado: tamanho do registro 255, esperado 174 (registros no cabeçalho 300)
$(total 1 1 1 0 1 0), 1 com cabeçalho danificado" ""
cp "$tmp/corrupt/firma1/CLIENTES.DBF" "$tmp/corrupt.dbf"
status=0
(cd "$tmp/corrupt" && setsid -w "$bin" --repair --first 1 --last 1 --yes </dev/null >"$tmp/out" 2>"$tmp/err") ||
  status=$?
[[ $status == 4 ]] || fail "--repair of a wrong record length: status $status ($(cat "$tmp/out" "$tmp/err"))"
grep -qxF "firma1/CLIENTES.DBF: recusada, cabeçalho danificado" "$tmp/out" ||
  fail "--repair did not say it left the header: $(cat "$tmp/out")"
iconv -f CP850 -t UTF-8 "$tmp/corrupt/converte.txt" | grep -qF \
  "Cabeçalho danificado -> Tamanho do registro=       255 Esperado=       174" ||
  fail "the run log does not name the record length: $(iconv -f CP850 -t UTF-8 "$tmp/corrupt/converte.txt")"
cmp -s "$tmp/corrupt/firma1/CLIENTES.DBF" "$tmp/corrupt.dbf" || fail "--repair changed the table"
[[ ! -e $tmp/corrupt/firma1/ok/CLIENTES.DBF ]] || fail "--repair backed up a table it left"
rm -rf "$tmp/corrupt"
mkdir -p "$tmp/corrupt/firma1"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/corrupt/firma1/"
printf 'X' | dd of="$tmp/corrupt/firma1/CLIENTES.DBF" bs=1 seek=43 conv=notrunc status=none
run "$tmp/corrupt" --check
expect 8 "firma1: 1 tabela
firma1/CLIENTES.DBF: seria ignorada, alerta: Error DBF/1012  Corruption detected: .\\firma1\\CLIENTES.DBF
$(total 1 1 0 0 0 1)" ""

mkdir -p "$tmp/nothing/other"
cp "$tmp/demo/firma1/CLIENTES.DBF" "$tmp/nothing/"
# Started where no company directory is (a monitoring job in the wrong folder): said, and
# never the status of "all clean"; nor is a range none of whose companies is there.
run "$tmp/nothing" --check
expect 8 "Nenhum diretório de empresa firma<N> aqui.
$(total 0 0 0 0 0 0)" ""
run "$tmp/demo" --check --first 5 --last 7
expect 8 "firma5: não existe
firma6: não existe
firma7: não existe
Nenhum diretório de empresa firma5 a firma7 aqui.
$(total 0 0 0 0 0 0)" ""

run "$tmp/demo" --check --first 2 --last 5
expect 1 "firma2: 1 tabela
firma2/PEDIDOS.DBF: seria recusada, cópia já existe: firma2/ok/PEDIDOS.DBF; DATA: campos 3 D(8), 4 D(8)
firma3: não existe
firma4: 3 tabelas
firma4/CONTAS.DBF: seria reconstruída; SALDO: campos 2 N(12,2), 4 N(12,2); VENCIMENTO: campos 3 D(8), 5 D(8)
firma4/CONTAS.DBF: totais de controle: registros 45, apagados 4; CONTA 46035; SALDO 45240.51, 49985.04
firma4/ESTOQUE.DBF: seria reconstruída; QUANTIDADE: campos 2 N(8), 3 N(8), 5 N(8); LOCAL: campos 4 C(10), 6 C(12)
firma4/ESTOQUE.DBF: totais de controle: registros 80, apagados 0; QUANTIDADE 10946, 19252, 22268
firma4/HISTORIC.DBF: seria reconstruída; OBS: campos 2 C(20), 4 C(20), 5 C(20), 7 C(20); ATIVO: campos 3 L(1), 6 L(1)
firma4/HISTORIC.DBF: totais de controle: registros 50, apagados 0; CODIGO 1275
firma5: não existe
$(total 2 4 4 3 1 0)" ""

# --- in a real terminal: the lines, the status, and no full-screen form
start_pane "$tmp/demo" "'$bin' --check; echo status=\$?; sleep 60"
wait_for "status=1"
shown=$(screen)
grep -qF "firma2/PEDIDOS.DBF: seria recusada" <<<"$shown" || fail "the check's lines are not shown"
grep -qF "Total: 3 diretórios" <<<"$shown" || fail "the counts are not shown"
! grep -qF "Empresa Inicial" <<<"$shown" || fail "the form was started"
echo "check_test: ok"
