#!/usr/bin/env bash
# The real binary killed with SIGKILL at random moments while it converts a damaged table
# of about 240 MB (driven in tmux: 1, Enter, 1, Enter, S), in turn with one thread, with
# the backup copies beside the rebuild and with its records merged on three threads beside
# them too (--jobs 1, --jobs 2, --jobs 4), and after each kill a second
# run to its end. After each kill the table in place must be the original byte for byte or
# the complete rebuild (python3-dbfread reads it), and the backup copy absent or whole.
# After each second run the rebuild must be in place, the backup whole, no temporary file
# left and nothing refused: a kill never blocks the table. Then the same for the header
# mending of --repair over a table whose count and tail are wrong. Then the restore of a
# rebuild (--restore, no terminal) is killed the same way: after each kill the table in place
# is the rebuild or the original byte for byte, the copy in ok untouched and the rebuild kept
# beside it absent or whole; a second restore to its end leaves the original in place, the
# rebuild kept, no temporary file. Then the memo mend of --repair, killed the same way: after
# each kill the table and its memo file in place are each the original or the mended one, and
# the run that follows mends both. Prints what it counted.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
check="/usr/bin/python3 $source_dir/tests/e2e/kill_check.py"
kills=${CAMPOFIX_KILLS:-50}
records=${CAMPOFIX_KILL_RECORDS:-800000}  # 301 bytes each: 241 MB
source "$(dirname "$0")/tmux_lib.sh"
e2e_init kill

now_ms() { date +%s%3N; }

