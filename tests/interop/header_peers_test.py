"""Mended headers read alike by four independent readers.

python3-dbf writes small tables (with and without a memo file; some get a second field
whose name repeats the first's in lower case); their bytes are then damaged the ways a
crash leaves them: the count above or below the whole records, a partial last record, no
end-of-file byte, bytes after it. Before the repair the readers disagree where the count
is wrong; after `campofix --repair` dbfread, python3-dbf, pgdbf and GDAL's ogrinfo all read
the whole records that were in the file, the same values in the same order, and the backup
copy in ok/ is the damaged file byte for byte. A missing end byte alone is left as it is.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import dbf
import dbfread

BIN = os.environ["CAMPOFIX_BIN"]
RECORDS = 4


def make_table(path, memo):
    spec = "nome C(8); valor N(5,0)" + ("; obs M" if memo else "")
    table = dbf.Table(path, spec, dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for i in range(RECORDS):
        row = ("n%d" % i, i) + (("memo %d" % i,) if memo else ())
        table.append(row)
    table.close()


def repeat_name(path):
    """The second field takes the first one's name in lower case: the names repeat."""
    with open(path, "r+b") as f:
        f.seek(64)
        f.write(b"nome".ljust(11, b"\0"))


def set_count(data, count):
    return data[:4] + count.to_bytes(4, "little") + data[8:]


# Each damage: the bytes from the written ones, whether the readers disagree before, and
# whether --repair mends it (a missing end byte alone, which every reader accepts, is no
# damage: only a rebuild of repeated names writes the file, and its end byte, again).
DAMAGES = {
    "count_above": (lambda d: set_count(d, RECORDS + 1), True, True),
    "count_below": (lambda d: set_count(d, RECORDS - 1), True, True),
    "count_zero": (lambda d: set_count(d, 0), True, True),
    "partial_record": (lambda d: set_count(d, RECORDS + 1)[:-1] + b" n9", True, True),
    "no_end_byte": (lambda d: d[:-1], False, False),
    "bytes_after_end": (lambda d: d + b"lixo", False, True),
}


def read_dbfread(path):
    table = dbfread.DBF(path, load=True, char_decode_errors="strict")
    return [r["NOME"] for r in table.records]


def read_dbf(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        return [r.nome.strip() for r in table]
    finally:
        table.close()


def read_pgdbf(path):
    args = ["pgdbf"]
    memo = path[:-4] + ".DBT"
    if os.path.exists(memo):
        args += ["-m", memo]
    out = subprocess.run(args + [path], capture_output=True, check=True).stdout.decode("latin-1")
    create = out.split("CREATE TABLE ", 1)[1].split("\n", 1)[0]
    columns = [c.strip().split(" ")[0] for c in create.split("(", 1)[1].split(",")]
    at = columns.index("nome")
    rows = out.split("FROM STDIN\n", 1)[1].split("\n\\.", 1)[0]
    return [line.split("\t")[at] for line in rows.split("\n") if line]


def read_ogrinfo(path):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], capture_output=True,
                         check=True).stdout.decode("latin-1")
    return [line.split(" = ", 1)[1] for line in out.splitlines()
            if line.strip().startswith("NOME (")]


READERS = {"dbfread": read_dbfread, "python3-dbf": read_dbf, "pgdbf": read_pgdbf,
           "ogrinfo": read_ogrinfo}


def read_all(path):
    seen = {}
    for name, reader in READERS.items():
        try:
            seen[name] = reader(path)
        except Exception as error:  # a reader that fails is one that disagrees
            seen[name] = "fails: %s" % str(error).splitlines()[0] if str(error) else "fails"
    return seen


def main():
    expected = ["n%d" % i for i in range(RECORDS)]
    failures = []
    cases = 0
    work = tempfile.mkdtemp(prefix="campofix-header-peers-")
    try:
        for damage, (damaged_bytes, disagree_before, mended) in DAMAGES.items():
            for repeated in (False, True):
                for memo in (False, True):
                    case = "%s%s%s" % (damage, " repeated" if repeated else "",
                                       " memo" if memo else "")
                    cases += 1
                    here = os.path.join(work, "%d" % cases)
                    company = os.path.join(here, "firma1")
                    os.makedirs(company)
                    path = os.path.join(company, "T.DBF")
                    make_table(path, memo)
                    with open(path, "rb") as f:
                        written = f.read()
                    if repeated:
                        repeat_name(path)
                        with open(path, "rb") as f:
                            written = f.read()
                    data = damaged_bytes(written)
                    with open(path, "wb") as f:
                        f.write(data)

                    if not repeated:
                        before = read_all(path)
                        agreeing = all(v == expected for v in before.values())
                        if disagree_before and agreeing:
                            failures.append("%s: the readers agreed before: %s" % (case, before))

                    run = subprocess.run([BIN, "--repair", "--first", "1", "--last", "1",
                                          "--yes"], cwd=here, capture_output=True,
                                         stdin=subprocess.DEVNULL)
                    written_again = mended or repeated
                    if run.returncode != (1 if written_again else 0):
                        failures.append("%s: status %d: %s" % (case, run.returncode,
                                                               run.stdout.decode()))
                        continue
                    if not written_again:
                        with open(path, "rb") as f:
                            if f.read() != data or os.path.exists(os.path.join(company, "ok")):
                                failures.append("%s: written, though nothing needed it" % case)
                        continue
                    with open(os.path.join(company, "ok", "T.DBF"), "rb") as f:
                        if f.read() != data:
                            failures.append("%s: the backup copy is not the damaged file" % case)
                    after = read_all(path)
                    for reader, values in after.items():
                        if values != expected:
                            failures.append("%s: %s reads %s" % (case, reader, values))
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("ok: %d mended tables read alike by %s" % (cases, ", ".join(READERS)))


if __name__ == "__main__":
    main()
