#!/usr/bin/env bash
# One damaged table named by path in a company directory of many (NAMED_BENCH_TABLES, default
# 2000, copies of the demo's CLIENTES.DBF): the check and the repair of that one table by path
# against the check of the whole company, which looks at every table. Wall time and peak
# memory of each (GNU time). Data under bench/out/, deleted afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bin=$build/src/campofix
tables=${NAMED_BENCH_TABLES:-2000}
out=$here/out/named
rm -rf "$out"
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT
"$build/tools/make_demo" "$out/demo" >/dev/null
mkdir -p "$out/firma1"
for ((n = 0; n < tables; ++n)); do
  cp "$out/demo/firma1/CLIENTES.DBF" "$out/firma1/T$n.DBF"
done
# step NAME WORD...: one run without a terminal, its time and peak memory (statuses 0 to 9 are
# findings, not failures).
step() {
  local name=$1
  shift
  sync
  (cd "$out" && env -u TERM /usr/bin/time -f "%e %M" -o "$out/time" "$bin" "$@" </dev/null \
    >/dev/null 2>&1) || { local status=$?; (( status < 16 )); }
  read -r seconds kilobytes < <(tail -n 1 "$out/time")
  printf 'named_table: %-36s %6.3f s  %7d KB peak\n' "$name" "$seconds" "$kilobytes"
}
echo "named_table: a company directory of $tables damaged tables"
step "check of the company" --check --first 1 --last 1
step "check of one table by path" --check firma1/T7.DBF
step "check of one table by absolute path" --check "$out/firma1/T7.DBF"
step "repair of one table by path" --repair --yes firma1/T7.DBF
