#!/usr/bin/env bash
# The same conversion by the Linux program and by campofix.exe under wine: one damaged
# table (rebuild_bench make: 40 fields, four names twice) of 10 MB and 100 MB, converted
# with --repair --yes on the real disk, each program on its own copy. Wine's figure is the
# Windows program's code plus wine's translation of each call; it is not a Windows figure.
# Needs the Windows build (make windows); without it, says so and measures nothing. Data
# under bench/out/, deleted afterwards. WINDOWS_BENCH_SIZES overrides the sizes (bytes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
windows=${CAMPOFIX_WINDOWS_BUILD_DIR:-$here/../build/windows}
exe=$windows/campofix.exe
if [[ ! -x $exe ]] || ! command -v wine >/dev/null; then
  echo "windows_rebuild: no $exe or no wine here (make windows); nothing measured"
  exit 0
fi
out=$here/out/windows
rm -rf "$out"
mkdir -p "$out"
# A wine prefix of its own, so that ending its server touches no test run.
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
cd "$out"
wineboot --init >/dev/null 2>&1 </dev/null

ms() { date +%s%3N; }

# Converts work dir $1 with the command that follows; prints the milliseconds.
convert() {
  local work=$1 start status=0
  shift
  sync
  start=$(ms)
  (cd "$work" && "$@" --repair --first 1 --last 1 --yes >/dev/null 2>&1 </dev/null) || status=$?
  local took=$(($(ms) - start))
  [[ -f $work/firma1/ok/GRANDE.DBF ]] || {
    echo "the table was not converted (status $status)" >&2
    exit 1
  }
  echo "$took"
}

# A started wine costs its own start-up: measured once, apart.
start=$(ms)
wine "$exe" --version >/dev/null 2>&1 </dev/null
echo "wine start-up of campofix.exe --version: $(($(ms) - start)) ms"
for bytes in ${WINDOWS_BENCH_SIZES:-10000000 100000000}; do
  "$build/bench/rebuild_bench" make linux "$bytes"
  cp -r linux wine
  linux_ms=$(convert linux "$build/src/campofix")
  wine_ms=$(convert wine wine "$exe")
  echo "$bytes bytes: Linux $linux_ms ms, campofix.exe under wine $wine_ms ms," \
    "ratio $(awk -v a="$wine_ms" -v b="$linux_ms" 'BEGIN { printf "%.2f", a / b }')"
  cmp -s linux/firma1/GRANDE.DBF wine/firma1/GRANDE.DBF ||
    echo "  the two rebuilt tables differ" >&2
  rm -rf linux wine
done
