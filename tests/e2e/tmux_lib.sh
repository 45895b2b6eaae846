# Shared by the tests that drive the real binary in tmux: a private tmux server, a temporary
# directory removed on exit, and helpers to start a pane, read its screen and wait for a text.
# Source it, then call e2e_init NAME. A test may set e2e_on_exit to a command run at exit.

e2e_init() {
  bin=${CAMPOFIX_BIN:?}
  tmp=$(mktemp -d)
  e2e_name=$1
  e2e_runs=0
  socket="campofix-$e2e_name-$$-0"
  pane=run
  e2e_on_exit=""
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [[ -n $e2e_on_exit ]]; then eval "$e2e_on_exit"; fi
  rm -rf "$tmp"
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -p -t "$pane" >&2 2>/dev/null || true
  exit 1
}

# The pane's screen as text (extra capture-pane options may follow, e.g. -e for colours).
screen() { tmux -L "$socket" capture-pane -p -t "$pane" "$@" 2>/dev/null; }

keys() { tmux -L "$socket" send-keys -t "$pane" "$@"; }

# Waits until the screen shows the text (a fixed string), for at most 20 s.
wait_for() {
  for _ in $(seq 400); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
}

# Starts a shell command in a fresh 80x25 pane inside directory $1. Every start gets a
# fresh server: restarting one on the same socket races its exit.
start_pane() {
  local dir=$1
  shift
  tmux -L "$socket" kill-server 2>/dev/null || true
  e2e_runs=$((e2e_runs + 1))
  socket="campofix-$e2e_name-$$-$e2e_runs"
  tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 80 -y 25 -c "$dir" "$*"
}

# Starts a shell command as start_pane does, and every byte the pane is given from its start
# on is kept in file $2 as it came (the lines written over themselves too): the command waits
# until the pane is being recorded.
start_recorded_pane() {
  local dir=$1 record=$2
  shift 2
  rm -f "$tmp/recording"
  start_pane "$dir" "while [ ! -e '$tmp/recording' ]; do sleep 0.05; done; $*"
  tmux -L "$socket" pipe-pane -t "$pane" -o "cat >>'$record'"
  touch "$tmp/recording"
}

# Waits until file $1 is there and not empty, for at most 20 s.
wait_for_file() {
  for _ in $(seq 200); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  fail "$1 never appeared"
}

# Waits (at most 10 s) for the exit status that the pane's shell writes to $tmp/status
# once the program has ended, and fails with the text $2 unless it is $1.
expect_status() {
  local seen
  for _ in $(seq 100); do [[ -s "$tmp/status" ]] && break; sleep 0.1; done
  seen=$(cat "$tmp/status" 2>/dev/null || echo "none: still running")
  [[ $seen == "$1" ]] || fail "$2 (status $seen)"
}

# form_run_past_memo_alerts DIR TABLE...: the form's run of company 1 in DIR, each TABLE's
# missing memo file answered Default, until the viewer, left with Esc (status 0 expected).
form_run_past_memo_alerts() {
  local dir=$1 table
  shift
  rm -f "$tmp/status"
  start_pane "$dir" "'$bin'; echo \$? >'$tmp/status'; sleep 60"
  wait_for "Confirma: N"
  keys 1 Enter 1 Enter S
  for table in "$@"; do
    wait_for "Error DBF/1002  Open error: .\\firma1\\$table.DBT"
    wait_for "Default"
    keys D
  done
  wait_for "Visualiza"
  keys Escape
  expect_status 0 "the form's run did not end with status 0"
}

# The process id of the program that the pane's shell started.
pane_program() {
  local shell program
  shell=$(tmux -L "$socket" display -p -t "$pane" '#{pane_pid}')
  program=$(ps -o pid= --ppid "$shell" | tr -d ' ')
  [[ -n $program ]] || fail "campofix is not running"
  echo "$program"
}

# Runs campofix in directory $1 with no terminal at all: stdin from /dev/null, stdout and
# stderr to $tmp/out and $tmp/err. Sets $status.
run_without_terminal() {
  status=0
  (cd "$1" && "$bin" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
}

# For a run as another user (PREFIX, a setpriv command): bin becomes a copy of the program in
# the test's directory, since the build directory may lie where only root reaches (under
# /root). Where that user cannot run the program even so, the test ends as skipped (77).
program_for_user() {  # program_for_user PREFIX
  cp "$bin" "$tmp/campofix"
  chmod 0755 "$tmp" "$tmp/campofix"
  bin=$tmp/campofix
  if ! $1 "$bin" --version >/dev/null 2>&1; then
    echo "$e2e_name: skipped, $1 cannot run the program here"
    exit 77
  fi
}

# run_unattended DIR WORD...: the program with no terminal in DIR; its stdout in $tmp/out,
# its stderr in $tmp/err, its status in $status. says LINE: $tmp/out holds that whole line.
run_unattended() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && env -u TERM "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
}
says() { grep -qxF -- "$1" "$tmp/out" || fail "the output lacks: $1
in:
$(cat "$tmp/out")"; }
