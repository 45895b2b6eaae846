#!/usr/bin/env bash
# The real binary killed with SIGKILL at random moments while it converts a damaged table
# of about 30 MB (driven in tmux: 1, Enter, 1, Enter, S). After each kill the table in
# place must be the original byte for byte or the complete rebuild (read whole once with
# python3-dbfread), and the backup copy absent or whole. Prints how often each was found.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
check="/usr/bin/python3 $source_dir/tests/e2e/kill_check.py"
kills=${CAMPOFIX_KILLS:-60}
source "$(dirname "$0")/tmux_lib.sh"
e2e_init kill

now_ms() { date +%s%3N; }

# Starts campofix in a fresh copy of the original company and confirms a run of company 1.
start_run() {
  rm -rf "$tmp/work"
  cp -a "$tmp/original" "$tmp/work"
  start_pane "$tmp/work" "exec '$bin'"
  wait_for "Confirma"
  keys 1 Enter 1 Enter S
}

mkdir -p "$tmp/original/firma1"
$check make "$tmp/original/firma1" 100000

# One run to its end: the rebuild every kill is compared with, and how long a run takes.
start_run
started=$(now_ms)
wait_for "Visualiza"
run_ms=$(( $(now_ms) - started ))
keys Escape
cp "$tmp/work/firma1/GRANDE.DBF" "$tmp/rebuilt.dbf"
$check verify "$tmp/rebuilt.dbf" "$tmp/original/firma1/GRANDE.DBF"
[[ -e "$tmp/work/firma1/ok/GRANDE.DBF" ]] || fail "the complete run left no backup copy"

original=0
rebuilt=0
for _ in $(seq "$kills"); do
  start_run
  sleep "$(awk -v r="$RANDOM" -v ms="$run_ms" 'BEGIN { printf "%.3f", r / 32767 * ms * 1.2 / 1000 }')"
  pid=$(tmux -L "$socket" display-message -p -t run '#{pane_pid}')
  kill -KILL "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  state=$($check check "$tmp/work" "$tmp/original" "$tmp/rebuilt.dbf") || fail "after a kill: $state"
  case $state in
    original) original=$((original + 1)) ;;
    rebuilt) rebuilt=$((rebuilt + 1)) ;;
  esac
done

echo "kill_test: $kills kills in runs of ${run_ms} ms: original in place $original, rebuild in place $rebuilt"
(( original > 0 && rebuilt > 0 )) || fail "the kills did not span the conversion"
echo "kill_test: ok"
