#!/usr/bin/env python3
"""Splits a `perf record -g` profile of rebuild_bench into the conversion's stages.

Reads `perf script` output on stdin; each sample goes to the first stage whose function
is on its stack (innermost first), and counts as system time when its innermost frame is
in the kernel. Prints milliseconds of CPU per stage, user and system, from the sampling
period given (-F frequency)."""
import sys

STAGES = [  # the first match from the innermost frame decides
    ("syncs", ("fsync", "fdatasync", "sync_directory", "::sync()")),
    ("audit file", ("DivergenceFile", "divergence_file")),
    ("verification", ("same_bytes",)),
    ("control totals", ("count_totals", "TotalsCounter", "DecimalSum")),
    ("read back", ("fit_read_back",)),
    ("backup", ("copy_contents", "copy_by_reading", "copy_once")),
    ("rebuild", ("copy_records", "RecordCopy", "rebuild_table", "CVARQUIVO")),
    ("scan", ("DbfFile::open", "DbfFile::measure", "CHECASTRU", "check_scan")),
]


def stage_of(frames):
    for frame in frames:
        for name, marks in STAGES:
            if any(mark in frame for mark in marks):
                return name
    return "other"


def main():
    frequency = float(sys.argv[1]) if len(sys.argv) > 1 else 4000.0
    counts = {}
    frames, kernel = [], False
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line.strip():
            if frames:
                key = (stage_of(frames), "sys" if kernel else "user")
                counts[key] = counts.get(key, 0) + 1
            frames = []
            continue
        if not line.startswith((" ", "\t")):
            frames, kernel = [], False
            continue
        parts = line.split(None, 1)
        if len(parts) < 2:
            continue
        if not frames:
            kernel = "[kernel" in parts[1] or parts[0].startswith("ffff")
        frames.append(parts[1])
    if frames:
        key = (stage_of(frames), "sys" if kernel else "user")
        counts[key] = counts.get(key, 0) + 1
    ms = 1000.0 / frequency
    names = [n for n, _ in STAGES] + ["other"]
    for name in names:
        user = counts.get((name, "user"), 0) * ms
        system = counts.get((name, "sys"), 0) * ms
        if user or system:
            print(f"  {name:14s} user {user:7.0f} ms  sys {system:7.0f} ms")


main()
