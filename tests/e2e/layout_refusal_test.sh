#!/usr/bin/env bash
# Company directories laid out so that a conversion cannot go through, each seen by --check
# as the refusal the form's run then makes, with the same reason, before anything is
# written, and made again the same way by a second run (no alert, nothing left behind):
#   firma1  ok is a FIFO                    firma2  ok is a plain file
#   firma3  ok/CLIENTES.DBF is a directory  firma4  PRODUTOS.DBT and produtos.dbt both there
#   firma5  a dangling link named ~CAMPOFIX-REBUILD.TMP (another letter case than ours)
#   firma6  CLIENTES.DBF and clientes.dbf both there
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init layout_refusal

work=$tmp/work
"$build/tools/make_demo" "$work"
rm -rf "$work/firma2" "$work/firma4"
for n in 2 3 4 5 6; do cp -a "$work/firma1" "$work/firma$n"; done
mkfifo "$work/firma1/ok"
printf 'not a directory' >"$work/firma2/ok"
mkdir -p "$work/firma3/ok/CLIENTES.DBF"
cp "$work/firma4/PRODUTOS.DBT" "$work/firma4/produtos.dbt"
ln -s "$tmp/made" "$work/firma5/~CAMPOFIX-REBUILD.TMP"
cp "$work/firma6/CLIENTES.DBF" "$work/firma6/clientes.dbf"
cp -a "$work" "$tmp/original"

tables="CLIENTES.DBF PRODUTOS.DBF vendas.dbf"
refused_lines() {  # the run-log lines of the refusals, as the check foretells them
  local t
  for t in $tables; do
    echo " Arquivo $t: .\\firma1\\ok não é um diretorio, conversão não executada"
    echo " Arquivo $t: .\\firma2\\ok não é um diretorio, conversão não executada"
    echo " Arquivo $t: .\\firma5\\~CAMPOFIX-REBUILD.TMP não é um arquivo comum, conversão não executada"
  done
  echo " Arquivo CLIENTES.DBF: .\\firma3\\ok\\CLIENTES.DBF não é um arquivo comum, conversão não executada"
  echo " Arquivo PRODUTOS.DBF: .\\firma4\\PRODUTOS.DBT existe em maiúsculas e em minúsculas, conversão não executada"
  echo " Arquivo CLIENTES.DBF: .\\firma6\\CLIENTES.DBF existe em maiúsculas e em minúsculas, conversão não executada"
  echo " Arquivo clientes.dbf: .\\firma6\\clientes.dbf existe em maiúsculas e em minúsculas, conversão não executada"
}

# --- the check, with no terminal
status=0
(cd "$work" && TERM=dumb setsid -w "$bin" --check </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
[[ $status == 1 ]] || fail "--check ended with $status: $(cat "$tmp/err")"
check=$(cat "$tmp/out")
has() { grep -qF -- "$2" <<<"$1" || fail "missing: $2
in:
$1"; }
for t in $tables; do
  has "$check" "firma1/$t: seria recusada, nome do diretório de cópias ocupado por algo que não é diretório: firma1/ok;"
  has "$check" "firma2/$t: seria recusada, nome do diretório de cópias ocupado por algo que não é diretório: firma2/ok;"
  has "$check" "firma5/$t: seria recusada, nome de trabalho ocupado por algo que não é arquivo comum: firma5/~CAMPOFIX-REBUILD.TMP;"
done
has "$check" "firma3/CLIENTES.DBF: seria recusada, nome da cópia ocupado por um diretório: firma3/ok/CLIENTES.DBF;"
has "$check" "firma3/PRODUTOS.DBF: seria reconstruída"
has "$check" "firma4/PRODUTOS.DBF: seria recusada, arquivo de memo em maiúsculas e em minúsculas: firma4/PRODUTOS.DBT, firma4/produtos.dbt;"
has "$check" "firma4/CLIENTES.DBF: seria reconstruída"
has "$check" "firma6/CLIENTES.DBF: seria recusada, tabela em maiúsculas e em minúsculas: firma6/CLIENTES.DBF, firma6/clientes.dbf;"
has "$check" "firma6/clientes.dbf: seria recusada, tabela em maiúsculas e em minúsculas: firma6/clientes.dbf, firma6/CLIENTES.DBF;"
has "$check" "(6 a reconstruir, 13 recusadas)"

# --- the form's run in tmux, twice: no alert ever, the same refusals each time
run_once() {
  rm -f "$tmp/status"
  start_pane "$work" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys 1 Enter 6 Enter S
  for _ in $(seq 400); do
    screen | grep -qF "Visualiza" && break
    screen | grep -qF "Default" && fail "an alert was shown"
    sleep 0.05
  done
  wait_for "Visualiza"
  keys Escape
  expect_status 0 "the run did not end with status 0"
}
for pass in first second; do
  run_once
  log=$(iconv -f CP850 -t UTF-8 "$work/converte.txt" | tr -d '\r')
  while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$log" || fail "the $pass run's log lacks: $line"
  done < <(refused_lines)
  grep -qF "erro na copia" <<<"$log" && fail "the $pass run failed a copy"
  grep -qF "Foi criado" <<<"$log" && [[ $pass == second ]] && fail "the second run made a directory"
  for n in 1 2 5; do
    for t in CLIENTES.DBF PRODUTOS.DBF PRODUTOS.DBT vendas.dbf; do
      cmp -s "$work/firma$n/$t" "$tmp/original/firma$n/$t" || fail "firma$n/$t changed"
    done
  done
  cmp -s "$work/firma3/CLIENTES.DBF" "$tmp/original/firma3/CLIENTES.DBF" || fail "firma3/CLIENTES.DBF changed"
  cmp -s "$work/firma4/PRODUTOS.DBF" "$tmp/original/firma4/PRODUTOS.DBF" || fail "firma4/PRODUTOS.DBF changed"
  for t in CLIENTES.DBF clientes.dbf; do
    cmp -s "$work/firma6/$t" "$tmp/original/firma6/$t" || fail "firma6/$t changed"
  done
  [[ -p "$work/firma1/ok" && -f "$work/firma2/ok" && -d "$work/firma3/ok/CLIENTES.DBF" ]] ||
    fail "a planted entry was changed"
  [[ -L "$work/firma5/~CAMPOFIX-REBUILD.TMP" && ! -e "$tmp/made" ]] || fail "the planted link was used"
  [[ ! -e "$work/firma4/ok/PRODUTOS.DBF" ]] || fail "firma4's PRODUTOS was backed up"
  [[ -z $(find "$work" -iname '~campofix-*' ! -name '~CAMPOFIX-REBUILD.TMP') ]] ||
    fail "a temporary file was left"
done
cmp -s "$work/firma3/PRODUTOS.DBF" "$tmp/original/firma3/PRODUTOS.DBF" && fail "firma3's PRODUTOS was not converted"
cmp -s "$work/firma4/CLIENTES.DBF" "$tmp/original/firma4/CLIENTES.DBF" && fail "firma4's CLIENTES was not converted"
echo "layout_refusal_test: ok"
