#!/usr/bin/env bash
# The viewer on run logs of 1 MB, 100 MB and 1 GB: bytes read and time per key, peak
# memory, and `tail -n 23` of the same file for comparison. The files go to bench/out/
# and are deleted afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/viewer_bench
out=$here/out
mkdir -p "$out"
trap 'rm -f "$out"/viewer_*.txt' EXIT

for size in 1000000 100000000 1000000000; do
  file=$out/viewer_$size.txt
  "$bench" make "$file" "$size"
  echo "run log of $(stat -c %s "$file") bytes"
  "$bench" view "$file" 200
  start=$(date +%s%N)
  for _ in $(seq 20); do tail -n 23 "$file" >/dev/null; done
  end=$(date +%s%N)
  line="  tail -n 23 $(( (end - start) / 20000 )) us/run"
  if command -v strace >/dev/null; then
    strace -y -e trace=read,pread64 -o "$out/viewer_strace.txt" tail -n 23 "$file" >/dev/null
    bytes=$(grep -F "$(basename "$file")>" "$out/viewer_strace.txt" |
            awk -F'= ' '{ sum += $NF } END { print sum + 0 }')
    line="$line, $bytes bytes read"
  fi
  echo "$line"
  rm -f "$file"
done
