"""Small tables of the cases a repair must change only as it names, or not at all, in one
company directory: python3-dbf writes the dBASE III, FoxPro (0xF5, its memos in a .fpt) and
Visual FoxPro (0x30, with the 263 bytes after its 0x0D) tables, the dBASE IV one (0x8B, with
its own kind of .dbt) is built byte by byte, and the damage is made in the bytes.

    minimal_tables.py DIR    writes DIR/firma1/*.DBF and their memo files

TABLES names each table with what campofix does with it; the e2e test and the interop test
both take them from here.
"""
import os
import struct
import sys

import dbf

RECORDS = 12  # of the tables with damaged records
# The tables, and what becomes of each: "rebuilt" (repeated names), "mended" (by --repair
# only), "records" (damaged records: left as they are where no name repeats), "kept" (no
# command writes it), and the version byte of another format.
TABLES = {
    "FLAGS": ("records", None),
    "FLAGSR": ("rebuilt", None),
    "SEMFIM": ("kept", None),
    "MENDA": ("mended", None),
    "FP": ("kept", 0xF5), "FPR": ("kept", 0xF5), "FPC": ("kept", 0xF5),
    "VFP": ("kept", 0x30), "VFPR": ("kept", 0x30), "VFPC": ("kept", 0x30),
    "DB4": ("kept", 0x8B), "DB4R": ("kept", 0x8B), "DB4C": ("kept", 0x8B),
}


def with_python3_dbf(path, spec, dbf_type, rows):
    table = dbf.Table(path, spec, dbf_type=dbf_type)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()


def patched(path, fix):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    fix(data)
    with open(path, "wb") as f:
        f.write(data)


def layout(data):
    return struct.unpack("<HH", bytes(data[8:12]))


def repeat_first_name(data):
    """The last field takes the first one's name in lower case: the names repeat."""
    header, _ = layout(data)
    last = 32
    while last + 32 < header and data[last + 32] != 0x0D:
        last += 32
    name = bytes(data[32:43]).split(b"\0")[0].lower()
    data[last:last + 11] = name.ljust(11, b"\0")


def count_one_above(data):
    data[4:8] = (struct.unpack("<I", bytes(data[4:8]))[0] + 1).to_bytes(4, "little")


def damage_records(data):
    """Record 3's flag 0x00, record 5's 0x1A with records after it, records 7 to 9 zeros."""
    header, length = layout(data)
    data[header + 2 * length] = 0
    data[header + 4 * length] = 0x1A
    data[header + 6 * length:header + 9 * length] = bytes(3 * length)


def mend_case(path):
    """What a writer keeps in a header, and an append a crash cut short: lower-case names, a
    name of 11 bytes, an F field, the code page in byte 29, the field data address and flags
    after the decimals; the count one above four records and half a record after them."""
    fields = [(b"nome", b"C", 8, 0), (b"ABCDEFGHIJK", b"C", 4, 0), (b"valor", b"F", 9, 2),
              (b"ok", b"L", 1, 0)]
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(f[2] for f in fields)
    head = bytearray(32)
    head[0] = 3
    head[1:4] = bytes([126, 1, 2])
    head[4:8] = (5).to_bytes(4, "little")
    head[8:10] = header_length.to_bytes(2, "little")
    head[10:12] = record_length.to_bytes(2, "little")
    head[29] = 0x57
    for i, (name, kind, length, decimals) in enumerate(fields):
        d = bytearray(32)
        d[0:len(name)] = name
        d[11:12] = kind
        d[12:16] = (0x1000 + 16 * i).to_bytes(4, "little")
        d[16] = length
        d[17] = decimals
        d[18] = 0x02
        head += d
    head += b"\r"
    rows = b"".join(b" " + (b"n%d" % i).ljust(8) + b"x%d" % i + b"  " + b"%9.2f" % (i + 0.25) +
                    b"T" for i in range(4))
    with open(path, "wb") as f:
        f.write(bytes(head) + rows + b" n4  ")


def dbase4(path, repeated, count_above):
    """dBASE IV: version 0x8B, and memos in its own kind of .dbt (block length at byte 20,
    each memo behind FF FF 08 00 and its length)."""
    fields = [(b"NOME", b"C", 8), (b"VALOR", b"N", 5), (b"OBS", b"M", 10)]
    if repeated:
        fields.append((b"nome", b"C", 8))
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(f[2] for f in fields)
    head = bytearray(32)
    head[0] = 0x8B
    head[1:4] = bytes([126, 1, 2])
    head[4:8] = (3 + count_above).to_bytes(4, "little")
    head[8:10] = header_length.to_bytes(2, "little")
    head[10:12] = record_length.to_bytes(2, "little")
    for name, kind, length in fields:
        d = bytearray(32)
        d[0:len(name)] = name
        d[11:12] = kind
        d[16] = length
        head += d
    head += b"\r"
    memo = bytearray(512)
    memo[20:22] = (512).to_bytes(2, "little")
    rows = b""
    for i in range(3):
        text = b"memo %d" % i
        block = len(memo) // 512
        memo += (b"\xff\xff\x08\x00" + (len(text) + 8).to_bytes(4, "little") + text).ljust(512, b"\0")
        rows += b" " + (b"n%d" % i).ljust(8) + b"%5d" % i + b"%10d" % block
        if repeated:
            rows += b"".ljust(8)
    memo[0:4] = (len(memo) // 512).to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write(bytes(head) + rows + b"\x1a")
    with open(path[:-4] + ".DBT", "wb") as f:
        f.write(bytes(memo))


def make(directory):
    company = os.path.join(directory, "firma1")
    os.makedirs(company, exist_ok=True)
    path = lambda name: os.path.join(company, name + ".DBF")
    rows = [("n%d" % i, i, "o%d" % i) for i in range(RECORDS)]
    for name, repeated in (("FLAGS", False), ("FLAGSR", True)):
        with_python3_dbf(path(name), "nome C(8); valor N(5,0); outro C(8)", "db3", rows)
        patched(path(name), lambda d: (repeat_first_name(d) if repeated else None, damage_records(d)))
    with_python3_dbf(path("SEMFIM"), "nome C(8); valor N(5,0)", "db3", [("a", 1), ("b", 2)])
    patched(path("SEMFIM"), lambda d: d.pop())
    mend_case(path("MENDA"))
    for name, kind in (("FP", "fp"), ("VFP", "vfp")):
        memo = "; obs M" if kind == "fp" else ""
        spec = "nome C(8); valor N(5,0); outro C(8)" + memo
        values = [("n%d" % i, i, "o%d" % i) + (("memo %d" % i,) if memo else ()) for i in range(3)]
        for suffix, fix in (("", None), ("R", repeat_first_name), ("C", count_one_above)):
            with_python3_dbf(path(name + suffix), spec, kind, values)
            if fix is not None:
                patched(path(name + suffix), fix)
            memo_file = path(name + suffix)[:-4] + ".fpt"
            if os.path.exists(memo_file):
                os.rename(memo_file, memo_file[:-4] + ".FPT")
    dbase4(path("DB4"), False, 0)
    dbase4(path("DB4R"), True, 0)
    dbase4(path("DB4C"), False, 1)


if __name__ == "__main__":
    make(sys.argv[1])
