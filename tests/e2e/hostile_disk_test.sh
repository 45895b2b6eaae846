#!/usr/bin/env bash
# The real binary in tmux over company directories set up the way a hostile or careless
# neighbour leaves them, first as root, then as an ordinary operator (setpriv):
#   firma5  a dangling link planted as the rebuilt table's temporary name
#   firma6  ok is a link to a directory elsewhere
#   firma7  CLIENTES held with a POSIX record lock, PRODUTOS merely held open by another
#           process (the demo's vendas is free)
#   firma8  a link planted as the backup copy's temporary name in ok, onto a victim file
#   firma9  only PRODUTOS's memo file held open by another process
#   firma1  (as root) tables of another owner, group and mode: the rebuild keeps them and
#           the backup keeps them and the modification time too
# As the operator: firma1's CLIENTES belongs to someone else (its group is the operator's),
# firma2 cannot be listed, firma4 cannot be searched; then firma1 may be searched and written
# but not read (0311), and neither the restore nor a repair by path works there.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
# Other owners, and the operator played through setpriv, need root (status 77: skipped).
if [[ $(id -u) != 0 ]]; then
  echo "hostile_disk_test: skipped, needs root"
  exit 77
fi
source "$(dirname "$0")/tmux_lib.sh"
e2e_init hostile_disk
holders=()
e2e_on_exit='for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done'

log_text() { iconv -f CP850 -t UTF-8 "$1/converte.txt" | tr -d '\r'; }
has_line() { grep -qxF -- "$2" <<<"$1" || fail "the run log lacks: $2"; }
same() { cmp -s "$1" "$2" || fail "$1 changed"; }

run_over() {  # working directory, first, last, command prefix; Default to every alert
  local dir=$1 first=$2 last=$3 prefix=$4
  rm -f "$tmp/status"
  start_pane "$dir" "$prefix '$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys "$first" Enter "$last" Enter S
  for _ in $(seq 400); do
    if screen | grep -qF "Visualiza"; then break; fi
    if screen | grep -qF "Default"; then keys D; sleep 0.2; fi
    sleep 0.05
  done
  wait_for "Visualiza"
  keys Escape
  expect_status 0 "the run did not end with status 0"
}

# --- as root -------------------------------------------------------------------------
work=$tmp/work
"$build/tools/make_demo" "$work"
for n in 5 6 7 8 9; do cp -a "$work/firma1" "$work/firma$n"; done
printf 'not yours' >"$tmp/victim"
mkdir "$tmp/elsewhere"
ln -s "$tmp/made" "$work/firma5/~campofix-rebuild.tmp"
ln -s "$tmp/elsewhere" "$work/firma6/ok"
mkdir "$work/firma8/ok"
ln -s "$tmp/victim" "$work/firma8/ok/~campofix-backup.tmp"
chown 1234:4321 "$work"/firma1/{CLIENTES.DBF,PRODUTOS.DBF,PRODUTOS.DBT}
chmod 0640 "$work"/firma1/{CLIENTES.DBF,PRODUTOS.DBF,PRODUTOS.DBT}
touch -d '2020-01-02 03:04:05.123456789' "$work"/firma1/{CLIENTES.DBF,PRODUTOS.DBF,PRODUTOS.DBT}
cp -a "$work" "$tmp/original"

/usr/bin/python3 -c '
import fcntl, sys, time
table = open(sys.argv[1], "r+b")
fcntl.lockf(table, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 200)
open(sys.argv[2], "w").close()
time.sleep(600)
' "$work/firma7/CLIENTES.DBF" "$tmp/locked" </dev/null >/dev/null 2>&1 &
holders+=($!)
sleep 600 3<"$work/firma7/PRODUTOS.DBF" &
holders+=($!)
sleep 600 3<"$work/firma9/PRODUTOS.DBT" &
holders+=($!)
for _ in $(seq 100); do [[ -e "$tmp/locked" ]] && break; sleep 0.1; done
[[ -e "$tmp/locked" ]] || fail "the record lock was not taken"

run_over "$work" 1 9 ""
log=$(log_text "$work")

[[ $(cat "$tmp/victim") == "not yours" ]] || fail "the victim file was written"
[[ ! -e "$tmp/made" ]] || fail "a file was made through the dangling link"
[[ -z $(ls -A "$tmp/elsewhere") ]] || fail "files were written through the linked ok"
for n in 5 6 8; do
  for t in CLIENTES.DBF PRODUTOS.DBF PRODUTOS.DBT vendas.dbf; do
    same "$work/firma$n/$t" "$tmp/original/firma$n/$t"
  done
