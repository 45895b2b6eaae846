#!/usr/bin/env bash
# The verified copy of the backup step against cp followed by sync of the copy, for files
# of 10 and 512 MiB; peak memory should be the same for both sizes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/copy_verified_bench
out=$here/out/copy
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT

for mb in 10 512; do
  "$bench" "$out" "$mb"
  head -c $((mb << 20)) /dev/zero | tr '\0' 'x' >"$out/plain"
  sync "$out/plain"
  start=$(date +%s%N)
  cp "$out/plain" "$out/plain.copy"
  sync "$out/plain.copy"
  end=$(date +%s%N)
  echo "cp + sync $mb MiB: $(( (end - start) / 1000000 )) ms"
  rm -f "$out/plain" "$out/plain.copy"
done
