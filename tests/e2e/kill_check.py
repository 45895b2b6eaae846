"""Helpers of kill_test.sh.

make <company dir> <records>       writes GRANDE.DBF, a damaged table (NOME three times,
                                   CIDADE twice, the way real damage looks in the header)
make-header <company dir> <records> GRANDE.DBF without repeated names, its count one short
                                   and half a record after its last whole one
verify-header <mended> <records> <damaged>
                                   the mended table holds every whole record, its count and
                                   its end-of-file byte, and is the damaged one's bytes but
                                   for the count, the date and what followed the records
verify <rebuilt> <damaged>         python3-dbfread reads the rebuilt table whole and every
                                   record is the merge of the damaged one's, with its
                                   deletion mark
check <work> <original> <rebuilt>  after a kill: the table in place is the original byte for
                                   byte or the complete rebuild; the backup copy is absent
                                   (only while the original is in place) or whole. Prints
                                   original, original+backup or rebuilt, and +leftovers when
                                   temporary files are there
second <work> <original> <rebuilt> after the run that follows a kill: the rebuild is in place,
                                   the backup whole, no temporary file left, nothing refused.
                                   Prints converted, or passed when the rebuild was in place
make-memo <company dir> <records>  GRANDE.DBF without repeated names, each record's memo in a
                                   block of its own of GRANDE.DBT, whose next free block is 1
                                   (inside the blocks in use), and one reference past its end
check-memo <work> <original> <mended>
                                   after a kill: the table and the memo file in place are
                                   each the original byte for byte or the mended one, their
                                   backup copies absent or whole. Prints the state of each
second-memo <work> <original> <mended>
                                   after the run that follows a kill: both mended in place,
                                   both backups whole, no temporary file left
"""
import os
import subprocess
import sys

import dbfread

FIELDS = [(b"CODIGO", b"N", 8, 0), (b"NOME", b"C", 60, 0), (b"CIDADE", b"C", 30, 0),
          (b"nome", b"C", 60, 0), (b"VALOR", b"N", 12, 2), (b" CIDADE", b"C", 30, 0),
          (b"NOME\0x", b"C", 60, 0), (b"OBS", b"C", 40, 0)]


def write_table(path, fields, header_count, records, tail):
    """A dBASE III table of `fields` whose header counts `header_count`, holding the record
    bodies `records` yields (deletion mark included), then `tail`, written in batches."""
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(f[2] for f in fields)
    head = bytearray(32)
    head[0] = 3
    head[1:4] = bytes([126, 1, 2])
    head[4:8] = header_count.to_bytes(4, "little")
    head[8:10] = header_length.to_bytes(2, "little")
    head[10:12] = record_length.to_bytes(2, "little")
    for name, kind, length, decimals in fields:
        d = bytearray(32)
        d[0:len(name)] = name
        d[11:12] = kind
        d[16] = length
        d[17] = decimals
        head += d
    head += b"\r"
    with open(path, "wb") as f:
        f.write(head)
        batch = []
        for record in records:
            batch.append(record)
            if len(batch) > 20000:
                f.write(b"".join(batch))
                batch = []
        f.write(b"".join(batch) + tail)


def make(company, count):
    def records():
        for i in range(count):
            nome = b"" if i % 2 else b"NOME %d" % i
            cidade = b"" if i % 3 else b"CIDADE %d" % i
            yield ((b"*" if i % 11 == 0 else b" ") + b"%8d" % i + nome.ljust(60) +
                   cidade.ljust(30) + (b"SEGUNDO %d" % i).ljust(60) + b"%12.2f" % (i / 4) +
                   (b"OUTRA %d" % i).ljust(30) + (b"TERCEIRO %d" % i).ljust(60) +
                   b"obs".ljust(40))
    write_table(os.path.join(company, "GRANDE.DBF"), FIELDS, count, records(), b"\x1a")


