#!/usr/bin/env bash
# The table engine side by side with pgdbf (reading a table whole) and cp (copying it), on
# generated tables of 10 MB and 1 GB, without and with a memo field. Prints one line per
# run and the ratios; the tables are deleted afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/table_bench
out=$here/out/table
rm -rf "$out"
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT
cd "$out"

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
# "SECONDS PEAK_KIB" of a command, its output discarded.
timed() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$out/.peak" "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f", b-a}') $(tail -1 "$out/.peak")"
}

for variant in plain memo; do
  for mb in 10 1000; do
    name=T${mb}${variant}
    flag=""
    [ "$variant" = memo ] && flag=memo
    "$bench" generate "$name" "$mb" $flag >/dev/null
    read_line=$("$bench" read "$name" | head -1)
    if [ "$variant" = memo ]; then
      pg=$(timed pgdbf -m "$name.dbt" "$name.dbf")
    else
      pg=$(timed pgdbf "$name.dbf")
    fi
    copy_line=$("$bench" copy "$name" "C$name")
    files=("$name.dbf")
    [ "$variant" = memo ] && files+=("$name.dbt")
    mkdir -p cp_target
    cp_time=$(timed cp "${files[@]}" cp_target/)
    ours_read=$(echo "$read_line" | field seconds)
    ours_copy=$(echo "$copy_line" | field seconds)
    pg_time=${pg% *}
    cp_s=${cp_time% *}
    size=$(du -cb "${files[@]}" | tail -1 | cut -f1)
    echo "$variant ${mb}MB (files $size bytes):"
    echo "  read  ours ${ours_read}s peak $(echo "$read_line" | field peak_kib) KiB | pgdbf ${pg_time}s peak ${pg#* } KiB" \
         "| pgdbf/ours $(awk -v a="$pg_time" -v b="$ours_read" 'BEGIN{printf "%.2f", a/b}')"
    echo "  copy  ours ${ours_copy}s peak $(echo "$copy_line" | field peak_kib) KiB | cp ${cp_s}s" \
         "| ours/cp $(awk -v a="$ours_copy" -v b="$cp_s" 'BEGIN{printf "%.2f", (b>0)?a/b:0}')"
    rm -rf "$name".* "C$name".* cp_target
  done
done
