#!/usr/bin/env bash
# What continuing an earlier divergencias.csv costs: the run reads the whole file once, at
# its first row, to find where its last whole row ends. The demo's company 1 repaired
# (--repair) with no earlier file, and with one of about 600 MB in the page cache; wall
# time and peak memory of each (best of three).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
out=$here/out/divergence_continue
rm -rf "$out"
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT

"$build/tools/make_demo" "$out/demo" >/dev/null
/usr/bin/python3 - "$out/earlier.csv" <<'EOF'
import sys
row = b'1,CLIENTES.DBF,12345,NOME,"MARIA, SILVA",JOSE DA SILVA SANTOS,7,conflito\r\n'
with open(sys.argv[1], "wb") as f:
    f.write(b"empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n")
    chunk = row * 100000
    for _ in range(600_000_000 // len(chunk) + 1):
        f.write(chunk)
EOF
size_mb=$(($(stat -c %s "$out/earlier.csv") / 1000000))

measure() {  # measure LABEL WITH_EARLIER
  local best="" line
  for _ in 1 2 3; do
    rm -rf "$out/work"
    cp -a "$out/demo" "$out/work"
    [[ $2 == yes ]] && cp "$out/earlier.csv" "$out/work/divergencias.csv"
    cat "$out/work/divergencias.csv" >/dev/null 2>&1 || true
    (cd "$out/work" && /usr/bin/time -o "$out/time" -f "%e %M" "$build/src/campofix" --repair \
      --first 1 --last 1 --yes >/dev/null 2>&1) || true
    line=$(tail -1 "$out/time")
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "divergence_continue: $1: ${best%% *} s, peak ${best##* } KiB"
}
measure "no earlier file" no
measure "an earlier file of $size_mb MB" yes
