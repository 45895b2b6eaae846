#!/usr/bin/env bash
# The conversion of one damaged table on file systems made for the run: tmpfs (where no
# disk stands in the way, so the program's own cost shows), XFS with reflink and btrfs
# (where the backup is a clone) and ext4 (where it is copied in the kernel), each made on a
# loop file as root, unmounted and removed after. Cases, made once on the real disk and
# copied in before each run:
#   realistic  1 GB table, later copies empty or equal to the first, 1 record in 100
#              disagreeing
#   worst      1 GB table whose copies disagree in every record
#   memo       the realistic 1 GB table with two memo fields and a 2 GB memo file
#   many       1,000 realistic tables of 1 MB in 20 companies, by the program itself
#              (campofix --repair --yes)
# Each run of a case measures, one after the other on the same file system, the least a
# durable backup and rebuild must write (two `dd bs=1M conv=fsync` of each of its files;
# for many, each table copied twice with a flush by one process), the conversion with
# --jobs 1 and with each --jobs of JOBS: wall, user and system CPU. It prints the medians of
# RUNS runs, the ratios of the walls paired run by run (their median), the machine's load
# (uptime's last minute) before, at each run and after, and the peak memory, the largest of
# the runs. On tmpfs a further run of each big case with the last of JOBS is profiled with
# perf and split into the conversion's stages, with their time line: which thread ran which
# stage when, where one waited, and which thread is the next bottleneck (stage_profile.py).
# Where loop mounts (or root) are refused, a line says so and that file system is left out.
# CONVERSION_BENCH_FS (default "tmpfs xfs btrfs ext4"), CONVERSION_BENCH_CASES (default
# "realistic worst memo many"), CONVERSION_BENCH_RUNS (default 3), CONVERSION_BENCH_JOBS
# (default "2 4"), CONVERSION_BENCH_BYTES (table, default 1000000000) and CONVERSION_BENCH_MEMO
# (default 2000000000) override.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/rebuild_bench
program=$build/src/campofix
runs=${CONVERSION_BENCH_RUNS:-3}
jobs=${CONVERSION_BENCH_JOBS:-2 4}
profiled=${jobs##* }
bytes=${CONVERSION_BENCH_BYTES:-1000000000}
memo_bytes=${CONVERSION_BENCH_MEMO:-2000000000}
filesystems=${CONVERSION_BENCH_FS:-tmpfs xfs btrfs ext4}
cases=${CONVERSION_BENCH_CASES:-realistic worst memo many}
out=$here/out/conversion
mnt=$out/mnt
mounted=""

cleanup() {
  if [[ -n $mounted ]]; then umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out/pristine" "$mnt"

for name in $cases; do
  case $name in
    realistic | worst) "$bench" make "$out/pristine/$name" "$bytes" "$name" >/dev/null ;;
    memo) "$bench" make-memo "$out/pristine/$name" "$bytes" "$memo_bytes" >/dev/null ;;
    many)
      for company in $(seq 1 20); do
        "$bench" make-many "$out/pristine/part" 50 1000000 >/dev/null
        mkdir -p "$out/pristine/many"
        mv "$out/pristine/part/firma1" "$out/pristine/many/firma$company"
        rm -rf "$out/pristine/part"
      done
      ;;
    *) echo "no case $name" >&2 && exit 2 ;;
  esac
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load() { cut -d' ' -f1 /proc/loadavg; }

# Two durable copies of every table file of work dir $1 (many: by one process); "wall user
# sys" on stdout.
two_copies() {
  local files
  files=$(find "$1" -maxdepth 2 -path '*/firma*' -type f -name '*.DB?' | sort)
  if [[ $2 == many ]]; then
    /usr/bin/time -f "%e %U %S" python3 -c '
import os, shutil, sys
for name in sys.argv[2:]:
    for copy in ("dd1", "dd2"):
        target = os.path.join(sys.argv[1], copy)
        shutil.copyfile(name, target)
        with open(target, "rb+") as f:
            os.fsync(f.fileno())
        os.remove(target)' "$mnt" $files 2>&1 >/dev/null | tail -1
    return
  fi
  /usr/bin/time -f "%e %U %S" bash -c '
    for file in '"$(printf '%q ' $files)"'; do
      dd if="$file" of="'"$mnt"'/dd1" bs=1M conv=fsync status=none
      dd if="$file" of="'"$mnt"'/dd2" bs=1M conv=fsync status=none
      rm -f "'"$mnt"'/dd1" "'"$mnt"'/dd2"
    done' 2>&1 >/dev/null | tail -1
}

# The conversion of work dir $1 (case $2) with $3 jobs; "wall user sys peak_kib" on stdout.
convert() {
  local figures
  if [[ $2 == many ]]; then
    figures=$( (cd "$1" && /usr/bin/time -f "%e %U %S %M" "$program" --repair --first 1 --last 20 \
      --yes --jobs "$3") 2>&1 >/dev/null | tail -1)
  else
    figures=$( (cd "$mnt" && /usr/bin/time -f "%e %U %S %M" "$bench" convert "$(basename "$1")" "$3") \
      2>&1 >/dev/null | tail -1)
  fi
  [[ -n $(find "$1/firma1/ok" -name '*.DBF' -print -quit 2>/dev/null) ]] || {
    echo "the conversion made no backup: $figures" >&2
    exit 1
  }
  echo "$figures"
}

