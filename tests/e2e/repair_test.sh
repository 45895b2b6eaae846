#!/usr/bin/env bash
# The unattended repair on the real binary with no terminal (stdin /dev/null, TERM unset,
# under a timeout): the same files as the form's run in a real terminal over the same copy
# of the demo (the run log, divergencias.csv, the tables and their backups, byte for
# byte), and with --jobs 1 the same again; its report and exit status; a second run with
# nothing to do; the usage errors that
# touch nothing; a stop by SIGTERM between companies; and the progress line, on a
# terminal only, also of tables named by path (the directory as named).
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init repair

# run DIR WORD...: campofix in DIR with no terminal; sets $status, $out and $err.
run() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && env -u TERM timeout 120 setsid -w "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") ||
    status=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

# Every file under DIR with its sha256, by path.
sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

"$build/tools/make_demo" "$tmp/form"
printf 'an older run log that the run must empty' >"$tmp/form/converte.txt"
cp -a "$tmp/form" "$tmp/unattended"
cp -a "$tmp/form" "$tmp/untouched"

# --- the form's run over companies 1 to 5, in a real terminal
start_pane "$tmp/form" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"
keys 1 Enter 5 Enter S
wait_for "Visualiza"
keys Escape
expect_status 0 "the form's run did not end with status 0"

# --- usage errors touch nothing
for words in "--repair --first 1 --last 5" "--repair --yes" "--repair" "--yes --first 1 --last 5"; do
  # shellcheck disable=SC2086
  run "$tmp/unattended" $words
  [[ $status == 2 && $out == "" && $err == campofix:* ]] || fail "$words: status $status, out $out, err $err"
