#!/usr/bin/env bash
# The real binary killed with SIGKILL at random moments while it converts a damaged table
# of about 240 MB (driven in tmux: 1, Enter, 1, Enter, S), and after each kill a second
# run to its end. After each kill the table in place must be the original byte for byte or
# the complete rebuild (python3-dbfread reads it), and the backup copy absent or whole.
# After each second run the rebuild must be in place, the backup whole, no temporary file
# left and nothing refused: a kill never blocks the table. Prints what it counted.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
check="/usr/bin/python3 $source_dir/tests/e2e/kill_check.py"
kills=${CAMPOFIX_KILLS:-50}
records=${CAMPOFIX_KILL_RECORDS:-800000}  # 301 bytes each: 241 MB
source "$(dirname "$0")/tmux_lib.sh"
e2e_init kill

now_ms() { date +%s%3N; }

# Starts campofix in the work directory and confirms a run of company 1. With "to_kill" it
# is the pane's own process; else its exit status goes to $tmp/status.
start_run() {
  rm -f "$tmp/status"
  if [[ ${1:-} == to_kill ]]; then
    start_pane "$tmp/work" "exec '$bin'"
  else
    start_pane "$tmp/work" "'$bin'; echo \$? >'$tmp/status'"
  fi
  wait_for "Confirma"
  keys 1 Enter 1 Enter S
}

# Waits for the viewer, leaves it and waits for the program's end (status 0).
finish_run() {
  for _ in $(seq 1200); do
    screen | grep -qF "Visualiza" && break
    sleep 0.05
  done
  wait_for "Visualiza"
  keys Escape
  expect_status 0 "a run did not end with status 0"
}

# The work directory back to the original table alone (no run log, and no divergencias.csv,
# which the next run would continue). After a second run the backup copy has been checked
# to be the original byte for byte, so it is moved back rather than copied.
restore_original() {
  mv "$tmp/work/firma1/ok/GRANDE.DBF" "$tmp/work/firma1/GRANDE.DBF"
  rmdir "$tmp/work/firma1/ok"
  rm -f "$tmp/work/converte.txt" "$tmp/work/divergencias.csv"
}

mkdir -p "$tmp/original/firma1"
$check make "$tmp/original/firma1" "$records"
cp -a "$tmp/original" "$tmp/work"

# One run to its end: the rebuild every kill is compared with, and how long a run takes.
start_run
started=$(now_ms)
finish_run
run_ms=$(( $(now_ms) - started ))
cp "$tmp/work/firma1/GRANDE.DBF" "$tmp/rebuilt.dbf"
$check verify "$tmp/rebuilt.dbf" "$tmp/original/firma1/GRANDE.DBF"
$check second "$tmp/work" "$tmp/original" "$tmp/rebuilt.dbf" >/dev/null || fail "the complete run"
restore_original

declare -A after_kill=()
declare -A after_second=()
# Kill i falls at a random moment of the i-th of `kills` equal slices of 1.2 runs, so that
# the kills spread over the whole conversion (and past its end) however few they are.
for i in $(seq 0 $(( kills - 1 ))); do
  start_run to_kill
  sleep "$(awk -v i="$i" -v n="$kills" -v r="$RANDOM" -v ms="$run_ms" \
    'BEGIN { printf "%.3f", (i + r / 32768) / n * ms * 1.2 / 1000 }')"
  pid=$(tmux -L "$socket" display-message -p -t run '#{pane_pid}')
  kill -KILL "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  state=$($check check "$tmp/work" "$tmp/original" "$tmp/rebuilt.dbf") || fail "after a kill: $state"
  after_kill[$state]=$(( ${after_kill[$state]:-0} + 1 ))

  start_run
  finish_run
  outcome=$($check second "$tmp/work" "$tmp/original" "$tmp/rebuilt.dbf") ||
    fail "after the run that followed a kill ($state): $outcome"
  after_second[$outcome]=$(( ${after_second[$outcome]:-0} + 1 ))
  restore_original
done

summary() {
  local -n counts=$1
  local key out=""
  for key in $(printf '%s\n' "${!counts[@]}" | sort); do out+=" $key ${counts[$key]},"; done
  echo "${out%,}"
}
echo "kill_test: $kills kills in runs of ${run_ms} ms over a table of $(( records * 301 / 1000000 )) MB"
echo "kill_test: after the kill:$(summary after_kill); 0 unsafe"
echo "kill_test: after the second run:$(summary after_second); 0 refused, 0 temporaries left"
originals=$(( ${after_kill[original]:-0} + ${after_kill[original+leftovers]:-0} +
              ${after_kill[original+backup]:-0} + ${after_kill[original+backup+leftovers]:-0} ))
rebuilds=$(( ${after_kill[rebuilt]:-0} + ${after_kill[rebuilt+leftovers]:-0} ))
(( originals > 0 && rebuilds > 0 )) || fail "the kills did not span the conversion"
echo "kill_test: ok"
