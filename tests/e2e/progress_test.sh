#!/usr/bin/env bash
# How far the work on a long table has come, on the real binary in a real terminal (tmux,
# 80x25), over a table that takes about two seconds (600000 records of 254 one-letter
# fields, each name twice): in the form's run two rows below "Firma:" while the table runs,
# gone before the viewer; for --repair on standard error, written over itself and taken
# away at the end, never in the redirected report; with the report on the same terminal,
# each line of it once; and with standard error redirected, nothing of it at all.
set -euo pipefail

source "$(dirname "$0")/tmux_lib.sh"
e2e_init progress

# DIR/firma1/LARGA.DBF.
make_long_table() {
  mkdir -p "$1/firma1"
  /usr/bin/python3 - "$1/firma1/LARGA.DBF" "$(dirname "$0")" <<'PYTHON'
import sys
sys.path.insert(0, sys.argv[2])
from kill_check import write_table
fields = [(b"C%03d" % (i // 2), b"C", 1, 0) for i in range(254)]
record = b" " + b"x" * len(fields)
write_table(sys.argv[1], fields, 600000, (record for _ in range(600000)), b"\x1a")
PYTHON
}
make_long_table "$tmp/original"

# Waits for the pane's shell to write the exit status, for at most 3 minutes (a sanitized
# build takes many times as long as a plain one over the table).
wait_for_status() {
  for _ in $(seq 1800); do [[ -s "$tmp/status" ]] && return 0; sleep 0.1; done
  fail "$1 did not end"
}

# --- the form's run: the table's steps on row 12 from column 10 while it runs (on one
# thread: with its records merged on several the table is done before a second has passed,
# and a table that quick shows no steps)
cp -a "$tmp/original" "$tmp/form"
start_pane "$tmp/form" "'$bin' --jobs 1; echo \$? >'$tmp/status'; sleep 60"
wait_for "Confirma: N"
keys 1 Enter 1 Enter S
status_rows=""
for _ in $(seq 9000); do
  shown=$(screen)
  grep -qF "Visualiza" <<<"$shown" && break
  row=$(sed -n 13p <<<"$shown")
  [[ $row == "          LARGA.DBF: "*%* ]] && status_rows+="$row"$'\n'
  sleep 0.02
done
[[ -n $status_rows ]] || fail "the run screen never showed the long table's steps"
grep -qF "reconstrução" <<<"$status_rows" || fail "no rebuild among the steps shown: $status_rows"
wait_for "Visualiza"
! screen | grep -qF "LARGA.DBF:" || fail "the steps outlasted the run screen"
keys Escape
expect_status 0 "the form's run did not end with status 0"

# --- --repair with standard error on the terminal, the report redirected
cp -a "$tmp/original" "$tmp/watched"
rm -f "$tmp/status"
start_recorded_pane "$tmp/watched" "$tmp/watched.seen" \
  "'$bin' --repair --first 1 --last 1 --yes >'$tmp/watched.out'; echo \$? >'$tmp/status'; sleep 60"
wait_for_status "the watched repair"
expect_status 1 "the watched repair"
seen=$(tr '\r' '\n' <"$tmp/watched.seen" | sed 's/ *$//')
grep -qE "^firma1/LARGA.DBF: .*reconstrução [0-9]+%" <<<"$seen" ||
  fail "the repair's steps never showed: $seen"
[[ -z "$(screen | tr -d '[:space:]')" ]] || fail "the progress line outlasted the repair"
! grep -q $'\r' "$tmp/watched.out" || fail "the progress line went into the redirected report"
grep -qxF "firma1/LARGA.DBF: reconstruída" "$tmp/watched.out" || fail "$(cat "$tmp/watched.out")"

# --- --check with the report and the progress on one terminal: each line of the report
# once, as a redirected check writes it, and nothing else left (the long lines joined again,
# the lines scrolled away too)
(cd "$tmp/original" && "$bin" --check </dev/null >"$tmp/check.out" 2>"$tmp/check.err") || true
[[ ! -s "$tmp/check.err" ]] || fail "a check without a terminal wrote on stderr: $(cat "$tmp/check.err")"
rm -f "$tmp/status"
start_pane "$tmp/original" "'$bin' --check; echo \$? >'$tmp/status'; sleep 60"
wait_for_status "the check on the terminal"
diff <(screen -J -S - | sed 's/ *$//' | grep -v '^$') <(grep -v '^$' "$tmp/check.out") >&2 ||
  fail "the check on a terminal did not show its report once, as written without one"
echo "progress_test: ok"