done
for t in CLIENTES PRODUTOS vendas; do
  t_file=$t.DBF
  [[ $t == vendas ]] && t_file=vendas.dbf
  has_line "$log" " Arquivo $t_file: .\\firma5\\~campofix-rebuild.tmp não é um arquivo comum, conversão não executada"
  has_line "$log" " Arquivo $t_file: .\\firma6\\ok não é um diretorio, conversão não executada"
  has_line "$log" " Arquivo $t_file: .\\firma8\\ok\\~campofix-backup.tmp não é um arquivo comum, conversão não executada"
done
[[ -L "$work/firma5/~campofix-rebuild.tmp" && -L "$work/firma6/ok" ]] || fail "a planted link was removed"

same "$work/firma7/CLIENTES.DBF" "$tmp/original/firma7/CLIENTES.DBF"
same "$work/firma7/PRODUTOS.DBF" "$tmp/original/firma7/PRODUTOS.DBF"
cmp -s "$work/firma7/vendas.dbf" "$tmp/original/firma7/vendas.dbf" && fail "firma7's free vendas was not converted"
same "$work/firma9/PRODUTOS.DBF" "$tmp/original/firma9/PRODUTOS.DBF"
same "$work/firma9/PRODUTOS.DBT" "$tmp/original/firma9/PRODUTOS.DBT"
[[ -e "$work/firma9/ok/PRODUTOS.DBF" ]] && fail "firma9's PRODUTOS, its memo file in use, was backed up"
cmp -s "$work/firma9/CLIENTES.DBF" "$tmp/original/firma9/CLIENTES.DBF" && fail "firma9's free CLIENTES was not converted"

for t in CLIENTES.DBF PRODUTOS.DBF PRODUTOS.DBT; do
  [[ $(stat -c '%u:%g %a' "$work/firma1/$t") == "1234:4321 640" ]] ||
    fail "the rebuilt $t is $(stat -c '%u:%g %a' "$work/firma1/$t")"
  [[ $(stat -c '%u:%g %a %y' "$work/firma1/ok/$t") == "$(stat -c '%u:%g %a %y' "$tmp/original/firma1/$t")" ]] ||
    fail "the backup of $t is $(stat -c '%u:%g %a %y' "$work/firma1/ok/$t")"
done
grep -qF "dono, grupo" <<<"$log" && fail "root could not keep an owner"

# --- as an ordinary operator ---------------------------------------------------------
chmod 0755 "$tmp"
operator="setpriv --reuid 1234 --regid 1234 --clear-groups"
program_for_user "$operator"
work=$tmp/operator
"$build/tools/make_demo" "$work"
chown -R 1234:1234 "$work"
chown 5678:1234 "$work/firma1/CLIENTES.DBF"
chmod 0664 "$work/firma1/CLIENTES.DBF"
chmod 0300 "$work/firma2"
chmod 0600 "$work/firma4"
run_over "$work" 1 4 "$operator"
chmod 0755 "$work/firma2" "$work/firma4"
log=$(log_text "$work")
[[ $(stat -c '%u:%g %a' "$work/firma1/CLIENTES.DBF") == "1234:1234 664" ]] ||
  fail "the operator's rebuilt CLIENTES.DBF is $(stat -c '%u:%g %a' "$work/firma1/CLIENTES.DBF")"
has_line "$log" " Arquivo CLIENTES.DBF: dono, grupo ou permissões não mantidos"
grep -qF "Arquivo PRODUTOS.DBF: dono" <<<"$log" && fail "the operator's own table got an owner line"
has_line "$log" " Diretorio .\\firma2\\ sem permissão de acesso, conversão não executada"
has_line "$log" " Diretorio .\\firma4\\ sem permissão de acesso, conversão não executada"

# A company the operator may search and write but not read (0311) cannot be locked: the
# restore, and a repair of a table named there, pass it over and touch nothing.
snapshot() { (cd "$work/firma1" && find . -printf '%p %s %T@ %m\n' | sort); }
firma1_before=$(snapshot)
chmod 0311 "$work/firma1"
for words in "--restore --first 1 --last 1" "--repair --yes firma1/CLIENTES.DBF"; do
  status=0
  # shellcheck disable=SC2086
  (cd "$work" && $operator "$bin" $words </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
  (( status & 8 )) || fail "$words in a company it cannot lock ended with $status"
  grep -qxF "firma1: ignorado, sem permissão de acesso" "$tmp/out" ||
    fail "$words in a company it cannot lock said: $(cat "$tmp/out")"
done
chmod 0755 "$work/firma1"
[[ $(snapshot) == "$firma1_before" ]] || fail "a run in a company it cannot lock changed it"
echo "hostile_disk_test: ok"
