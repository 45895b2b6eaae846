#!/usr/bin/env python3
"""Splits a `perf record -g` profile of rebuild_bench into the conversion's stages.

The record loop's workers merge blocks ("merge"; their control totals apart); the thread that
reads and writes the files is the rebuild's, and "waits" is time a thread spent in the
hand-over of blocks (on the CPU: a wait off it shows as ".").

Reads `perf script` output on stdin; each sample goes to the first stage whose function
is on its stack (innermost first), and counts as system time when its innermost frame is
in the kernel. Prints milliseconds of CPU per stage, user and system, from the sampling
period given (-F frequency). With a slice in milliseconds as the second argument it also
draws the time line: one row per thread, one column per slice, each the letter of the
stage that thread spent most of that slice in (upper case when it ran most of the slice,
lower case when less), and "." where it did not run at all: waiting for the disk, for a
lock or for another thread. So which stages overlap and which wait is read off the rows."""
import sys

STAGES = [  # the first match from the innermost frame decides
    ("syncs", "s", ("fsync", "fdatasync", "sync_directory", "::sync()")),
    ("audit file", "a", ("DivergenceFile", "divergence_file")),
    ("verification", "v", ("same_bytes",)),
    ("control totals", "t", ("count_totals", "TotalsCounter", "DecimalSum")),
    ("read back", "k", ("fit_read_back",)),
    ("backup", "b", ("copy_contents", "copy_by_reading", "copy_once", "take_backups")),
    ("merge", "m", ("BlockMerger", "RecordMerge<campofix::repair::ByteRecord>", "ByteRecord")),
    ("waits", "w", ("WorkerThreads::wait", "WorkerThreads::work")),
    ("rebuild", "r", ("copy_records", "EngineCopy", "BlockOrder", "copy_on_workers",
                      "build_rebuilt_table", "CVARQUIVO")),
    ("scan", "c", ("DbfFile::open", "DbfFile::measure", "CHECASTRU", "check_scan")),
]
LETTERS = {name: letter for name, letter, _ in STAGES}
LETTERS["other"] = "o"


def stage_of(frames):
    for frame in frames:
        for name, _, marks in STAGES:
            if any(mark in frame for mark in marks):
                return name
    return "other"


def samples(lines):
    """(thread, seconds, stage, kernel) for every sample."""
    frames, kernel, head = [], False, None

    def done():
        if head is not None and frames:
            return (head[0], head[1], stage_of(frames), kernel)
        return None

    for line in lines:
        line = line.rstrip("\n")
        if not line.strip():
            sample = done()
            if sample:
                yield sample
            frames, head = [], None
            continue
        if not line.startswith((" ", "\t")):
            sample = done()
            if sample:
                yield sample
            frames, kernel, head = [], False, None
            words = line.split()
            # "comm tid [cpu] seconds: period event:"
            stamp = next((w for w in words if w.endswith(":") and w[:-1].replace(".", "").isdigit()),
                         None)
            tid = next((w for w in words[1:] if w.isdigit()), None)
            if stamp and tid:
                head = (tid, float(stamp[:-1]))
            continue
        parts = line.split(None, 1)
        if len(parts) < 2:
            continue
        if not frames:
            kernel = "[kernel" in parts[1] or parts[0].startswith("ffff")
        frames.append(parts[1])
    sample = done()
    if sample:
        yield sample


def timeline(found, frequency, slice_ms):
    start = min(s[1] for s in found)
    end = max(s[1] for s in found)
    columns = int((end - start) * 1000 / slice_ms) + 1
    threads = []
    for tid, *_ in sorted(found, key=lambda s: s[1]):
        if tid not in threads:
            threads.append(tid)
    full = slice_ms / 1000.0 * frequency  # samples of a slice run whole
    print(f"  time line, one column per {slice_ms:g} ms (upper case: ran most of it; "
          f". did not run): " + ", ".join(f"{l} {n}" for n, l, _ in STAGES) + ", o other")
    for number, tid in enumerate(threads):
        cells = [dict() for _ in range(columns)]
        for t, stamp, stage, _ in found:
            if t == tid:
                cell = cells[int((stamp - start) * 1000 / slice_ms)]
                cell[stage] = cell.get(stage, 0) + 1
        row = ""
        for cell in cells:
            if not cell:
                row += "."
                continue
            stage = max(cell, key=cell.get)
            letter = LETTERS[stage]
            row += letter.upper() if sum(cell.values()) >= full / 2 else letter
        name = "main" if number == 0 else f"thread {number}"
        print(f"  {name:9s}{row}")
    bottleneck(found, threads, frequency, end - start)


def bottleneck(found, threads, frequency, wall):
    """The thread on the CPU for most of the run, and the stage it spent most of it in: the
    one to make shorter next (a thread off the CPU for long waited on another or the disk)."""
    busiest, share, stage = None, 0.0, None
    for number, tid in enumerate(threads):
        mine = [s[2] for s in found if s[0] == tid]
        busy = len(mine) / frequency / wall if wall > 0 else 0.0
        if busy > share:
            counts = {}
            for name in mine:
                counts[name] = counts.get(name, 0) + 1
            busiest, share = "main" if number == 0 else f"thread {number}", busy
            stage = max(counts, key=counts.get)
    if busiest is not None:
        print(f"  next bottleneck: {busiest}, on the CPU {share:.0%} of the run, most of it in {stage}")


def main():
    frequency = float(sys.argv[1]) if len(sys.argv) > 1 else 4000.0
    slice_ms = float(sys.argv[2]) if len(sys.argv) > 2 else 0
    found = list(samples(sys.stdin))
    counts = {}
    for _, _, stage, kernel in found:
        key = (stage, "sys" if kernel else "user")
        counts[key] = counts.get(key, 0) + 1
    ms = 1000.0 / frequency
    for name in [n for n, _, _ in STAGES] + ["other"]:
        user = counts.get((name, "user"), 0) * ms
        system = counts.get((name, "sys"), 0) * ms
        if user or system:
            print(f"  {name:14s} user {user:7.0f} ms  sys {system:7.0f} ms")
    if slice_ms and found:
        timeline(found, frequency, slice_ms)


main()
