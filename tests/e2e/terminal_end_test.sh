#!/usr/bin/env bash
# The terminal is given back on every way a signal ends the program: each signal below is
# sent while the form waits, and afterwards the program has ended by that signal, the
# terminal's modes (stty -a) are as before and the alternate screen is off. A terminal
# type without cursor addressing is refused before anything is touched.
set -euo pipefail

source "$(dirname "$0")/tmux_lib.sh"
e2e_init terminal_end

# Runs campofix in a fresh pane in directory $1 with the environment assignments that
# follow; the pane's shell records the modes before and after, the status and stderr.
start() {
  local dir=$1
  shift
  mkdir -p "$dir"
  # A sanitizer build would otherwise take the faults for its own report and status.
  cat >"$tmp/runner.sh" <<RUNNER
ulimit -c 0
export ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0
cd '$dir'
stty -a >'$tmp/before'
env $* '$bin' 2>'$tmp/err'
echo \$? >'$tmp/status'
stty -a >'$tmp/after'
exec sleep 600
RUNNER
  rm -f "$tmp/status" "$tmp/before" "$tmp/after" "$tmp/err"
  start_pane "$dir" "bash '$tmp/runner.sh'"
}

ended_as_before() {
  local status=$1 what=$2
  wait_for_file "$tmp/after"
  [[ $(cat "$tmp/status") == "$status" ]] || fail "$what: status $(cat "$tmp/status"), not $status"
  diff "$tmp/before" "$tmp/after" >&2 || fail "$what: the terminal modes differ after the end"
  local alternate
  alternate=$(tmux -L "$socket" display -p -t "$pane" '#{alternate_on}')
  [[ $alternate == 0 ]] || fail "$what: the alternate screen is still on"
}

# 1. Each signal, while the form waits for a key.
for signal in QUIT INT HUP TERM SEGV BUS ABRT; do
  start "$tmp/work"
  wait_for "Confirma:"
  program=$(pane_program)
  kill "-$signal" "$program"
  ended_as_before $((128 + $(kill -l "$signal"))) "SIG$signal"
done
[[ -z "$(ls -A "$tmp/work")" ]] || fail "a signal at the form left files: $(ls -A "$tmp/work")"

# 2. A signal ignored by whoever started the program stays ignored.
start "$tmp/work" "--ignore-signal=QUIT"
wait_for "Confirma:"
program=$(pane_program)
kill -QUIT "$program"
sleep 0.3
[[ ! -e "$tmp/status" ]] || fail "an ignored SIGQUIT ended the program"
keys Escape
ended_as_before 0 "Esc after an ignored SIGQUIT"

# 3. Terminal types that cannot move the cursor: dumb, and one of our own making that
# has every other capability a screen program uses. Its line on stderr and the commands that
# need no terminal, status 2, the screen and the modes untouched, nothing written.
tic -x -o "$tmp/terminfo" - <<'ENTRY'
nocup|a screen with no cursor addressing,
	am, cols#80, lines#25, clear=\E[H\E[2J, el=\E[K, smcup=\E[?1049h, rmcup=\E[?1049l,
	sgr0=\E[m, bold=\E[1m, rev=\E[7m, cnorm=\E[?25h, civis=\E[?25l,
ENTRY
without_terminal="Sem um terminal utilizável, examine com 'campofix --check' e repare com
'campofix --repair --first N --last M --yes'; veja 'campofix --help'."
for type in dumb nocup; do
  start "$tmp/plain" "TERM=$type" "TERMINFO='$tmp/terminfo'"
  ended_as_before 2 "TERM=$type"
  [[ $(tail -n +2 "$tmp/err") == "$without_terminal" ]] ||
    fail "TERM=$type: stderr does not name the commands without a terminal: $(cat "$tmp/err")"
  grep -qF "\"$type\"" "$tmp/err" || fail "TERM=$type: stderr does not name the type: $(cat "$tmp/err")"
  [[ -z "$(screen | tr -d ' \n')" ]] || fail "TERM=$type: something was drawn"
  [[ -z "$(ls -A "$tmp/plain")" ]] || fail "TERM=$type: files were created"
done

echo "terminal_end_test: ok"