def make_header(company, count):
    """GRANDE.DBF without repeated names, as an append cut short by a crash leaves it: the
    header counts one record less than the file holds, and half a record follows the last
    whole one, with no end-of-file byte."""
    fields = [(b"CODIGO", b"N", 8, 0), (b"NOME", b"C", 60, 0), (b"CIDADE", b"C", 30, 0),
              (b"SEGUNDO", b"C", 60, 0), (b"VALOR", b"N", 12, 2), (b"OUTRA", b"C", 30, 0),
              (b"TERCEIRO", b"C", 60, 0), (b"OBS", b"C", 40, 0)]

    def records():
        for i in range(count):
            yield ((b"*" if i % 11 == 0 else b" ") + b"%8d" % i +
                   (b"NOME %d" % i).ljust(60) + (b"CIDADE %d" % i).ljust(30) +
                   (b"SEGUNDO %d" % i).ljust(60) + b"%12.2f" % (i / 4) +
                   (b"OUTRA %d" % i).ljust(30) + (b"TERCEIRO %d" % i).ljust(60) +
                   b"obs".ljust(40))
    write_table(os.path.join(company, "GRANDE.DBF"), fields, count - 1, records(),
                b" %8d" % count + b"NOME PELA METADE")


MEMO_PAST_END = 5  # the record whose reference is past the memo file's end


def make_memo(company, count):
    fields = [(b"CODIGO", b"N", 8, 0), (b"NOME", b"C", 60, 0), (b"OBS", b"M", 10, 0)]

    def records():
        for i in range(count):
            block = 99999999 if i == MEMO_PAST_END else i + 1
            yield b" " + b"%8d" % i + (b"NOME %d" % i).ljust(60) + b"%10d" % block
    path = os.path.join(company, "GRANDE.DBF")
    write_table(path, fields, count, records(), b"\x1a")
    with open(path, "r+b") as f:
        f.write(b"\x83")
    with open(os.path.join(company, "GRANDE.DBT"), "wb") as f:
        f.write((1).to_bytes(4, "little").ljust(512, b"\0"))
        batch = []
        for i in range(count):
            batch.append((b"MEMO %d" % i + b"\x1a\x1a").ljust(512, b" "))
            if len(batch) > 20000:
                f.write(b"".join(batch))
                batch = []
        f.write(b"".join(batch))


def memo_states(work, original, mended):
    """The table's and the memo file's state in place (original or mended), each backup copy
    checked absent or whole."""
    company = os.path.join(work, "firma1")
    states = []
    for name, skip_date in (("GRANDE.DBF", True), ("GRANDE.DBT", False)):
        in_place = os.path.join(company, name)
        source = os.path.join(original, "firma1", name)
        backup = os.path.join(company, "ok", name)
        if same_bytes(in_place, mended + name[-4:], skip_date):
            states.append("mended")
        elif same_bytes(in_place, source):
            states.append("original")
        else:
            sys.exit("FAIL: %s in place is neither the original nor the mended one" % name)
        if size(backup) is not None and not same_bytes(backup, source):
            sys.exit("FAIL: the backup copy of %s is not whole" % name)
        if states[-1] == "mended" and size(backup) is None:
            sys.exit("FAIL: %s mended in place without its backup copy" % name)
    return states


def check_memo(work, original, mended):
    table, memo = memo_states(work, original, mended)
    company = os.path.join(work, "firma1")
    print("table-%s+memo-%s%s" % (table, memo, "+leftovers" if leftovers(company) else ""))


def second_memo(work, original, mended):
    company = os.path.join(work, "firma1")
    if memo_states(work, original, mended) != ["mended", "mended"]:
        sys.exit("FAIL: after the second run the table and its memo file are not both mended")
    if leftovers(company):
        sys.exit("FAIL: temporary files left after the second run: %r" % leftovers(company))
    if sorted(os.listdir(company)) != ["GRANDE.DBF", "GRANDE.DBT", "ok"]:
        sys.exit("FAIL: after the second run the company holds %r" % os.listdir(company))
    print("mended")


