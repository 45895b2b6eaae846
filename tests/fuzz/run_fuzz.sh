#!/usr/bin/env bash
# Builds a fuzz target with clang's libFuzzer and the address and undefined behaviour
# sanitizers, makes the seed corpus and runs it for a bounded time.
#   table   the engine reading and writing one table (the engine and the file services, on
#           the in-memory file system)
#   repair  the repair of one table in a company directory (the platform without the real
#           terminal's ncurses files, the repair, and the in-memory file system, the
#           counting one its check runs through and the scripted terminal it runs on)
# Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS TARGET
set -euo pipefail
src=$1
work=$2
seconds=$3
target=$4
mkdir -p "$work/corpus" "$work/artifacts"

sources=()
add_sources() {
  local f
  for f in "$@"; do
    # The Windows halves of the platform pairs are the cross build's.
    case "$f" in *_test.cpp | */windows_*) continue ;; esac
    # The real terminal's files need ncurses, which the targets neither use nor link.
    grep -qE '#include <(n?curses|term)\.h>|#include <ncursesw/' "$f" && continue
    sources+=("$f")
  done
}
case "$target" in
  table)
    add_sources "$src/src/testing/memory_file_system.cpp" \
      "$src/src/platform/files/file_copy.cpp" "$src/src/platform/files/file_system.cpp" \
      "$src/src/platform/files/program_path.cpp" "$src/src/platform/files/held_paths.cpp" \
      "$src/src/platform/files/posix_os_status.cpp" \
      "$src/src/platform/files/errno_status.cpp" "$src"/src/platform/table/*.cpp
    ;;
  repair)
    shopt -s globstar
    add_sources "$src"/src/platform/**/*.cpp "$src"/src/repair/*.cpp \
      "$src/src/testing/memory_file_system.cpp" "$src/src/testing/faulty_file_system.cpp" \
      "$src/src/testing/scripted_terminal.cpp" "$src/src/testing/captured_log.cpp" \
      "$src/src/testing/repair_verdict.cpp"
    ;;
  *)
    echo "run_fuzz.sh: no target $target" >&2
    exit 2
    ;;
esac
flags=(-std=c++20 -g -O1 -I"$src/src")

clang++ "${flags[@]}" -o "$work/fuzz_seeds" "$src/tests/fuzz/table_fuzz_seeds.cpp" \
  "$src/src/testing/dbf_builder.cpp" "$src/src/testing/fuzz_seeds.cpp"
"$work/fuzz_seeds" "$work/corpus"

# Each source compiled on its own, side by side, then linked.
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
mkdir -p "$work/objects"
printf '%s\n' "$src/tests/fuzz/${target}_fuzz.cpp" "${sources[@]}" |
  xargs -P "$(nproc)" -I{} sh -c 'clang++ "$@" -c "{}" -o "$0/$(echo "{}" | tr / _).o"' \
    "$work/objects" "${flags[@]}" "${sanitize[@]/fuzzer/fuzzer-no-link}"
objects=()
for f in "$src/tests/fuzz/${target}_fuzz.cpp" "${sources[@]}"; do
  objects+=("$work/objects/$(echo "$f" | tr / _).o")
done
clang++ "${sanitize[@]}" -o "$work/${target}_fuzz" "${objects[@]}"

"$work/${target}_fuzz" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
  -rss_limit_mb=1024 -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus"
