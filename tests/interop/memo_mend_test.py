"""The memo mends of `campofix --repair`, as four independent readers see them (python3-dbfread,
python3-dbf, GDAL's ogr, pgdbf).

The tables of memo_tables.py, each with and without repeated names: the memo file's next free
block inside the blocks in use, a reference past the end of the memo file, a reference that is
not a block number, the memo file gone; two records sharing a block and memos without their
end mark, whose memo files no command writes (a table with repeated names is rebuilt as ever,
its references as they were; one without is left as it is). After the repair every reader opens each mended table,
reads every memo its records still refer to as it was written, and reads the references set
blank as empty memos, each with its row in divergencias.csv; python3-dbf then
appends a record with a memo to the tables whose next free block was mended, and every earlier
memo still reads as before (with the pointer left inside the used blocks, the new memo is
written over one). Prints what each reader reads of each table after the repair.
"""
import os
import shutil
import subprocess
import tempfile

import dbf
import dbfread
from osgeo import gdal, ogr

from memo_tables import CASES, MEMOS, make, repeated
from unattended_run import expect, run, sums

gdal.UseExceptions()

# Each reader gives, of each record it reads, its NOME and its OBS (ogr, which reads no memo
# file, the reference as stored).


def read_dbfread(path):
    table = dbfread.DBF(path, encoding="latin-1")
    return [(r["NOME"].strip(), r["OBS"] or "") for r in table]


def read_dbf(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        return [(r.nome.strip(), r.obs.strip()) for r in table]
    finally:
        table.close()


def read_ogr(path):
    source = ogr.Open(path)
    layer = source.GetLayer(0)
    rows = [(f.GetFieldAsString("NOME").strip(), f.GetFieldAsString("OBS").strip())
            for f in layer]
    del layer, source
    return rows


def read_pgdbf(path):
    done = subprocess.run(["pgdbf", "-m", path[:-4] + ".DBT", path], capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(done.stderr.decode("latin-1").strip())
    out = done.stdout.decode("latin-1")
    columns = out.split("CREATE TABLE ", 1)[1].split("\n", 1)[0].split("(", 1)[1].split(",")
    names = [c.strip().split(" ")[0] for c in columns]
    rows = out.split("FROM STDIN\n", 1)[1].split("\n\\.", 1)[0]
    cells = [line.split("\t") for line in rows.split("\n") if line]
    return [(c[names.index("nome")].strip(), c[names.index("obs")].strip().replace("\\N", ""))
            for c in cells]


READERS = {"dbfread": read_dbfread, "python3-dbf": read_dbf, "pgdbf": read_pgdbf}


def expected(blank):
    return [("n%d" % i, "" if i in blank else memo.strip()) for i, memo in enumerate(MEMOS)]


def check_table(company, name, blank):
    path = os.path.join(company, name + ".DBF")
    for reader, read in READERS.items():
        try:
            rows = [(nome, obs.strip()) for nome, obs in read(path)]
        except Exception as error:
            rows = "fails: %s" % error
        expect(rows == expected(blank), "%s: %s reads %r" % (name, reader, rows))
    rows = read_ogr(path)
    expect([r[0] for r in rows] == ["n%d" % i for i in range(len(MEMOS))],
           "%s: ogr reads %r" % (name, rows))
    for i in blank:
        expect(rows[i][1] == "", "%s: ogr reads record %d's reference %r" % (name, i, rows[i][1]))
    expect(os.path.exists(os.path.join(company, "ok", name + ".DBF")), "%s: no backup" % name)
    print("%-8s read by dbfread, python3-dbf, pgdbf and ogr: 5 records, memos %s blank" %
          (name, blank or "none"))


def append_memo(company, name):
    """python3-dbf adds a record with a memo; every memo, the earlier ones too, reads as
    written."""
    path = os.path.join(company, name + ".DBF")
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    table.append({"nome": "n5", "obs": "appended " * 70})
    table.close()
    rows = [(nome, obs.strip()) for nome, obs in read_dbfread(path)]
    expect(rows == expected([]) + [("n5", ("appended " * 70).strip())],
           "%s: after an append dbfread reads %r" % (name, rows))
    print("%-8s after python3-dbf appends a memo, every memo reads as before" % name)


def main():
    work = tempfile.mkdtemp(prefix="campofix-memo-")
    try:
        company = os.path.join(work, "firma1")
        make(company)
        before = sums(company)
        status, out, err = run(work, "--repair", "--first", "1", "--last", "1", "--yes")
        expect(status == 5, "--repair: status %d: %s %s" % (status, out, err))
        after = sums(company)
        with open(os.path.join(work, "divergencias.csv"), "rb") as f:
            rows = f.read().decode("cp850").splitlines()[1:]
        for base, (_, blank) in CASES.items():
            for name in (base, repeated(base)):
                if blank is None:
                    memo = name + ".DBT"
                    expect(before[memo] == after.get(memo), "%s: its memo file written" % memo)
                    expect((before[name + ".DBF"] == after[name + ".DBF"]) == (name == base),
                           "%s: rebuilt, or left as it is, the wrong way round" % name)
                    continue
                check_table(company, name, blank)
                blanked = sorted(int(r.split(",")[2]) - 1 for r in rows
                                 if r.split(",")[1] == name + ".DBF" and
                                 r.endswith(",inexistente"))
                expect(blanked == blank, "%s: divergencias.csv names %r" % (name, blanked))
        for name in ("PROXIMO", "PROXIMOR"):
            append_memo(company, name)
    finally:
        shutil.rmtree(work)
    print("ok: %d tables" % (2 * len(CASES)))


if __name__ == "__main__":
    main()