def verify_header(mended, count, damaged):
    """The mended table: every whole record, counted, in order, and its end-of-file byte; a
    patch of the damaged table, whose every other byte it keeps (the header's version, its
    descriptors, every record)."""
    table = dbfread.DBF(mended, recfactory=None)
    numbers = [dict(r)["CODIGO"] for r in table.records] + [dict(r)["CODIGO"] for r in table.deleted]
    if sorted(numbers) != list(range(count)) or len(table) + len(table.deleted) != count:
        sys.exit("FAIL: the mended table does not hold the %d whole records" % count)
    with open(mended, "rb") as f:
        head = f.read(8)
        f.seek(-1, 2)
        last = f.read(1)
    if int.from_bytes(head[4:8], "little") != count or last != b"\x1a":
        sys.exit("FAIL: the mended table's count or end byte")
    records_end = size(mended) - 1
    with open(mended, "rb") as a, open(damaged, "rb") as b:
        if a.read(1) != b.read(1):
            sys.exit("FAIL: the mend changed the version byte")
    if subprocess.call(["cmp", "-s", "-i", "8", "-n", str(records_end - 8), mended, damaged]) != 0:
        sys.exit("FAIL: the mend changed bytes of the header or the records")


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


def size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return None


def same_bytes(a, b, skip_date=False):
    """Equal byte for byte (cmp reads them at disk speed); with skip_date, apart from the date
    of last update (bytes 1 to 3)."""
    if size(a) is None or size(a) != size(b):
        return False
    if skip_date:
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read(1) != fb.read(1):
                return False
        return subprocess.call(["cmp", "-s", "-i", "4", a, b]) == 0
    return subprocess.call(["cmp", "-s", a, b]) == 0


def leftovers(company):
    found = []
    for directory in (company, os.path.join(company, "ok")):
        if os.path.isdir(directory):
            found += [n for n in os.listdir(directory) if n.startswith("~campofix-")]
    return found


def check(work, original, rebuilt):
    company = os.path.join(work, "firma1")
    in_place = os.path.join(company, "GRANDE.DBF")
    backup = os.path.join(company, "ok", "GRANDE.DBF")
    source = os.path.join(original, "firma1", "GRANDE.DBF")
    if same_bytes(in_place, rebuilt, skip_date=True):
        if not same_bytes(backup, source):
            sys.exit("FAIL: the rebuild is in place but the backup copy is not whole")
        state = "rebuilt"
    elif same_bytes(in_place, source):
        state = "original"
        if size(backup) is not None:
            if not same_bytes(backup, source):
                sys.exit("FAIL: the backup copy is partial (%d of %d bytes)"
                         % (size(backup), size(source)))
            state += "+backup"
    else:
        sys.exit("FAIL: the table in place is neither the original nor the rebuild (%s bytes)"
                 % size(in_place))
    if next(iter(dbfread.DBF(in_place, recfactory=None)), None) is None:
        sys.exit("FAIL: python3-dbfread reads no record in place")
    tables = [n for n in os.listdir(company) if n.upper().endswith(".DBF")]
    if tables != ["GRANDE.DBF"]:
        sys.exit("FAIL: tables in the company directory: %r" % tables)
    print(state + ("+leftovers" if leftovers(company) else ""))


def second(work, original, rebuilt):
    company = os.path.join(work, "firma1")
    if not same_bytes(os.path.join(company, "GRANDE.DBF"), rebuilt, skip_date=True):
        sys.exit("FAIL: after the second run the rebuild is not in place")
    if not same_bytes(os.path.join(company, "ok", "GRANDE.DBF"),
                      os.path.join(original, "firma1", "GRANDE.DBF")):
        sys.exit("FAIL: after the second run the backup copy is not the original")
    if leftovers(company):
        sys.exit("FAIL: temporary files left after the second run: %r" % leftovers(company))
    if sorted(os.listdir(company)) != ["GRANDE.DBF", "ok"]:
        sys.exit("FAIL: after the second run the company holds %r" % os.listdir(company))
    if os.path.exists(os.path.join(work, "error.log")):
        sys.exit("FAIL: the second run wrote an error.log")
    with open(os.path.join(work, "converte.txt"), "rb") as f:
        log = f.read()
    if b"Arquivo de copia ja existe" in log:
        sys.exit("FAIL: the second run refused the table")
    print("converted" if b"\r\n Arquivo convertido\r\n" in log else "passed")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "make-header":
        make_header(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "verify-header":
        verify_header(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == "verify":
        verify(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "make-memo":
        make_memo(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "check-memo":
        check_memo(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "second-memo":
        second_memo(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "second":
        second(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        check(sys.argv[2], sys.argv[3], sys.argv[4])
