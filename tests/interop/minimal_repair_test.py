"""A repair changes only what it names, and only in tables it knows, as four independent readers
see it (python3-dbfread, python3-dbf, GDAL's ogr, pgdbf).

The tables of minimal_tables.py, before and after `campofix --repair`: those of other formats
(FoxPro with its .fpt, Visual FoxPro with its area after the 0x0D, dBASE IV with its .dbt, each
with and without repeated names and with a count one too high), the one without its end byte,
and the one whose only damage is in its records are not written at all, their memo files
neither; the one whose count and tail were mended is read by every reader with its four
records, and with the very field definitions it had (lower-case names, an 11-byte name, an F
field), its bytes the original's but for the count, the date, the tail and the end byte; the
one with repeated names and damaged records is rebuilt with every record, the damaged ones
read as live records. Prints what each reader reads of each table, before and after.
"""
import os
import shutil
import subprocess
import tempfile

import dbf
import dbfread
from osgeo import gdal, ogr

from minimal_tables import TABLES, make
from unattended_run import expect, fail, run, sums

gdal.UseExceptions()


def memo_of(path):
    for extension in (".DBT", ".FPT"):
        if os.path.exists(path[:-4] + extension):
            return path[:-4] + extension
    return None


# Each reader gives the table's field definitions as it sees them and, of each record it
# reads, the value of the field named NOME in any letter case (the first such field).


def read_dbfread(path):
    # raw: a hole of zeros read as a record holds no number dbfread could parse
    table = dbfread.DBF(path, raw=True, ignore_missing_memofile=True, recfactory=None)
    at = [f.name.upper() for f in table.fields].index("NOME")
    return [f.name for f in table.fields], [r[at][1].rstrip(b" \0").decode("latin-1")
                                            for r in table.records]


def read_dbf(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        fields = [(n, table.field_info(n)[0], table.field_info(n)[1]) for n in table.field_names]
        at = [n.upper() for n in table.field_names].index("NOME")
        return fields, [str(r[at]).strip(" \0") for r in table]
    finally:
        table.close()


def read_ogr(path):
    source = ogr.Open(path)  # held while its layer is read: the layer dies with it
    layer = source.GetLayer(0)
    definition = layer.GetLayerDefn()
    fields = [(definition.GetFieldDefn(i).GetName(), definition.GetFieldDefn(i).GetTypeName(),
               definition.GetFieldDefn(i).GetWidth()) for i in range(definition.GetFieldCount())]
    at = [f[0].upper() for f in fields].index("NOME")
    rows = [f.GetFieldAsString(at).strip("\0") for f in layer]
    del layer, source
    return fields, rows


def read_pgdbf(path):
    memo = memo_of(path)
    done = subprocess.run(["pgdbf"] + (["-m", memo] if memo else []) + [path], capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(done.stderr.decode("latin-1").strip().splitlines()[-1])
    out = done.stdout.decode("latin-1")
    fields = out.split("CREATE TABLE ", 1)[1].split("\n", 1)[0]
    at = [c.strip().split(" ")[0] for c in fields.split("(", 1)[1].split(",")].index("nome")
    rows = out.split("FROM STDIN\n", 1)[1].split("\n\\.", 1)[0]
    return fields, [line.split("\t")[at] for line in rows.split("\n") if line]


READERS = {"dbfread": read_dbfread, "python3-dbf": read_dbf, "ogr": read_ogr, "pgdbf": read_pgdbf}


def read_all(path):
    seen = {}
    for name, reader in READERS.items():
        try:
            seen[name] = reader(path)
        except Exception as error:  # a reader that fails says so; that is its reading
            seen[name] = ("fails", str(error).splitlines()[0][:60] if str(error) else "")
    return seen


def summary(seen):
    return ", ".join("%s %s" % (name, "%d records" % len(rows) if fields != "fails" else "fails")
                     for name, (fields, rows) in seen.items())


def main():
    work = tempfile.mkdtemp(prefix="campofix-minimal-")
    try:
        make(work)
        company = os.path.join(work, "firma1")
        before_sums = sums(company)
        before = {name: read_all(os.path.join(company, name + ".DBF")) for name in TABLES}
        with open(os.path.join(company, "MENDA.DBF"), "rb") as f:
            menda = f.read()
        status, out, err = run(work, "--repair", "--first", "1", "--last", "1", "--yes")
        expect(status == 5, "--repair: status %d: %s %s" % (status, out, err))
        after_sums = sums(company)
        for name, (becomes, _) in TABLES.items():
            path = os.path.join(company, name + ".DBF")
            after = read_all(path)
            print("%-7s before: %s; after: %s" % (name, summary(before[name]), summary(after)))
            written = [p for p in before_sums if p.startswith(name + ".") and
                       before_sums[p] != after_sums.get(p)]
            if becomes in ("kept", "records"):
                expect(not written, "%s: written by --repair (%s)" % (name, written))
                continue
            if becomes == "mended":
                for reader, (fields, rows) in after.items():
                    expect(rows == ["n0", "n1", "n2", "n3"], "MENDA: %s reads %r" % (reader, rows))
                    if before[name][reader][0] != "fails":  # some fail on the half record
                        expect(fields == before[name][reader][0],
                               "MENDA: %s reads the fields %r, before %r" % (reader, fields,
                                                                             before[name][reader][0]))
                with open(path, "rb") as f:
                    mended = f.read()
                records_end = len(mended) - 1
                expect(mended[0] == menda[0] and mended[8:records_end] == menda[8:records_end] and
                       mended[4:8] == (4).to_bytes(4, "little") and mended[-1:] == b"\x1a" and
                       len(menda) > len(mended),
                       "MENDA: not a patch of the count, the date, the tail and the end byte")
                continue
            # rebuilt: one field per name, every record, the damaged ones read as live ones
            for reader, (fields, rows) in after.items():
                expect(fields != "fails" and len(rows) == 12 and
                       [rows[i] for i in (0, 1, 3, 5, 9, 10, 11)] ==
                       ["n0", "n1", "n3", "n5", "n9", "n10", "n11"],
                       "%s: %s reads %r" % (name, reader, rows))
            expect(os.path.exists(os.path.join(company, "ok", name + ".DBF")),
                   "%s: no backup copy" % name)
    finally:
        shutil.rmtree(work)
    print("ok: %d tables, each read by %s" % (len(TABLES), ", ".join(READERS)))


if __name__ == "__main__":
    main()