# Starts campofix in the work directory (with the words $2) and confirms a run of company
# 1. With "to_kill" it is the pane's own process; else its exit status goes to $tmp/status.
start_run() {
  rm -f "$tmp/status"
  if [[ ${1:-} == to_kill ]]; then
    start_pane "$tmp/work" "exec '$bin' ${2:-}"
  else
    start_pane "$tmp/work" "'$bin' ${2:-}; echo \$? >'$tmp/status'"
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
  start_run to_kill "--jobs $(( i % 3 == 2 ? 4 : i % 3 + 1 ))"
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

# --- the restore, killed
# restore_run [to_kill]: campofix --restore over company 1 without a terminal; its pid in $pid.
restore_run() {
  (cd "$tmp/work" && exec env -u TERM "$bin" --restore --first 1 --last 1 </dev/null \
    >"$tmp/restore.out" 2>&1) &
  pid=$!
}
leftovers() { find "$tmp/work/firma1" -maxdepth 2 -name '~campofix-*' | grep -q .; }
kept="$tmp/work/firma1/ok/GRANDE.DBF.refeita"
restore_kills=${CAMPOFIX_RESTORE_KILLS:-$(( (kills + 4) / 5 ))}
start_run
finish_run
# Apart from the date of last update (bytes 1 to 3): a run after midnight writes the next day.
{ cmp -s -n 1 "$tmp/work/firma1/GRANDE.DBF" "$tmp/rebuilt.dbf" &&
  cmp -s -i 4 "$tmp/work/firma1/GRANDE.DBF" "$tmp/rebuilt.dbf"; } || fail "the repair before the restores"
started=$(now_ms)
restore_run
wait "$pid" || [[ $? == 1 ]] || fail "the complete restore: $(cat "$tmp/restore.out")"
restore_ms=$(( $(now_ms) - started ))
cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/firma1/GRANDE.DBF" || fail "not restored"
declare -A after_restore_kill=()
for i in $(seq 0 $(( restore_kills - 1 ))); do
  cp "$tmp/rebuilt.dbf" "$tmp/work/firma1/GRANDE.DBF"
  rm -f "$kept"
  restore_run
  sleep "$(awk -v i="$i" -v n="$restore_kills" -v r="$RANDOM" -v ms="$restore_ms" \
    'BEGIN { printf "%.3f", (i + r / 32768) / n * ms * 1.2 / 1000 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/rebuilt.dbf"; then
    state=rebuilt
  elif cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/firma1/GRANDE.DBF"; then
    state=restored
  else
    fail "after a restore's kill the table in place is neither the rebuild nor the original"
  fi
  cmp -s "$tmp/work/firma1/ok/GRANDE.DBF" "$tmp/original/firma1/GRANDE.DBF" ||
    fail "a restore's kill changed the copy in ok"
  [[ ! -e $kept ]] || cmp -s "$kept" "$tmp/rebuilt.dbf" || fail "the kept rebuild is not whole"
  [[ $state == rebuilt || -e $kept ]] || fail "restored without keeping the rebuild"
  if leftovers; then state+=+leftovers; fi
  after_restore_kill[$state]=$(( ${after_restore_kill[$state]:-0} + 1 ))
  restore_run
  wait "$pid" || (( $? <= 1 )) || fail "the restore after a kill ($state): $(cat "$tmp/restore.out")"
  cmp -s "$tmp/work/firma1/GRANDE.DBF" "$tmp/original/firma1/GRANDE.DBF" ||
    fail "the restore after a kill ($state) did not restore: $(cat "$tmp/restore.out")"
  cmp -s "$kept" "$tmp/rebuilt.dbf" || fail "the restore after a kill ($state) kept no rebuild"
  if leftovers; then fail "temporary files left after the restore that followed a kill"; fi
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
echo "kill_test: $restore_kills kills in restores of ${restore_ms} ms; after the kill:$(summary after_restore_kill); 0 unsafe; each restored by the next run"
originals=$(( ${after_kill[original]:-0} + ${after_kill[original+leftovers]:-0} +
              ${after_kill[original+backup]:-0} + ${after_kill[original+backup+leftovers]:-0} ))
rebuilds=$(( ${after_kill[rebuilt]:-0} + ${after_kill[rebuilt+leftovers]:-0} ))
(( originals > 0 && rebuilds > 0 )) || fail "the kills did not span the conversion"

# The header mending of the unattended repair, killed the same way: a table without
# repeated names whose count is one short and whose last record is cut in half, mended as a
# patch (a copy of its bytes beside it with the count set, the half record cut and the end
# byte after the records, put in place by one rename). After each kill the table in place is
# the original or the mended table, the backup absent or whole; the run that follows mends
# it, leaving no temporary file.
header_kills=${CAMPOFIX_HEADER_KILLS:-30}
rm -rf "$tmp/original" "$tmp/work"
mkdir -p "$tmp/original/firma1"
$check make-header "$tmp/original/firma1" "$records"
cp -a "$tmp/original" "$tmp/work"
repair() { (cd "$tmp/work" && exec "$bin" --repair --first 1 --last 1 --yes </dev/null >/dev/null 2>&1); }
started=$(now_ms)
status=0
repair || status=$?
(( status == 1 )) || fail "the header repair ended with status $status"
repair_ms=$(( $(now_ms) - started ))
cp "$tmp/work/firma1/GRANDE.DBF" "$tmp/mended.dbf"
$check verify-header "$tmp/mended.dbf" "$records" "$tmp/original/firma1/GRANDE.DBF"
restore_original

declare -A header_after_kill=()
declare -A header_after_second=()
# kill_repair I N: --repair started and killed at a random moment of the I-th of N equal
# slices of 1.2 runs of $repair_ms.
kill_repair() {
  (cd "$tmp/work" && exec "$bin" --repair --first 1 --last 1 --yes </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep "$(awk -v i="$1" -v n="$2" -v r="$RANDOM" -v ms="$repair_ms" \
    'BEGIN { printf "%.3f", (i + r / 32768) / n * ms * 1.2 / 1000 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
for i in $(seq 0 $(( header_kills - 1 ))); do
  kill_repair "$i" "$header_kills"
  state=$($check check "$tmp/work" "$tmp/original" "$tmp/mended.dbf") ||
    fail "after a kill of the header repair: $state"
  header_after_kill[$state]=$(( ${header_after_kill[$state]:-0} + 1 ))
  status=0
  repair || status=$?
  (( status == 0 || status == 1 )) || fail "the header repair after a kill ended with $status"
  outcome=$($check second "$tmp/work" "$tmp/original" "$tmp/mended.dbf") ||
    fail "after the header repair that followed a kill ($state): $outcome"
  header_after_second[$outcome]=$(( ${header_after_second[$outcome]:-0} + 1 ))
  restore_original
done
echo "kill_test: $header_kills kills of the header repair in runs of ${repair_ms} ms"
echo "kill_test: after the kill:$(summary header_after_kill); 0 unsafe"
echo "kill_test: after the second run:$(summary header_after_second); 0 refused, 0 temporaries left"
originals=$(( ${header_after_kill[original]:-0} + ${header_after_kill[original+leftovers]:-0} +
              ${header_after_kill[original+backup]:-0} +
              ${header_after_kill[original+backup+leftovers]:-0} ))
mended=$(( ${header_after_kill[rebuilt]:-0} + ${header_after_kill[rebuilt+leftovers]:-0} ))
(( originals > 0 && mended > 0 )) || fail "the kills did not span the header repair"

# The memo mend of the unattended repair, killed the same way: a table without repeated names
# whose memo file's next free block is inside the blocks in use and one of whose references
# is past the memo file's end; the memo file is mended as a copy of its bytes beside it with
# its next free block set, the reference set blank in a patch of the table, each put in place
# by one rename. After each kill the table and the memo file in place are each the original
# or the mended one, their backups absent or whole; the run that follows mends both.
memo_kills=${CAMPOFIX_MEMO_KILLS:-30}
rm -rf "$tmp/original" "$tmp/work"
mkdir -p "$tmp/original/firma1"
$check make-memo "$tmp/original/firma1" "$records"
cp -a "$tmp/original" "$tmp/work"
restore_memo_original() {
  mv "$tmp/work/firma1/ok/GRANDE.DBF" "$tmp/work/firma1/ok/GRANDE.DBT" "$tmp/work/firma1/"
  rmdir "$tmp/work/firma1/ok"
  rm -f "$tmp/work/converte.txt" "$tmp/work/divergencias.csv"
}
started=$(now_ms)
status=0
repair || status=$?
(( status == 1 )) || fail "the memo repair ended with status $status"
repair_ms=$(( $(now_ms) - started ))
cp "$tmp/work/firma1/GRANDE.DBF" "$tmp/mended.DBF"
cp "$tmp/work/firma1/GRANDE.DBT" "$tmp/mended.DBT"
$check second-memo "$tmp/work" "$tmp/original" "$tmp/mended" >/dev/null || fail "the memo repair"
cmp -s "$tmp/mended.DBT" "$tmp/original/firma1/GRANDE.DBT" && fail "the memo file was not mended"
restore_memo_original

declare -A memo_after_kill=()
for i in $(seq 0 $(( memo_kills - 1 ))); do
  kill_repair "$i" "$memo_kills"
  state=$($check check-memo "$tmp/work" "$tmp/original" "$tmp/mended") ||
    fail "after a kill of the memo repair: $state"
  memo_after_kill[$state]=$(( ${memo_after_kill[$state]:-0} + 1 ))
  status=0
  repair || status=$?
  (( status == 0 || status == 1 )) || fail "the memo repair after a kill ($state) ended with $status"
  $check second-memo "$tmp/work" "$tmp/original" "$tmp/mended" >/dev/null ||
    fail "after the memo repair that followed a kill ($state)"
  restore_memo_original
done
echo "kill_test: $memo_kills kills of the memo repair in runs of ${repair_ms} ms"
echo "kill_test: after the kill:$(summary memo_after_kill); 0 unsafe; each mended by the next run"
echo "kill_test: ok"
