"""Helpers of kill_test.sh.

make <company dir> <records>       writes GRANDE.DBF, a damaged table (NOME three times,
                                   CIDADE twice, the way real damage looks in the header)
verify <rebuilt> <damaged>         python3-dbfread reads the rebuilt table whole and every
                                   record is the merge of the damaged one's, with its
                                   deletion mark
check <work> <original> <rebuilt>  after a kill: the table in place is the original byte for
                                   byte or the complete rebuild; the backup copy is absent
                                   (only while the original is in place) or whole
"""
import os
import sys

import dbfread

FIELDS = [(b"CODIGO", b"N", 8, 0), (b"NOME", b"C", 60, 0), (b"CIDADE", b"C", 30, 0),
          (b"nome", b"C", 60, 0), (b"VALOR", b"N", 12, 2), (b" CIDADE", b"C", 30, 0),
          (b"NOME\0x", b"C", 60, 0), (b"OBS", b"C", 40, 0)]


def make(company, count):
    header_length = 32 + 32 * len(FIELDS) + 1
    record_length = 1 + sum(f[2] for f in FIELDS)
    head = bytearray(32)
    head[0] = 3
    head[1:4] = bytes([126, 1, 2])
    head[4:8] = count.to_bytes(4, "little")
    head[8:10] = header_length.to_bytes(2, "little")
    head[10:12] = record_length.to_bytes(2, "little")
    for name, kind, length, decimals in FIELDS:
        d = bytearray(32)
        d[0:len(name)] = name
        d[11:12] = kind
        d[16] = length
        d[17] = decimals
        head += d
    head += b"\r"
    with open(os.path.join(company, "GRANDE.DBF"), "wb") as f:
        f.write(head)
        batch = []
        for i in range(count):
            nome = b"" if i % 2 else b"NOME %d" % i
            cidade = b"" if i % 3 else b"CIDADE %d" % i
            batch.append(b"*" if i % 11 == 0 else b" ")
            batch.append(b"%8d" % i + nome.ljust(60) + cidade.ljust(30) +
                         (b"SEGUNDO %d" % i).ljust(60) + b"%12.2f" % (i / 4) +
                         (b"OUTRA %d" % i).ljust(30) + (b"TERCEIRO %d" % i).ljust(60) +
                         b"obs".ljust(40))
            if len(batch) > 20000:
                f.write(b"".join(batch))
                batch = []
        f.write(b"".join(batch) + b"\x1a")


def verify(rebuilt, damaged):
    table = dbfread.DBF(rebuilt, recfactory=None)
    names = [f.name for f in table.fields]
    if names != ["CODIGO", "VALOR", "OBS", "NOME", "CIDADE"]:
        sys.exit("FAIL: rebuilt structure %r" % names)
    # The records the damaged table had deleted (every 11th) stay deleted, in order.
    total = len(dbfread.DBF(damaged)) + len(dbfread.DBF(damaged).deleted)
    live = [i for i in range(total) if i % 11]
    dead = [i for i in range(total) if i % 11 == 0]
    for which, numbers, records in (("live", live, table.records), ("deleted", dead, table.deleted)):
        count = 0
        for i, record in zip(numbers, records):
            values = dict(record)
            nome = "NOME %d" % i if i % 2 == 0 else "SEGUNDO %d" % i
            cidade = "CIDADE %d" % i if i % 3 == 0 else "OUTRA %d" % i
            if (values["CODIGO"], values["NOME"], values["CIDADE"]) != (i, nome, cidade[:30]):
                sys.exit("FAIL: rebuilt %s record %d is %r" % (which, i, values))
            count += 1
        if count != len(numbers) or len(list(records)) != len(numbers):
            sys.exit("FAIL: the rebuild has %d %s records, not %d" % (count, which, len(numbers)))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def same_table(a, b):
    """Equal apart from the date of last update."""
    return a is not None and b is not None and a[:1] + a[4:] == b[:1] + b[4:]


def check(work, original, rebuilt):
    company = os.path.join(work, "firma1")
    in_place = read(os.path.join(company, "GRANDE.DBF"))
    backup = read(os.path.join(company, "ok", "GRANDE.DBF"))
    source = read(os.path.join(original, "firma1", "GRANDE.DBF"))
    if same_table(in_place, read(rebuilt)):
        if backup != source:
            sys.exit("FAIL: the rebuild is in place but the backup copy is not whole")
        state = "rebuilt"
    elif in_place == source:
        if backup is not None and backup != source:
            sys.exit("FAIL: the backup copy is partial (%d of %d bytes)" % (len(backup), len(source)))
        state = "original"
    else:
        sys.exit("FAIL: the table in place is neither the original nor the rebuild (%s bytes)"
                 % (None if in_place is None else len(in_place)))
    if len(dbfread.DBF(os.path.join(company, "GRANDE.DBF"))) == 0:
        sys.exit("FAIL: python3-dbfread reads no record in place")
    tables = [n for n in os.listdir(company) if n.upper().endswith(".DBF")]
    if tables != ["GRANDE.DBF"]:
        sys.exit("FAIL: tables in the company directory: %r" % tables)
    print(state)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "verify":
        verify(sys.argv[2], sys.argv[3])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4])
