#!/usr/bin/env bash
# Runs every bench/*.sh (except this one) in turn. Figures go to stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for script in "$here"/*.sh; do
  [ "$(basename "$script")" = run_all.sh ] && continue
  echo "== $(basename "$script")"
  bash "$script"
done