fresh() {
  rm -rf "$mnt/work"
  cp -r "$out/pristine/$1" "$mnt/work"
  sync
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

measure_case() {
  local fs=$1 name=$2 work=$mnt/work run copies one figures n
  local dd_walls=() one_walls=() one_ratios=() loads=()
  local -A walls=() users=() syss=() ratios=() paired=() peaks=()
  local peak=0 load_before
  load_before=$(load)
  for ((run = 1; run <= runs; run++)); do
    loads+=("$(load)")
    fresh "$name"
    copies=$(two_copies "$work" "$name")
    fresh "$name"
    one=$(convert "$work" "$name" 1)
    read -r one_wall _ _ one_kib <<<"$one"
    dd_walls+=("${copies%% *}")
    one_walls+=("$one_wall")
    one_ratios+=("$(ratio "$one_wall" "${copies%% *}")")
    ((one_kib > peak)) && peak=$one_kib
    for n in $jobs; do
      fresh "$name"
      figures=$(convert "$work" "$name" "$n")
      read -r wall user sys kib <<<"$figures"
      walls[$n]+="$wall "
      users[$n]+="$user "
      syss[$n]+="$sys "
      ratios[$n]+="$(ratio "$wall" "${copies%% *}") "
      paired[$n]+="$(ratio "$wall" "$one_wall") "
      ((kib > ${peaks[$n]:-0})) && peaks[$n]=$kib
    done
  done
  local m_dd m_one
  m_dd=$(printf '%s\n' "${dd_walls[@]}" | median)
  m_one=$(printf '%s\n' "${one_walls[@]}" | median)
  printf '%-6s %-9s copies %6.2f s  jobs 1 %6.2f s (ratio %s)  peak %5.1f MiB  load %s (runs: %s)\n' \
    "$fs" "$name" "$m_dd" "$m_one" "$(printf '%s\n' "${one_ratios[@]}" | median)" \
    "$(mib "$peak")" "$load_before-$(load)" "${loads[*]}"
  for n in $jobs; do
    printf '                 jobs %-3d %6.2f s (user %5.2f, sys %5.2f)  peak %5.1f MiB  ratio to the copies %s, to jobs 1 %s (run by run: %s)\n' \
      "$n" "$(tr ' ' '\n' <<<"${walls[$n]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${users[$n]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${syss[$n]}" | grep . | median)" "$(mib "${peaks[$n]}")" \
      "$(tr ' ' '\n' <<<"${ratios[$n]}" | grep . | median)" \
      "$(tr ' ' '\n' <<<"${paired[$n]}" | grep . | median)" "${paired[$n]% }"
  done
  if [[ $fs == tmpfs && $name != many ]] && command -v perf >/dev/null; then
    profile_case "$name"
  fi
  rm -rf "$work"
}

# One more conversion under perf, its CPU split into stages.
profile_case() {
  local work=$mnt/work
  rm -rf "$work"
  cp -r "$out/pristine/$1" "$work"
  if (cd "$mnt" && perf record -q -F 1000 --call-graph dwarf,32768 -o "$out/perf.data" \
    "$bench" convert work "$profiled" >/dev/null 2>&1); then
    echo "       stages of $1 on tmpfs with --jobs $profiled (perf, CPU):"
    perf script -i "$out/perf.data" 2>/dev/null | python3 "$here/stage_profile.py" 1000 100
  else
    echo "       (perf could not profile here)"
  fi
  rm -f "$out/perf.data"
}

make_fs() {
  local fs=$1 image=$out/$1.img
  if [[ $(id -u) != 0 ]]; then
    echo "$fs: skipped, mounting needs root"
    return 1
  fi
  if [[ $fs == tmpfs ]]; then
    mount -t tmpfs -o size=12g campofix-bench "$mnt" 2>/dev/null || {
      echo "tmpfs: skipped, the mount was refused"
      return 1
    }
  else
    truncate -s 14G "$image"
    case $fs in
      xfs) mkfs.xfs -q -f -m reflink=1 "$image" >/dev/null 2>&1 ;;
      btrfs) mkfs.btrfs -q -f "$image" >/dev/null 2>&1 ;;
      ext4) mkfs.ext4 -q -F "$image" >/dev/null 2>&1 ;;
    esac || {
      echo "$fs: skipped, mkfs failed"
      rm -f "$image"
      return 1
    }
    mount -o loop "$image" "$mnt" 2>/dev/null || {
      echo "$fs: skipped, the loop mount was refused"
      rm -f "$image"
      return 1
    }
  fi
  mounted=$fs
}

drop_fs() {
  umount "$mnt"
  mounted=""
  rm -f "$out/$1.img"
}

echo "conversion beside two durable copies of its files, median of $runs ($(date -u +%H:%M) UTC)"
for fs in $filesystems; do
  make_fs "$fs" || continue
  for name in $cases; do measure_case "$fs" "$name"; done
  drop_fs "$fs"
done
