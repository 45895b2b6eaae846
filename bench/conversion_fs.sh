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
#   many       200 realistic tables of 200 KB in one company
# Each is measured beside two `dd bs=1M conv=fsync` of each of its files on the same file
# system (the least a durable backup and rebuild must write), median of RUNS runs: wall,
# user and system CPU, and the ratio of the walls. On tmpfs a further run of each big case
# is profiled with perf and split into the conversion's stages (stage_profile.py).
# Peak memory is the largest of the runs. Where loop mounts (or root) are refused, a line
# says so and that file system is left out.
# CONVERSION_BENCH_FS (default "tmpfs xfs btrfs ext4"), CONVERSION_BENCH_CASES (default
# "realistic worst memo many"), CONVERSION_BENCH_RUNS (default 3), CONVERSION_BENCH_BYTES
# (table, default 1000000000) and CONVERSION_BENCH_MEMO (default 2000000000) override.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CAMPOFIX_BUILD_DIR:-$here/../build/default}
bench=$build/bench/rebuild_bench
runs=${CONVERSION_BENCH_RUNS:-3}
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
    many) "$bench" make-many "$out/pristine/$name" 200 200000 >/dev/null ;;
    *) echo "no case $name" >&2 && exit 2 ;;
  esac
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Two durable copies of every table file of work dir $1; "wall user sys" on stdout.
two_dd() {
  local files
  files=$(find "$1/firma1" -maxdepth 1 -type f | sort)
  /usr/bin/time -f "%e %U %S" bash -c '
    for file in '"$(printf '%q ' $files)"'; do
      dd if="$file" of="'"$mnt"'/dd1" bs=1M conv=fsync status=none
      dd if="$file" of="'"$mnt"'/dd2" bs=1M conv=fsync status=none
      rm -f "'"$mnt"'/dd1" "'"$mnt"'/dd2"
    done' 2>&1 >/dev/null | tail -1
}

# The conversion of work dir $1; "wall user sys peak_kib" on stdout.
convert() {
  local figures
  figures=$( (cd "$mnt" && /usr/bin/time -f "%e %U %S %M" "$bench" convert "$(basename "$1")") 2>&1 >/dev/null | tail -1)
  [[ -n $(find "$1/firma1/ok" -name '*.DBF' -print -quit 2>/dev/null) ]] || {
    echo "the conversion made no backup: $figures" >&2
    exit 1
  }
  echo "$figures"
}

measure_case() {
  local fs=$1 name=$2 work=$mnt/work run dd conv
  local dd_walls=() walls=() users=() syss=() peak=0
  for ((run = 1; run <= runs; run++)); do
    rm -rf "$work"
    cp -r "$out/pristine/$name" "$work"
    sync
    dd=$(two_dd "$work")
    sync
    conv=$(convert "$work")
    read -r wall user sys kib <<<"$conv"
    dd_walls+=("${dd%% *}")
    walls+=("$wall")
    users+=("$user")
    syss+=("$sys")
    ((kib > peak)) && peak=$kib
  done
  local m_dd m_wall m_user m_sys
  m_dd=$(printf '%s\n' "${dd_walls[@]}" | median)
  m_wall=$(printf '%s\n' "${walls[@]}" | median)
  m_user=$(printf '%s\n' "${users[@]}" | median)
  m_sys=$(printf '%s\n' "${syss[@]}" | median)
  printf '%-6s %-9s conversion %6.2f s (user %5.2f, sys %5.2f)  two dd %6.2f s  ratio %5.2f  peak %5.1f MiB  walls %s / dd %s\n' \
    "$fs" "$name" "$m_wall" "$m_user" "$m_sys" "$m_dd" \
    "$(awk -v a="$m_wall" -v b="$m_dd" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" "${walls[*]}" "${dd_walls[*]}"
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
    "$bench" convert work >/dev/null 2>&1); then
    echo "       stages of $1 on tmpfs (perf, CPU):"
    perf script -i "$out/perf.data" 2>/dev/null | python3 "$here/stage_profile.py" 1000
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

echo "conversion beside two dd conv=fsync of its files, median of $runs ($(date -u +%H:%M) UTC)"
for fs in $filesystems; do
  make_fs "$fs" || continue
  for name in $cases; do measure_case "$fs" "$name"; done
  drop_fs "$fs"
done
