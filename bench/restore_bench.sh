#!/usr/bin/env bash
# The restore of one rebuilt table of about 240 MB (RESTORE_BENCH_RECORDS overrides; the kill
# test's table) on the real disk: the repair that makes it, the dry run (the copy's rebuild made
# again in memory, only where it differs from the table in place, and compared), the restore
# (made again on disk, compared, the table kept and the copy put back, both verified) and a
# second restore with nothing to do; then the dry run of a table the application changed
# throughout. Wall time and peak memory of each (GNU time). Data under bench/out/, deleted
# afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bin=$build/src/campofix
records=${RESTORE_BENCH_RECORDS:-800000}
out=$here/out/restore
rm -rf "$out"
mkdir -p "$out/firma1"
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 "$here/../tests/e2e/kill_check.py" make "$out/firma1" "$records"
echo "restore_bench: table of $(( $(stat -c %s "$out/firma1/GRANDE.DBF") / 1000000 )) MB"
# step NAME WORD...: one run without a terminal, its time and peak memory; tables done or
# refused (1, 4) are its ends, any other status fails the bench.
step() {
  local name=$1
  shift
  sync
  (cd "$out" && env -u TERM /usr/bin/time -f "%e %M" -o "$out/time" "$bin" "$@" </dev/null \
    >/dev/null 2>&1) || { local status=$?; (( status == 1 || status == 4 || status == 5 )); }
  read -r seconds kilobytes < <(tail -n 1 "$out/time")
  printf 'restore_bench: %-22s %6.2f s  %7d KB peak\n' "$name" "$seconds" "$kilobytes"
}
step "repair" --repair --first 1 --last 1 --yes
step "restore --dry-run" --restore --first 1 --last 1 --dry-run
step "restore" --restore --first 1 --last 1
step "restore, nothing to do" --restore --first 1 --last 1
# A table the application changed throughout since the repair (one byte of every record): the
# dry run keeps in memory the runs of bytes that differ, so here its memory grows with the
# records changed, a few bytes each.
step "repair again" --repair --first 1 --last 1 --yes
/usr/bin/python3 - "$out/firma1/GRANDE.DBF" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    data = bytearray(f.read())
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    for at in range(header + length - 1, header + count * length, length):
        data[at] = 0x21 if data[at] != 0x21 else 0x22
    f.seek(0)
    f.write(data)
PY
step "dry run, all changed" --restore --first 1 --last 1 --dry-run
