#!/usr/bin/env bash
# The Windows tests' wine: `start` makes the prefix (wine's C: drive and registry) once per
# build tree and keeps wine's server and services up for the whole run, through one idle
# program, so that no test waits for them and none of them holds a test's output open;
# `stop` ends them.
#   wine_server.sh start|stop HOLDER_EXE
set -euo pipefail
: "${WINEPREFIX:?}"
idle=$WINEPREFIX/idle.pid
case ${1:-} in
  start)
    wineboot --init >/dev/null 2>&1 </dev/null
    nohup wine "$2" idle >/dev/null 2>&1 </dev/null &
    echo $! >"$idle"
    ;;
  stop)
    [[ -s $idle ]] && kill "$(cat "$idle")" 2>/dev/null || true
    rm -f "$idle"
    wineserver -k >/dev/null 2>&1 </dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop HOLDER_EXE" >&2
    exit 2
    ;;
esac
