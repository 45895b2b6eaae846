"""Control totals of the unattended repair, checked against python3-dbfread.

The demo data is repaired with --repair --yes --json (no terminal); the document is
validated against doc/campofix-report.schema.json. For every table rebuilt, dbfread reads
the backup copy in ok/ (the original) and the rebuilt table: the record and deleted counts,
the exact sum of each numeric field (Python's Decimal over the stored text) and the memo
references that are not empty are the document's "before" and "after". For every field
whose name is not duplicated the two are equal. For a duplicated name the rebuilt total is
explained record by record: each record holds the value of its first copy that is not
empty, and where it holds another value divergencias.csv has the row that says so (the
kept and the original value); the conflict rows name only values of other copies.
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict

import jsonschema

from peer_totals import dbfread_totals, engine_name, number

BIN = os.environ["CAMPOFIX_BIN"]
BUILD = os.environ["CAMPOFIX_BUILD_DIR"]
SOURCE = os.environ["CAMPOFIX_SOURCE_DIR"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def physical_records(table):
    """Each record's stored values in physical order, from the offsets dbfread gives."""
    with open(table.filename, "rb") as f:
        data = f.read()
    start, length = table.header.headerlen, table.header.recordlen
    offsets, at = [], 1
    for field in table.fields:
        offsets.append((at, field.length))
        at += field.length
    out = []
    for n in range(table.header.numrecords):
        record = data[start + n * length:start + (n + 1) * length]
        out.append([record[o:o + w] for o, w in offsets])
    return out


def main():
    tmp = tempfile.mkdtemp()
    try:
        work = os.path.join(tmp, "demo")
        subprocess.run([os.path.join(BUILD, "tools", "make_demo"), work], check=True,
                       stdout=subprocess.DEVNULL)
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        with open(os.path.join(SOURCE, "doc", "campofix-report.schema.json"), encoding="utf-8") as f:
            schema = json.load(f)

        def report(*words):
            done = subprocess.run([BIN, *words, "--json"], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            document = json.loads(done.stdout)
            jsonschema.validate(document, schema, cls=jsonschema.Draft202012Validator)
            if document["exit_status"] != done.returncode:
                fail("exit_status %d, process %d" % (document["exit_status"], done.returncode))
            return document

        # The check counts, before anything is written, what the repair will count.
        by_check = {}
        for company in report("--check")["companies"]:
            for table in company["tables"]:
                if table["control_totals"] is None:
                    continue
                _, read = dbfread_totals(os.path.join(work, company["directory"], table["file"]))
                if table["control_totals"] != {"before": read, "after": None}:
                    fail("check %s: %r, dbfread reads %r" % (table["file"], table["control_totals"], read))
                by_check[(company["name"], table["file"])] = read
        document = report("--repair", "--first", "1", "--last", "5", "--yes")

        rows = defaultdict(dict)  # (company, table) -> {(record, field): (kept, original)}
        with open(os.path.join(work, "divergencias.csv"), encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                if row["motivo"] != "conflito":
                    rows[("firma" + row["empresa"], row["arquivo"])][
                        (int(row["registro"]), row["campo"])] = (row["mantido"], row["descartado"])

        checked = 0
        for company in document["companies"]:
            for table in company["tables"]:
                totals = table["control_totals"]
                if table["done"] != "rebuilt":
                    if totals is not None:
                        fail("%s: totals for a table not rebuilt" % table["file"])
                    continue
                directory = os.path.join(work, company["directory"])
                original, before = dbfread_totals(os.path.join(directory, "ok", table["file"]))
                rebuilt, after = dbfread_totals(os.path.join(directory, table["file"]))
                if by_check.get((company["name"], table["file"])) != before:
                    fail("%s: the check counted %r" % (table["file"], by_check.get((company["name"], table["file"]))))
                if totals["before"] != before or totals["after"] != after:
                    fail("%s: the document says %r, dbfread reads %r" % (table["file"], totals,
                                                                         (before, after)))
                for field in before["fields"]:
                    kept = [f for f in after["fields"] if f["name"] == field["name"]]
                    if not field["duplicated"] and kept != [field]:
                        fail("%s: %s moved: %r, %r" % (table["file"], field["name"], field, kept))

                # A duplicated name, record by record: the first copy not empty, or the row
                # that says which value was kept instead.
                names = [engine_name(f.name) for f in original.fields]
                kinds = {engine_name(f.name): f.type for f in original.fields}
                new_names = [engine_name(f.name) for f in rebuilt.fields]
                explained = rows[(company["name"], table["file"])]
                for n, (old, new) in enumerate(zip(physical_records(original),
                                                   physical_records(rebuilt)), start=1):
                    for name in {x for x in names if names.count(x) > 1 and kinds[x] == "N"}:
                        copies = [number(old[i]) for i, x in enumerate(names) if x == name]
                        merged = next((c for c in copies if c != 0), copies[0])
                        value = number(new[new_names.index(name)])
                        if value != merged and (n, name) not in explained:
                            fail("%s record %d %s: %s kept, %s merged, no row says why"
                                 % (table["file"], n, name, value, merged))
                checked += 1
        if checked != 6:
            fail("%d tables checked, not the demo's 6" % checked)
    finally:
        shutil.rmtree(tmp)
    print("control_totals_test: ok")


main()
