"""Small dBASE III tables with memos, one for each kind of damage of the memo file, each with and
without repeated names: python3-dbf writes them, and the damage is made in the bytes.

    memo_tables.py DIR    writes DIR/firma1/*.DBF and their memo files

CASES names each table (the one with repeated names has its name's first 7 letters and an R)
with its damage and the records (from 0) whose references --repair sets blank, or None when
--repair leaves the table as it is; the e2e test and the interop test both take them from here.
"""
import os
import struct
import sys

import dbf

from minimal_tables import patched, repeat_first_name

MEMOS = ["first memo", "", "the third " * 60, "fourth", "fifth " * 200]
DAMAGED = 3  # the record (from 0) whose reference the damage changes
CASES = {
    "PROXIMO": ("next_free", []),
    "ALEM": ("past_end", [DAMAGED]),
    "NAONUM": ("not_number", [DAMAGED]),
    "SEMMEMO": ("missing", list(range(len(MEMOS)))),  # python3-dbf gives "" a block too
    "DIVIDE": ("shared", None),
    "SEMFIM": ("no_end", None),
}


def repeated(name):
    return name[:7] + "R"


def memo_field(data):
    """The offset of the M field in each record, and its width."""
    header, _ = struct.unpack("<HH", bytes(data[8:12]))
    at, offset = 32, 1
    while at < header and data[at] != 0x0D:
        if data[at + 11:at + 12] == b"M":
            return offset, data[at + 16]
        offset += data[at + 16]
        at += 32
    raise ValueError("no M field")


def set_reference(path, record, reference):
    def fix(data):
        header, length = struct.unpack("<HH", bytes(data[8:12]))
        offset, width = memo_field(data)
        at = header + record * length + offset
        data[at:at + width] = reference.rjust(width)
    patched(path, fix)


def damage(path, kind):
    memo = path[:-4] + ".DBT"
    if kind == "next_free":  # inside the blocks in use
        patched(memo, lambda data: data.__setitem__(slice(0, 4), struct.pack("<I", 2)))
    elif kind == "past_end":
        set_reference(path, DAMAGED, b"9999")
    elif kind == "not_number":
        set_reference(path, DAMAGED, b"12ab")
    elif kind == "missing":
        os.remove(memo)
    elif kind == "shared":  # the block of record 0's memo
        set_reference(path, DAMAGED, b"1")
    else:  # every end mark gone
        patched(memo, lambda data: data.__setitem__(slice(512, None),
                                                    data[512:].replace(b"\x1a", b" ")))


def make(company):
    os.makedirs(company)
    for base, (kind, _) in CASES.items():
        for name in (base, repeated(base)):
            path = os.path.join(company, name + ".DBF")
            table = dbf.Table(path, "nome C(10); obs M; outro C(10)", dbf_type="db3")
            table.open(dbf.READ_WRITE)
            for i, memo in enumerate(MEMOS):
                table.append(("n%d" % i, memo, "x"))
            table.close()
            if name != base:
                patched(path, repeat_first_name)
            damage(path, kind)


if __name__ == "__main__":
    make(os.path.join(sys.argv[1], "firma1"))
