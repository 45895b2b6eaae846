#!/usr/bin/env bash
# The cost of the in-use probes: a locked table open, and the look for other processes
# holding the table open (see locked_open_bench.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
out=$here/out/locked_open
mkdir -p "$out"
trap 'rm -rf "$out"' EXIT
"$build/bench/locked_open_bench" "$out" 500
