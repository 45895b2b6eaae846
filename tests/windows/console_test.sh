#!/usr/bin/env bash
# campofix.exe under wine in a real terminal (tmux, 80x25), as an operator sees it: the
# form, Ctrl+C at a key read, a repair of the sample directories and the viewer with its
# keys, the console given back after Esc, two tables held by another program (one opened
# denying writes, one with a record locked by LockFileEx) passed over and left as they were,
# and --check, its paths as a Windows operator types them. Started from a Unix shell, wine
# gives the program a console of its own, as a double-click does: after its last line it
# waits for a key; started from cmd, which shares its console, it does not.
set -euo pipefail
# The words of the command line reach wine as UTF-8.
export LC_ALL=C.UTF-8

source "${CAMPOFIX_SOURCE_DIR:?}/tests/e2e/tmux_lib.sh"
e2e_init windows
exe=${CAMPOFIX_EXE:?}
holder=${CAMPOFIX_HOLDER:?}
make_demo=${CAMPOFIX_MAKE_DEMO:?}
holders=()
e2e_on_exit='for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done'

# Starts campofix.exe in a fresh pane inside directory $1; the pane's shell records the
# exit status.
start() {
  local dir=$1
  cat >"$tmp/runner.sh" <<RUNNER
cd '$dir'
wine '$exe'
echo \$? >'$tmp/status'
exec sleep 600
RUNNER
  rm -f "$tmp/status"
  start_pane "$dir" "bash '$tmp/runner.sh'"
  wait_for "Confirma:"
}

demo() {
  rm -rf "$1"
  wine "$make_demo" "$1" >/dev/null
}

# The program's last line on a console of its own is followed by the wait for a key; the
# status comes only after one.
leave_window() {
  wait_for "Pressione qualquer tecla para fechar esta janela."
  sleep 0.3
  [[ ! -s "$tmp/status" ]] || fail "$1: the window would have closed without a key"
  keys x
}

# Holds a file as the business application would, until the test ends.
hold() {
  wine "$holder" "$@" >"$tmp/held" 2>&1 &
  holders+=($!)
  for _ in $(seq 100); do grep -q held "$tmp/held" && return 0; sleep 0.1; done
  fail "the holder never held $2: $(cat "$tmp/held")"
}

# 1. The form as on Linux; a second run over its directory refused; Ctrl+C at its key read
# cancels, status 0, nothing written.
mkdir -p "$tmp/empty"
start "$tmp/empty"
form=$(screen)
row() { sed -n "$(($1 + 1))p" <<<"$form"; }
[[ "$(row 8)" == "        ╔═Fix de campos duplicados no DBF═══════════════════╗" ]] ||
  fail "row 8 is '$(row 8)'"
[[ "$(row 10)" == "        ║ Empresa Inicial:   1                              ║" ]] ||
  fail "row 10 is '$(row 10)'"
[[ "$(row 12)" == "        ║ Confirma: N                                       ║" ]] ||
  fail "row 12 is '$(row 12)'"
coloured=$(screen -e | sed -n 11p)
grep -qF $'\e[30m\e[47m  1' <<<"$coloured" || fail "field 1 is not black on white: $coloured"
# A second run over the same working directory is refused before it touches anything.
status=0
(cd "$tmp/empty" && wine "$exe" </dev/null >"$tmp/second.out" 2>"$tmp/second.err") || status=$?
[[ $status == 2 ]] || fail "a second run: status $status"
grep -qF "outra execu" "$tmp/second.err" || fail "a second run said: $(cat "$tmp/second.err")"
keys 0 0 7
wait_for "Empresa Inicial:   7"
keys C-c
expect_status 0 "Ctrl+C at the form"
[[ -z "$(ls -A "$tmp/empty")" ]] || fail "Ctrl+C left files behind: $(ls -A "$tmp/empty")"

# Without a console: the lines of the Linux program on stderr (and the commands that need
# none), status 2, nothing written.
mkdir -p "$tmp/bare"
status=0
(cd "$tmp/bare" && wine "$exe" </dev/null >"$tmp/bare.out" 2>"$tmp/bare.err") || status=$?
[[ $status == 2 ]] || fail "without a console: status $status"
grep -qxF "campofix: a entrada e a saída padrão devem ser um terminal" "$tmp/bare.err" ||
  fail "without a console it said: $(cat "$tmp/bare.err")"
grep -qF "'campofix --repair --first N --last M --yes'" "$tmp/bare.err" ||
  fail "without a console it did not name the commands that need none: $(cat "$tmp/bare.err")"
[[ -z "$(ls -A "$tmp/bare")" ]] || fail "without a console it wrote: $(ls -A "$tmp/bare")"

# 2. A repair of the sample directories, then the viewer and its keys.
demo "$tmp/demo"
start "$tmp/demo"
keys Enter 4 Enter S Enter
wait_for "Visualiza"
wait_for "Convertendo diretorio .\\firma1\\"
# The scroll marks come once the page is painted whole and the viewer waits for a key.
wait_for "▼"
first=$(screen | sed -n 4p)
keys PgDn
for _ in $(seq 200); do [[ $(screen | sed -n 4p) != "$first" ]] && break; sleep 0.05; done
[[ $(screen | sed -n 4p) != "$first" ]] || fail "PgDn did not turn the page"
# Wine's console reads Home and End only as xterm sends them, not as tmux's pane does
# (ESC [1~, ESC [4~), so the test types xterm's.
keys -l $'\e[F'
wait_for "Arquivo:HISTORIC.DBF"
keys -l $'\e[H'
wait_for "Convertendo diretorio .\\firma1\\"
keys Escape
# The console's own buffer is back: the viewer is gone, the line on the values not kept is at
# the top of what wine shows of it (it knows nothing of what the shell wrote before), and the
# wait for a key follows.
leave_window "the viewer's Esc"
given_back=$(screen)
! grep -qF "Visualiza" <<<"$given_back" || fail "the viewer stayed on the screen after Esc"
[[ $(sed -n 1p <<<"$given_back") == "campofix: "*" valores não mantidos em 4 tabelas; ver divergencias.csv" ]] ||
  fail "the screen given back starts with '$(sed -n 1p <<<"$given_back")'"
