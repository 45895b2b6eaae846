#!/usr/bin/env bash
# A terminal that changes size, in tmux: the program started at 80x25 is shrunk and grown
# while the form waits and while the viewer waits, and after each change its screen (text,
# colours and cursor) becomes exactly the screen of the program started at that size and
# given the same keys. Back at 80x25 it is the screen it began with.
set -euo pipefail

source "$(dirname "$0")/tmux_lib.sh"
e2e_init terminal_size

# Starts campofix in a fresh pane of $1 columns by $2 rows inside a new directory $3.
start_at() {
  local columns=$1 rows=$2 dir=$3
  mkdir -p "$dir"
  tmux -L "$socket" kill-server 2>/dev/null || true
  e2e_runs=$((e2e_runs + 1))
  socket="campofix-$e2e_name-$$-$e2e_runs"
  tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x "$columns" -y "$rows" -c "$dir" \
    "'$bin'; sleep 600"
}

# The screen with its colours, and the cursor.
snapshot() {
  screen -e
  tmux -L "$socket" display -p -t "$pane" '#{cursor_x},#{cursor_y},#{cursor_flag}'
}

# Waits until the screen has stopped changing.
settle() {
  local last="" now same=0
  for _ in $(seq 100); do
    now=$(snapshot)
    if [[ $now == "$last" ]]; then
      same=$((same + 1))
      [[ $same -ge 3 ]] && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
  fail "the screen never settled"
}

# Waits until the snapshot is the one in file $1.
wait_snapshot() {
  for _ in $(seq 100); do
    [[ "$(snapshot)" == "$(cat "$1")" ]] && return 0
    sleep 0.1
  done
  diff <(snapshot) "$1" >&2 || true
  fail "$2: the screen is not the one of a start at that size"
}

# The keys of each stage, each waited for before the next.
form_keys() {
  wait_for "Empresa Inicial:"
  keys IC
  keys 5
  wait_for "Inicial: 5"
  settle
}

viewer_keys() {
  form_keys
  keys Enter 7 Enter S
  wait_for "Visualiza"
  settle
  keys Down
  settle
  keys Down
  settle
}

# For each stage: the screens of fresh starts at each size, then one program started at
# 80x25 taken through the sizes in turn.
check_stage() {
  local stage=$1
  shift
  local size
  for size in 80x25 "$@"; do
    start_at "${size%x*}" "${size#*x}" "$tmp/$stage-$size"
    "${stage}_keys"
    snapshot >"$tmp/$stage-$size.expected"
  done
  start_at 80 25 "$tmp/$stage-resized"
  "${stage}_keys"
  for size in "$@" 80x25; do
    tmux -L "$socket" resize-window -t "$pane" -x "${size%x*}" -y "${size#*x}"
    wait_snapshot "$tmp/$stage-$size.expected" "$stage at $size"
  done
}

check_stage form 50x12 100x30 60x20
check_stage viewer 100x30 60x20 90x15 120x40

echo "terminal_size_test: ok"