done
run "$tmp/unattended" --repair --first 1 --last 5
[[ $err == "campofix: --repair altera as tabelas e só começa com --yes (veja antes o que faria: --check)
Experimente 'campofix --help' para mais informações." ]] || fail "without --yes: $err"
[[ $(sums "$tmp/unattended") == $(sums "$tmp/untouched") ]] || fail "a usage error touched the tree"

# --- the unattended run over the same range: the same files
run "$tmp/unattended" --repair --first 1 --last 5 --yes
[[ $status == 5 ]] || fail "status $status, not 5 (1 repaired + 4 refused): $out $err"
[[ $err == "" ]] || fail "without a terminal stderr is quiet, not: $err"
cmp "$tmp/form/converte.txt" "$tmp/unattended/converte.txt" || fail "converte.txt differs"
cmp "$tmp/form/divergencias.csv" "$tmp/unattended/divergencias.csv" || fail "divergencias.csv differs"
[[ $(sums "$tmp/unattended") == $(sums "$tmp/form") ]] || fail "the trees differ:
$(diff <(sums "$tmp/form") <(sums "$tmp/unattended"))"
grep -qxF "firma1/CLIENTES.DBF: reconstruída" <<<"$out" || fail "no line for CLIENTES.DBF: $out"
grep -qxF "firma2/PEDIDOS.DBF: recusada, cópia já existe em ok" <<<"$out" || fail "no refusal: $out"
grep -qxF "firma3: não existe" <<<"$out" || fail "no line for firma3: $out"
grep -q "^campofix: [0-9]* valores não mantidos em [0-9]* tabelas; ver divergencias.csv$" <<<"$out" ||
  fail "no divergence line: $out"
[[ $(tail -n 1 <<<"$out") == "Total: 3 diretórios, 8 tabelas, 6 reconstruídas, 1 recusada, 0 ignoradas" ]] ||
  fail "totals: $out"

# --- with one thread (the runs above take the backup copies beside each rebuild where the
# machine has two cores): the same files and the same report
cp -a "$tmp/untouched" "$tmp/one_job"
printf 'an older run log that the run must empty' >"$tmp/one_job/converte.txt"
beside_out=$out
run "$tmp/one_job" --repair --first 1 --last 5 --yes --jobs 1
[[ $status == 5 && $out == "$beside_out" ]] || fail "--jobs 1: status $status, out $out"
[[ $(sums "$tmp/one_job") == $(sums "$tmp/unattended") ]] || fail "--jobs 1 left other files:
$(diff <(sums "$tmp/unattended") <(sums "$tmp/one_job"))"

# --- a second run: nothing more to rebuild (the refused table stays refused)
run "$tmp/unattended" --repair --first 1 --last 1 --yes
[[ $status == 0 ]] || fail "second run: status $status: $out"
[[ $out == "firma1: 4 tabelas
Total: 1 diretório, 4 tabelas, 0 reconstruídas, 0 recusadas, 0 ignoradas" ]] || fail "second run: $out"

# --- started where none of the range's company directories is: said, and 8, never the
# status of nothing to do; the restore alike
mkdir -p "$tmp/elsewhere"
cp "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/elsewhere/"
run "$tmp/elsewhere" --repair --first 1 --last 3 --yes
[[ $status == 8 ]] || fail "no company directory: status $status: $out"
[[ $out == "firma1: não existe
firma2: não existe
firma3: não existe
Nenhum diretório de empresa firma1 a firma3 aqui.
Total: 0 diretórios, 0 tabelas, 0 reconstruídas, 0 recusadas, 0 ignoradas" ]] ||
  fail "no company directory: $out"
run "$tmp/elsewhere" --restore --first 2 --last 2
[[ $status == 8 ]] || fail "restore, no company directory: status $status: $out"
grep -qxF "Nenhum diretório de empresa firma2 aqui." <<<"$out" ||
  fail "restore, no company directory: $out"
cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/elsewhere/CLIENTES.DBF" ||
  fail "no company directory: the table beside was touched"

# --- a table another program locks is passed over: status 8 alone
mkdir -p "$tmp/locked/firma1"
cp "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/locked/firma1/"
flock -o "$tmp/locked/firma1/CLIENTES.DBF" sleep 60 </dev/null >/dev/null 2>&1 &
holder=$!
e2e_on_exit="kill $holder 2>/dev/null || true"
held=no
for _ in $(seq 400); do
  flock -n "$tmp/locked/firma1/CLIENTES.DBF" true || { held=yes; break; }
  sleep 0.05
done
[[ $held == yes ]] || fail "the holder never locked the table"
run "$tmp/locked" --repair --first 1 --last 1 --yes
kill "$holder"
[[ $status == 8 ]] || fail "locked: status $status: $out"
grep -qxF "firma1/CLIENTES.DBF: ignorada, em uso por outro programa" <<<"$out" || fail "locked: $out"

# --- a report that cannot be written: the work done, its report lost, bit 8 with the line
# on stderr (not an internal failure)
for json in "" --json; do
  rm -rf "$tmp/full"
  cp -a "$tmp/untouched" "$tmp/full"
  status=0
  # shellcheck disable=SC2086
  (cd "$tmp/full" && env -u TERM timeout 120 "$bin" --repair --first 1 --last 1 --yes $json \
    </dev/null >/dev/full 2>"$tmp/err") || status=$?
  [[ $status == 9 ]] || fail "stdout on /dev/full $json: status $status"
  grep -qxF "campofix: erro ao escrever na saída padrão" "$tmp/err" ||
    fail "stdout on /dev/full $json: $(cat "$tmp/err")"
  cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/full/firma1/ok/CLIENTES.DBF" ||
    fail "stdout on /dev/full $json: the table was not rebuilt"
done

# --- SIGTERM stops the run between two companies: 32, the log ended, the rest untouched
mkdir -p "$tmp/many"
for n in $(seq 1 999); do
  mkdir "$tmp/many/firma$n"
  cp "$tmp/untouched/firma1/FORNEC.DBF" "$tmp/many/firma$n/"
done
cp "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/many/firma999/"
(cd "$tmp/many" && exec env -u TERM timeout 120 "$bin" --repair --first 1 --last 999 --yes \
  </dev/null >"$tmp/out" 2>"$tmp/err") &
runner=$!
# As long as a loaded machine needs: a signal before the program has set its stop would end
# it by that signal, which is not what this case is about.
reached=no
for _ in $(seq 6000); do
  grep -qF 'firma5\' "$tmp/many/converte.txt" 2>/dev/null && reached=yes && break
  sleep 0.01
done
[[ $reached == yes ]] || fail "stopped: the run never reached firma5"
pkill -TERM -P "$runner" -x campofix 2>/dev/null || kill -TERM "$runner"
status=0
wait "$runner" || status=$?
out=$(cat "$tmp/out")
[[ $status == 32 ]] || fail "stopped: status $status: $(tail -n 3 <<<"$out")"
grep -q "^Interrompido pelo sinal 15 antes de firma[0-9]*: as empresas seguintes não foram tocadas.$" \
  <<<"$out" || fail "stopped: $(tail -n 3 <<<"$out")"
[[ $(tail -c 1 "$tmp/many/converte.txt" | od -An -tx1 | tr -d ' ') == 1a ]] || fail "log not ended"
cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/many/firma999/CLIENTES.DBF" ||
  fail "a company after the stop was touched"

# --- a pipe closed early ends the run as it ends other tools (SIGPIPE), between two
# companies: every table the original or the rebuild, nothing left behind, the rest untouched
rm -rf "$tmp/piped"
mkdir -p "$tmp/piped"
for n in $(seq 1 999); do
  mkdir "$tmp/piped/firma$n"
  cp "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/piped/firma$n/"
done
status=$(cd "$tmp/piped" && set +o pipefail &&
  { env -u TERM timeout 120 "$bin" --repair --first 1 --last 999 --yes </dev/null 2>/dev/null |
    head -c 1 >/dev/null; echo "${PIPESTATUS[0]}"; })
[[ $status == 141 ]] || fail "a pipe closed early: status $status"
cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/piped/firma999/CLIENTES.DBF" ||
  fail "a pipe closed early: the last company was touched"
! find "$tmp/piped" -name '~campofix-*' | grep -q . || fail "a pipe closed early left work files"
for n in $(seq 1 999); do
  cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/piped/firma$n/CLIENTES.DBF" && continue
  cmp -s "$tmp/untouched/firma1/CLIENTES.DBF" "$tmp/piped/firma$n/ok/CLIENTES.DBF" ||
    fail "a pipe closed early: firma$n is neither the original nor a rebuild with its copy"
done

# --- on a terminal: each company on a line of stderr written over itself (the steps of a
# long table show there too: progress_test.sh), taken away at the end; the report on stdout
cp -a "$tmp/untouched" "$tmp/watched"
rm -f "$tmp/status"
start_recorded_pane "$tmp/watched" "$tmp/watched.seen" \
  "'$bin' --repair --first 1 --last 2 --yes >'$tmp/watched.out'; echo \$? >'$tmp/status'; sleep 60"
expect_status 5 "the watched run"
seen=$(tr '\r' '\n' <"$tmp/watched.seen" | sed 's/ *$//')
grep -qxF "firma1" <<<"$seen" || fail "no progress line for firma1: $seen"
grep -qxF "firma2" <<<"$seen" || fail "no progress line for firma2: $seen"
shown=$(screen)
[[ -z ${shown//[[:space:]]/} ]] || fail "the progress line outlasted the run"
grep -qF "reconstruída" "$tmp/watched.out" || fail "no report on stdout"
! grep -q $'\r' "$tmp/watched.out" || fail "the progress line went into the redirected report"

# --- tables named by path on a terminal: a progress line per directory as named
cp -a "$tmp/untouched" "$tmp/named"
mkdir -p "$tmp/outros"
cp "$tmp/untouched/firma4/CONTAS.DBF" "$tmp/outros/"
rm -f "$tmp/status"
start_recorded_pane "$tmp/named" "$tmp/named.seen" \
  "'$bin' --repair --yes firma1/CLIENTES.DBF ../outros/CONTAS.DBF firma2/NADA.DBF >'$tmp/named.out'; echo \$? >'$tmp/status'; sleep 60"
expect_status 5 "the named run"
seen=$(tr '\r' '\n' <"$tmp/named.seen" | sed 's/ *$//')
grep -qxF "firma1" <<<"$seen" || fail "no progress line for firma1: $seen"
grep -qxF "../outros" <<<"$seen" || fail "no progress line for ../outros: $seen"
grep -qxF "firma2/NADA.DBF: não existe, recusada" "$tmp/named.out" || fail "named: $(cat "$tmp/named.out")"
grep -qxF "../outros/CONTAS.DBF: reconstruída" "$tmp/named.out" || fail "named: $(cat "$tmp/named.out")"
[[ -f $tmp/outros/ok/CONTAS.DBF && -f $tmp/named/converte.txt && ! -e $tmp/outros/converte.txt ]] ||
  fail "the named run's files are not where they belong"
echo "repair_test: ok"