expect_status 0 "the viewer's Esc"
grep -qa "Arquivo convertido" "$tmp/demo/converte.txt" || fail "converte.txt converted nothing"
[[ -s "$tmp/demo/firma1/ok/CLIENTES.DBF" ]] || fail "no backup copy of CLIENTES.DBF"
# Only the table the sample keeps a stale backup copy of is left with duplicated names.
status=0
(cd "$tmp/demo" && wine "$exe" --check >"$tmp/check" 2>&1 </dev/null) || status=$?
[[ $status == 1 ]] || fail "--check after the repair: status $status: $(cat "$tmp/check")"
! grep -q "seria reconstru" "$tmp/check" || fail "--check after the repair: $(cat "$tmp/check")"
grep -qF 'firma2\PEDIDOS.DBF: seria recusada, cópia já existe' "$tmp/check" ||
  fail "--check does not show its accents and backslashes: $(cat "$tmp/check")"

# 3. Tables held by another program are passed over and stay as they were.
demo "$tmp/held-demo"
cp "$tmp/held-demo/firma1/CLIENTES.DBF" "$tmp/clientes.before"
cp "$tmp/held-demo/firma1/PRODUTOS.DBF" "$tmp/produtos.before"
hold share "$tmp/held-demo/firma1/CLIENTES.DBF"
hold lock "$tmp/held-demo/firma1/PRODUTOS.DBF" 200 10
status=0
(cd "$tmp/held-demo" && wine "$exe" --check >"$tmp/check" 2>&1 </dev/null) || status=$?
# Duplicated names (1) and a table passed over (8).
[[ $status == 9 ]] || fail "--check of the sample directories: status $status"
grep -qF "em uso por outro programa" "$tmp/check" || fail "--check saw no table in use: $(cat "$tmp/check")"
start "$tmp/held-demo"
keys Enter Enter S Enter
wait_for "Visualiza"
keys Escape
# No value went unkept (the tables with duplicated names of firma1 are held), so nothing is
# shown after the viewer and the window closes at once.
expect_status 0 "the run with held tables"
! screen | grep -qF "Pressione qualquer tecla" || fail "a run that showed no line waits for a key"
cmp -s "$tmp/clientes.before" "$tmp/held-demo/firma1/CLIENTES.DBF" ||
  fail "CLIENTES.DBF, held with a deny-write share mode, was changed"
cmp -s "$tmp/produtos.before" "$tmp/held-demo/firma1/PRODUTOS.DBF" ||
  fail "PRODUTOS.DBF, with a record locked, was changed"
[[ ! -e "$tmp/held-demo/firma1/ok/CLIENTES.DBF" && ! -e "$tmp/held-demo/firma1/ok/PRODUTOS.DBF" ]] ||
  fail "a held table was backed up as if converted"
grep -qa "Arquivo convertido" "$tmp/held-demo/converte.txt" ||
  fail "the tables nobody held were not converted"

# 4. --check on the console itself: its accents shown as text through the console. From
# cmd, whose console it shares, it ends after its last line; on a console of its own it
# waits for a key first.
run_check() {
  cat >"$tmp/check.sh" <<CHECK
cd '$tmp/held-demo'
$1 --check
echo \$? >'$tmp/status'
exec sleep 600
CHECK
  rm -f "$tmp/status"
  start_pane "$tmp/held-demo" "bash '$tmp/check.sh'"
  wait_for "seria reconstruída"
}
run_check "wine cmd /c '$(winepath -w "$exe")'"
expect_status 9 "--check on the console, from cmd"
! screen | grep -qF "Pressione qualquer tecla" || fail "--check from cmd waits for a key"
run_check "wine '$exe'"
leave_window "--check on a console of its own"
expect_status 9 "--check on a console of its own"

# 5. Named tables: a path with a drive and backslashes is shown as it was typed; one with
# letters outside the ANSI code page reaches its table (the command line read wide).
demo "$tmp/named"
greek=$tmp/named/Ωμέγα
mkdir "$greek"
cp "$tmp/named/firma1/CLIENTES.DBF" "$greek/"
typed=$(winepath -w "$tmp/named/firma4")
status=0
(cd "$tmp/named" && wine "$exe" --check "$typed\\ESTOQUE.DBF" >"$tmp/named.out" 2>&1 </dev/null) ||
  status=$?
[[ $status == 1 ]] || fail "--check of a table by drive path: status $status: $(cat "$tmp/named.out")"
grep -qxF "$typed: 1 tabela" "$tmp/named.out" || fail "the directory as typed: $(cat "$tmp/named.out")"
grep -qF "$typed\\ESTOQUE.DBF: seria reconstruída" "$tmp/named.out" ||
  fail "the table as typed: $(cat "$tmp/named.out")"
status=0
(cd "$tmp/named" && wine "$exe" --repair --yes 'Ωμέγα\CLIENTES.DBF' >"$tmp/greek.out" 2>&1 </dev/null) ||
  status=$?
[[ $status == 1 ]] || fail "--repair of a table under Ωμέγα: status $status: $(cat "$tmp/greek.out")"
[[ -s "$greek/ok/CLIENTES.DBF" ]] || fail "no backup copy under Ωμέγα: $(cat "$tmp/greek.out")"
echo "console_test: ok"
