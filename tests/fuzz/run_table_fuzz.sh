#!/usr/bin/env bash
# Builds the table fuzz target with clang's libFuzzer and the address and undefined
# behaviour sanitizers, makes its seed corpus and runs it for a bounded time.
# Usage: run_table_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
src=$1
work=$2
seconds=$3
mkdir -p "$work/corpus" "$work/artifacts"

# The engine and the parts of the file services it runs on in memory.
engine_sources=("$src/src/platform/files/memory_file_system.cpp" "$src/src/platform/files/program_path.cpp")
for f in "$src"/src/platform/table/*.cpp; do
  case "$f" in *_test.cpp) continue ;; esac
  engine_sources+=("$f")
done
flags=(-std=c++20 -g -O1 -I"$src/src")

clang++ "${flags[@]}" -o "$work/table_fuzz_seeds" "$src/tests/fuzz/table_fuzz_seeds.cpp" \
  "$src/src/testing/dbf_builder.cpp"
"$work/table_fuzz_seeds" "$work/corpus"

clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -o "$work/table_fuzz" "$src/tests/fuzz/table_fuzz.cpp" "${engine_sources[@]}"

"$work/table_fuzz" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=1024 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus"
