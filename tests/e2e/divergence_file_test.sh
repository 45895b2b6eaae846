#!/usr/bin/env bash
# divergencias.csv from the real binary in tmux (80x25), over the demo's company 1, whose
# tables keep fewer values than their originals:
#   - a run ended by Quit after company 1 was rebuilt, and its rerun: the rows of the
#     first run stay in the file (the rerun has nothing left to repair there), the
#     rerun's follow them;
#   - divergencias.csv a link of the running user to a file elsewhere: followed, as the
#     run log's is, and still a link after the run;
#   - (as root) that link onto a tiny tmpfs, so the disk fills while the rows are
#     written: after Default the file holds whole rows only, and the line on stdout and
#     the run log say how many values it lacks, which with the rows it holds are all of
#     an unhindered run's.
set -euo pipefail

build=${CAMPOFIX_BUILD_DIR:?}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init divergence_file
mounted=""
e2e_on_exit='[[ -z $mounted ]] || umount "$mounted" 2>/dev/null || true'

hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }
# The rows after the header, as Python's csv module reads them.
rows_of() {
  /usr/bin/python3 -c 'import csv, sys; print(len(list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))) - 1)' "$1"
}

# run DIR FIRST LAST: the form filled in; every alert answered with $answer (D or Q).
run() {
  local dir=$1
  rm -f "$tmp/status"
  start_pane "$dir" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys "$2" Enter "$3" Enter S
  for _ in $(seq 400); do
    if screen | grep -qF "Visualiza"; then break; fi
    if screen | grep -qF "Default"; then keys "$answer"; sleep 0.2; fi
    [[ -s $tmp/status ]] && break
    sleep 0.05
  done
}
leave_viewer() {
  wait_for "Visualiza"
  keys Escape
  expect_status 0 "the run did not end with status 0"
  screen -J >"$tmp/after"
}
# Every row of the file: 8 fields, the file ending with CR LF (Python's csv module).
whole_rows() {
  /usr/bin/python3 - "$1" <<'EOF'
import csv, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
rows = list(csv.reader(data.decode("utf-8").splitlines(True)))
bad = [r for r in rows if len(r) != 8]
sys.exit(1 if bad or not data.endswith(b"\r\n") else 0)
EOF
}

"$build/tools/make_demo" "$tmp/demo"
mkdir -p "$tmp/base/firma1"
cp -a "$tmp/demo/firma1/." "$tmp/base/firma1/"

# An unhindered run: the rows company 1 gives.
cp -a "$tmp/base" "$tmp/plain"
answer=D
run "$tmp/plain" 1 1
leave_viewer
all=$(rows_of "$tmp/plain/divergencias.csv")
((all > 20)) || fail "the demo's company 1 gave only $all rows"

# --- Quit after company 1, then the rerun over 1 and 2.
cp -a "$tmp/base" "$tmp/quit"
mkdir -p "$tmp/quit/firma2"
(cd "$tmp/quit/firma2" &&
  printf 'NOME:C:10:0\tOBS:M:10:0\n%s\t%s\n' "$(hex ANA)" "$(hex memo)" |
  "$build/tests/interop/dbf_write" MEMO.DBF && rm MEMO.DBT)
answer=Q
run "$tmp/quit" 1 2
expect_status 1 "Quit did not end the run with status 1"
[[ $(rows_of "$tmp/quit/divergencias.csv") == "$all" ]] || fail "the first run's rows are not all there"
cp "$tmp/quit/divergencias.csv" "$tmp/first.csv"
answer=D
run "$tmp/quit" 1 2
leave_viewer
cmp -s -n "$(stat -c %s "$tmp/first.csv")" "$tmp/first.csv" "$tmp/quit/divergencias.csv" ||
  fail "the rerun did not keep the first run's rows"
[[ $(rows_of "$tmp/quit/divergencias.csv") == "$all" ]] || fail "the rerun wrote other rows"
grep -qF "campofix:" "$tmp/after" && fail "the rerun, with no value not kept, printed a line"

# --- A link of the running user is followed.
cp -a "$tmp/base" "$tmp/linked"
mkdir "$tmp/elsewhere"
printf 'empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n' >"$tmp/elsewhere/rows.csv"
ln -s "$tmp/elsewhere/rows.csv" "$tmp/linked/divergencias.csv"
run "$tmp/linked" 1 1
leave_viewer
[[ -L $tmp/linked/divergencias.csv ]] || fail "the link was replaced"
cmp -s "$tmp/elsewhere/rows.csv" "$tmp/plain/divergencias.csv" ||
  fail "the rows did not go where the link points"

# --- The disk fills while the rows are written (a tmpfs mount needs root).
if [[ $(id -u) != 0 ]]; then
  echo "divergence_file_test: ok (the full disk skipped: needs root)"
  exit 0
fi
mkdir "$tmp/full"
mount -t tmpfs -o size=8k tmpfs "$tmp/full"
mounted=$tmp/full
cp -a "$tmp/base" "$tmp/filled"
ln -s "$tmp/full/rows.csv" "$tmp/filled/divergencias.csv"
run "$tmp/filled" 1 1
leave_viewer
kept=$(rows_of "$tmp/full/rows.csv")
((kept > 0 && kept < all)) || fail "the tiny disk took $kept of $all rows"
whole_rows "$tmp/full/rows.csv" || fail "the file on the full disk does not end with a whole row"
lacking=$((all - kept))
grep -qF "divergencias.csv está incompleto: faltam $lacking valores" "$tmp/after" ||
  fail "stdout does not say that $lacking values are lacking"
log=$(iconv -f CP850 -t UTF-8 "$tmp/filled/converte.txt" | tr -d '\r\032')
grep -qxF "Arquivo divergencias.csv incompleto, faltam $(printf '%10d' "$lacking") valores" <<<"$log" ||
  fail "the run log does not say that $lacking values are lacking"
echo "divergence_file_test: ok"
