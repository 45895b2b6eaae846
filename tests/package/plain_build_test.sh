#!/usr/bin/env bash
# A packager's build: plain `cmake -DCMAKE_BUILD_TYPE=Release` (CMake's -O3) of everything,
# the tests, benchmarks and tools included, with no preset. It builds with warnings as
# errors here, so that no warning (GCC's -O3 analyses find some that -O2 does not) creeps
# into a build the presets never make.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake -S "$source_dir" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCAMPOFIX_WERROR=ON >/dev/null
if ! cmake --build "$tmp/build" -j 4 >"$tmp/log" 2>&1; then
  grep -E -B2 -A12 'error:' "$tmp/log" | head -60 >&2
  echo "FAIL: the plain Release build does not build without warnings" >&2
  exit 1
fi
echo "plain_build_test: ok"
