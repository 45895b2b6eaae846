#!/usr/bin/env bash
# The run form in a real terminal (tmux, 80x25): the texts and the fields in place, Esc
# ends with status 0 and writes nothing, Ctrl+C cancels instead of killing, SIGTERM
# restores the terminal, and the terminal's modes are as before each time. Without a
# terminal the program says so, names the commands that need none, and ends with status 2.
set -euo pipefail

source "$(dirname "$0")/tmux_lib.sh"
e2e_init form

# Starts campofix in a fresh session inside directory $1; the pane's shell records the
# terminal modes before and after, and the exit status.
start() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$tmp/runner.sh" <<RUNNER
cd '$dir'
stty -a >'$tmp/before'
'$bin'
echo \$? >'$tmp/status'
stty -a >'$tmp/after'
exec sleep 600
RUNNER
  rm -f "$tmp/status" "$tmp/before" "$tmp/after"
  start_pane "$dir" "bash '$tmp/runner.sh'"
  wait_for "Confirma:"
}

ended_with() {
  wait_for_file "$tmp/after"
  [[ $(cat "$tmp/status") == "$1" ]] || fail "exit status $(cat "$tmp/status"), not $1"
  diff "$tmp/before" "$tmp/after" >&2 || fail "the terminal modes differ after the end"
}

# 1. The form as the operator sees it, then Esc.
start "$tmp/work"
form=$(screen)
row() { sed -n "$(($1 + 1))p" <<<"$form"; }
expect_row() {
  [[ "$(row "$1")" == "$2" ]] || fail "row $1 is '$(row "$1")', not '$2'"
}
expect_row 8 "        ╔═Fix de campos duplicados no DBF═══════════════════╗"
expect_row 9 "        ║                                                   ║"
expect_row 10 "        ║ Empresa Inicial:   1                              ║"
expect_row 11 "        ║ Empresa Final..:   1                              ║"
expect_row 12 "        ║ Confirma: N                                       ║"
expect_row 13 "        ╚═══════════════════════════════════════════════════╝"
coloured=$(screen -e | sed -n 11p)
grep -qF $'\e[30m\e[47m  1' <<<"$coloured" || fail "field 1 is not black on white: $coloured"
grep -qF $'\e[37m\e[44m' <<<"$coloured" || fail "the prompt is not white on blue: $coloured"
cursor=$(tmux -L "$socket" display -p -t "$pane" '#{cursor_y},#{cursor_x},#{cursor_flag}')
[[ $cursor == "10,27,1" ]] || fail "cursor at $cursor, not in field 1"

keys Escape
ended_with 0
[[ -z "$(ls -A "$tmp/work")" ]] || fail "Esc left files behind: $(ls -A "$tmp/work")"

# 2. Keys typed reach the form; X fails the confirmation and stays, Esc then ends.
start "$tmp/work"
keys 0 0 2 0 0 5 X
wait_for "Confirma: X"
wait_for "Empresa Final..:   5"
keys Escape
ended_with 0

# 3. A resized terminal keeps the form going; Ctrl+C is the cancel key, not a killing
# signal.

start "$tmp/work"
tmux -L "$socket" resize-window -t "$pane" -x 50 -y 12
tmux -L "$socket" resize-window -t "$pane" -x 80 -y 25
# The form's last row again, drawn once the program has the size back.
wait_for "╚═══════════════════════════════════════════════════╝"
keys 0 0 7
wait_for "Empresa Inicial:   7"
keys C-c
ended_with 0

# 4. SIGTERM ends it by that signal with the terminal restored.
start "$tmp/work"
program=$(pane_program)
kill -TERM "$program"
ended_with 143

# 5. No terminal: its line on stderr and the commands that need none, status 2, nothing
# written.
mkdir "$tmp/bare"
run_without_terminal "$tmp/bare"
[[ $status == 2 ]] || fail "without a terminal the status is $status, not 2"
[[ $(wc -l <"$tmp/err") == 3 ]] || fail "stderr is not three lines: $(cat "$tmp/err")"
grep -qF "'campofix --check'" "$tmp/err" && grep -qF "'campofix --repair --first N --last M --yes'" "$tmp/err" ||
  fail "stderr does not name the commands without a terminal: $(cat "$tmp/err")"
[[ ! -s "$tmp/out" ]] || fail "stdout is not empty"
[[ -z "$(ls -A "$tmp/bare")" ]] || fail "files were created without a terminal"

echo "form_test: ok"
