"""The --json reports of the real binary, validated and checked against independent readers.

Every document that --check --json and --repair --yes --json write (no terminal: stdin from
/dev/null, TERM unset, under a timeout) is validated against doc/campofix-report.schema.json
with python3-jsonschema, and its exit_status is the process's. Over the demo data the check's
document agrees with its text report; the repair's says which tables it rebuilt, and
python3-dbfread reads each of them with one field per name, as many records as before, and
the rows it counts per table are those of divergencias.csv (Python's csv module), and it
says how each rebuilt table's backup copies were made. A table
another program locks, a company another run holds, a refusal, a second run with nothing to
do, no company directory there (bit 8, for each command), a run log that cannot be written
(bit 8, in the document and in the text's alert), a divergencias.csv that cannot be made (bit
8 too), and a usage error (no document at all) are covered too.
"""
import csv
import os
import shutil
import signal
import subprocess
import tempfile
import time
from collections import Counter

import dbfread

from unattended_run import fail, report, run

BUILD = os.environ["CAMPOFIX_BUILD_DIR"]


def hold(*command):
    """Another program holding something: flock and its sleep, in a group of their own."""
    return subprocess.Popen(list(command), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def release(holder):
    os.killpg(holder.pid, signal.SIGKILL)
    holder.wait()


def wait_held(path):
    for _ in range(200):
        if subprocess.run(["flock", "-n", path, "true"]).returncode != 0:
            return
        time.sleep(0.05)
    fail("%s never held" % path)


def tables_of(document):
    return {(c["name"], t["file"]): t for c in document["companies"] for t in c["tables"]}


def demo(path):
    subprocess.run([os.path.join(BUILD, "tools", "make_demo"), path], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    tmp = tempfile.mkdtemp()
    try:
        work = os.path.join(tmp, "demo")
        demo(work)
        before = {}
        for company in ("firma1", "firma2", "firma4"):
            for name in os.listdir(os.path.join(work, company)):
                if name.upper().endswith(".DBF"):
                    before[(company, name)] = len(dbfread.DBF(os.path.join(work, company, name),
                                                              load=False, encoding="cp850"))

        # The check: the document and the text report agree.
        checked = report(work, "--check")
        status, text, _ = run(work, "--check")
        totals = checked["totals"]
        last = text.splitlines()[-1]
        wanted = "Total: %d diretórios, %d tabelas, %d com nomes de campo repetidos (%d a reconstruir" % (
            totals["directories"], totals["tables"], totals["rebuild"] + totals["refused"],
            totals["rebuild"])
        if status != checked["exit_status"] or not last.startswith(wanted):
            fail("check: the document and the text disagree: %r, %r" % (totals, last))
        verdicts = {key: t["verdict"] for key, t in tables_of(checked).items()}
        # What --repair does, which may differ from the form's run where it mends a header.
        repair_verdicts = {key: t["repair_verdict"] for key, t in tables_of(checked).items()}
        if verdicts.get(("firma2", "PEDIDOS.DBF")) != "refuse_backup_exists":
            fail("check: PEDIDOS.DBF: %r" % verdicts)

        # The repair: what it says it rebuilt is what dbfread reads, and its rows are the CSV's.
        repaired = report(work, "--repair", "--first", "1", "--last", "5", "--yes")
        if repaired["exit_status"] != 5:
            fail("repair: status %d" % repaired["exit_status"])
        rows = Counter()
        with open(os.path.join(work, "divergencias.csv"), encoding="utf-8", newline="") as f:
            for row in csv.DictReader(f):
                rows[("firma" + row["empresa"], row["arquivo"])] += 1
        if repaired["divergences"]["rows"] != sum(rows.values()):
            fail("repair: %d divergence rows said, %d in the file"
                 % (repaired["divergences"]["rows"], sum(rows.values())))
        for key, table in tables_of(repaired).items():
            if repair_verdicts.get(key) != table["verdict"] or table["repair_verdict"] is not None:
                fail("%s: the check said %s, the repair decided %s" % (key, repair_verdicts.get(key), table["verdict"]))
            if table["divergence_rows"] != rows[key]:
                fail("%s: %r rows said, %d in divergencias.csv" % (key, table["divergence_rows"], rows[key]))
            if table["done"] != "rebuilt":
                continue
            read = dbfread.DBF(os.path.join(work, *key), load=False, encoding="cp850",
                               ignore_missing_memofile=True)
            names = [field.name for field in read.fields]
            if len(names) != len(set(names)) or len(read) != before[key]:
                fail("%s: rebuilt with %r and %d records (%d before)" % (key, names, len(read), before[key]))
            # How its backup copies were made: said for the table, and for its memo file
            # exactly when the backup directory holds one.
            stem = os.path.splitext(key[1])[0].upper()
            memo_copy = any(n.upper() == stem + ".DBT" for n in os.listdir(os.path.join(work, key[0], "ok")))
            made = table["backup_made"]
            if made is None or made["table"] is None or (made["memo"] is not None) != memo_copy:
                fail("%s: backup_made %r, a memo copy: %s" % (key, made, memo_copy))
        if any(t["backup_made"] is not None for t in tables_of(checked).values()):
            fail("check: a backup said to be made")
        if {k for k, t in tables_of(repaired).items() if t["done"] == "rebuilt"} != {
                k for k, v in verdicts.items() if v == "rebuild"}:
            fail("repair: rebuilt other tables than the check said")

        if repaired["run_log"] != {"file": "converte.txt", "whole": True} or \
                checked["run_log"] is not None:
            fail("run_log: repair %r, check %r" % (repaired["run_log"], checked["run_log"]))
        if repaired["divergences"]["lacking"] != 0 or not repaired["divergences"]["whole"] or \
                checked["divergences"] is not None:
            fail("divergences: repair %r, check %r" % (repaired["divergences"], checked["divergences"]))
        # Every table is listed, the clean ones too, each with its verdict.
        again = report(work, "--repair", "--first", "1", "--last", "1", "--yes")
        listed = again["companies"][0]["tables"]
        if again["exit_status"] != 0 or len(listed) != 4 or \
                any(t["verdict"] != "nothing" or t["done"] != "nothing" for t in listed):
            fail("second run: %r" % again)
        if [t["file"] for t in checked["companies"][0]["tables"]] != \
                sorted(n for n in os.listdir(os.path.join(work, "firma1")) if n.upper().endswith(".DBF")):
            fail("check: not every table of firma1 listed: %r" % checked["companies"][0]["tables"])

        # A run log that cannot be made (its name is a directory's): the repair is done, but
        # its record is not, and the status says so with 8 beside the 1 of the tables rebuilt.
        unlogged = os.path.join(tmp, "unlogged")
        demo(unlogged)
        os.mkdir(os.path.join(unlogged, "converte.txt"))
        document = report(unlogged, "--repair", "--first", "1", "--last", "1", "--yes")
        # The alert carries who raised it and its code beside its text.
        if document["exit_status"] != 9 or document["run_log"] != {"file": "converte.txt", "whole": False} \
                or not any("converte.txt" in a["text"] and a["subsystem"] == "FILE" and a["code"] == 1004
                           and a["text"].startswith("Error FILE/1004  Create error")
                           for a in document["alerts"]):
            fail("run log not written: %r" % {k: document[k] for k in ("exit_status", "run_log", "alerts")})
        shutil.rmtree(unlogged)
        demo(unlogged)
        os.mkdir(os.path.join(unlogged, "converte.txt"))
        status, text, _ = run(unlogged, "--repair", "--first", "1", "--last", "1", "--yes")
        if status != 9 or "alerta: Error FILE/1004  Create error: converte.txt (DOS Error 21); resposta: Default" \
                not in text.splitlines():
            fail("run log not written, text: %d %r" % (status, text))

        # A divergencias.csv that cannot be made (its name is a directory's): the tables are
        # rebuilt, but the audit of the values not kept lacks them all, and the status says
        # so with 8 beside the 1, in the document and for the text report alike.
        unaudited = os.path.join(tmp, "unaudited")
        for text_report in (False, True):
            shutil.rmtree(unaudited, ignore_errors=True)
            demo(unaudited)
            os.mkdir(os.path.join(unaudited, "divergencias.csv"))
            words = ("--repair", "--first", "1", "--last", "1", "--yes")
            if text_report:
                status, text, _ = run(unaudited, *words)
                if status != 9 or not any(
                        "divergencias.csv está incompleto: faltam" in line for line in text.splitlines()):
                    fail("divergencias.csv not made, text: %d %r" % (status, text))
                continue
            document = report(unaudited, *words)
            divergences = document["divergences"]
            if document["exit_status"] != 9 or divergences["whole"] or divergences["rows"] == 0 or \
                    divergences["lacking"] != divergences["rows"] or \
                    document["run_log"] != {"file": "converte.txt", "whole": True}:
                fail("divergencias.csv not made: %r" % {k: document[k] for k in ("exit_status", "divergences", "run_log")})
        shutil.rmtree(unaudited)

        # A table another program locks: passed over, 8.
        locked = os.path.join(tmp, "locked")
        os.makedirs(os.path.join(locked, "firma1"))
        shutil.copy(os.path.join(tmp, "demo", "firma2", "PEDIDOS.DBF"), os.path.join(locked, "firma1"))
        holder = hold("flock", "-o", os.path.join(locked, "firma1", "PEDIDOS.DBF"), "sleep", "60")
        try:
            wait_held(os.path.join(locked, "firma1", "PEDIDOS.DBF"))
            for words in (("--check",), ("--repair", "--first", "1", "--last", "1", "--yes")):
                document = report(locked, *words)
                table = document["companies"][0]["tables"][0]
                if document["exit_status"] != 8 or table["verdict"] != "pass_over":
                    fail("locked, %s: %r" % (words, document))
        finally:
            release(holder)

        # A company directory another run holds: passed over, 8, nothing known inside.
        holder = hold("flock", "-o", os.path.join(locked, "firma1"), "sleep", "60")
        try:
            wait_held(os.path.join(locked, "firma1"))
            for words in (("--check",), ("--repair", "--first", "1", "--last", "1", "--yes")):
                document = report(locked, *words)
                company = document["companies"][0]
                if document["exit_status"] != 8 or not company["in_use"] or company["table_count"] is not None:
                    fail("company held, %s: %r" % (words, document))
        finally:
            release(holder)

        # A company missing and a header that does not fit its file: null where nothing is
        # known, and the figures of the header against the file.
        damaged = os.path.join(tmp, "damaged")
        os.makedirs(os.path.join(damaged, "firma2"))
        table = os.path.join(damaged, "firma2", "CLIENTES.DBF")
        shutil.copy(os.path.join(tmp, "locked", "firma1", "PEDIDOS.DBF"), table)
        with open(table, "r+b") as f:
            f.seek(4)
            count = int.from_bytes(f.read(4), "little")
            f.seek(4)
            f.write((count + 1).to_bytes(4, "little"))
        for words in (("--check", "--first", "1", "--last", "2"),
                      ("--repair", "--first", "1", "--last", "2", "--yes")):
            document = report(damaged, *words)
            missing, present = document["companies"]
            if (missing["exists"] or missing["directory"] is not None or missing["readable"] is not None
                    or missing["table_count"] is not None or missing["tables"] != []):
                fail("%s: a missing company: %r" % (words, missing))
            table = present["tables"][0]
            # --check tells of the form's run, which refuses it, and of --repair, which mends
            # the count as it rebuilds the table, once (the damaged file stays in ok/).
            repairing = words[0] == "--repair"
            if document["exit_status"] != 1 or \
                    table["verdict"] != ("rebuild" if repairing else "refuse_damaged_header") or \
                    table["repair_verdict"] != (None if repairing else "rebuild"):
                fail("%s: a damaged header: %r" % (words, document))
            fit = table["header_damage"]
            original = os.path.join(damaged, "firma2", "ok" if repairing else "", "CLIENTES.DBF")
            if fit["kinds"] != ["count_above_records"] or fit["records"] != count + 1 or \
                    fit["whole_records"] != count or fit["expected"] <= fit["size"] or not fit["repairable"] \
                    or fit["size"] != os.path.getsize(original):
                fail("%s: header_damage %r" % (words, fit))
            # what it changed, and only that: the table has repeated names and its count; the
            # check says the same of what --repair would change
            changes = ["structure", "count", "date"] if repairing else None
            foretold = None if repairing else ["structure", "count", "date"]
            if (repairing and table["done"] != "rebuilt") or table["changes"] != changes or \
                    table["repair_changes"] != foretold:
                fail("%s: %r" % (words, table))

        # A count one too high in a table without repeated names, which the form's run leaves
        # as it is: the check says what --repair changes, and --repair changes that.
        alone = os.path.join(tmp, "alone")
        os.makedirs(os.path.join(alone, "firma3"))
        shutil.copy(os.path.join(work, "firma1", "FORNEC.DBF"), os.path.join(alone, "firma3"))
        with open(os.path.join(alone, "firma3", "FORNEC.DBF"), "r+b") as f:
            f.seek(4)
            count = int.from_bytes(f.read(4), "little")
            f.seek(4)
            f.write((count + 1).to_bytes(4, "little"))
        foretold = report(alone, "--check")["companies"][0]["tables"][0]
        done = report(alone, "--repair", "--first", "3", "--last", "3", "--yes")["companies"][0]["tables"][0]
        if foretold["verdict"] != "nothing" or foretold["repair_verdict"] != "rebuild" or \
                foretold["repair_changes"] != ["count", "date"] or done["changes"] != foretold["repair_changes"]:
            fail("a count without repeated names: the check %r, the repair %r" % (foretold, done))

        # A record length the fields do not give: named with both lengths, no whole record,
        # refused by either run and left as it is.
        table = os.path.join(damaged, "firma2", "CLIENTES.DBF")
        shutil.copy(os.path.join(tmp, "locked", "firma1", "PEDIDOS.DBF"), table)
        shutil.rmtree(os.path.join(damaged, "firma2", "ok"), ignore_errors=True)
        with open(table, "r+b") as f:
            f.seek(10)
            length = int.from_bytes(f.read(2), "little")
            f.seek(10)
            f.write((length + 1).to_bytes(2, "little"))
        with open(table, "rb") as f:
            original = f.read()
        for words in (("--check", "--first", "2", "--last", "2"),
                      ("--repair", "--first", "2", "--last", "2", "--yes")):
            document = report(damaged, *words)
            table_found = document["companies"][0]["tables"][0]
            fit = table_found["header_damage"]
            if document["exit_status"] != (5 if words[0] == "--check" else 4) or \
                    table_found["verdict"] != "refuse_damaged_header" or \
                    table_found["repair_verdict"] not in (None, "refuse_damaged_header"):
                fail("%s: a wrong record length: %r" % (words, document))
            if fit["kinds"] != ["record_length"] or fit["record_length"] != length + 1 or \
                    fit["record_needed"] != length or fit["whole_records"] is not None or \
                    fit["left_over"] is not None or fit["repairable"] or fit["expected"] is not None:
                fail("%s: header_damage %r" % (words, fit))
            with open(table, "rb") as f:
                if f.read() != original:
                    fail("%s: the table was changed" % (words,))

        # Damaged records (a deletion flag of 0x00, a block of zeros) in a table with repeated
        # names: records where the header puts them, each named with its numbers; the form's
        # run and --repair rebuild the table with every record.
        table = os.path.join(damaged, "firma2", "CLIENTES.DBF")
        shutil.copy(os.path.join(tmp, "locked", "firma1", "PEDIDOS.DBF"), table)
        shutil.rmtree(os.path.join(damaged, "firma2", "ok"), ignore_errors=True)
        with open(table, "r+b") as f:
            head = f.read(12)
            count = int.from_bytes(head[4:8], "little")
            header, length = int.from_bytes(head[8:10], "little"), int.from_bytes(head[10:12], "little")
            f.seek(header + length)
            f.write(b"\0")
            f.seek(header + 3 * length)
            f.write(bytes(2 * length))
        for words in (("--check", "--first", "2", "--last", "2"),
                      ("--repair", "--first", "2", "--last", "2", "--yes")):
            document = report(damaged, *words)
            table_found = document["companies"][0]["tables"][0]
            fit = table_found["header_damage"]
            wanted = [{"kind": "bad_flag_records", "count": 1, "runs": [{"first": 2, "last": 2}]},
                      {"kind": "zero_records", "count": 2, "runs": [{"first": 4, "last": 5}]}]
            # the check says 4 too: the damage stays in the table until a repair rebuilds it
            if document["exit_status"] != (5 if words[0] == "--check" else 1) or \
                    table_found["verdict"] != "rebuild" or \
                    fit["kinds"] != ["bad_flag_records", "zero_records"] or \
                    fit["damaged_records"] != wanted or fit["whole_records"] != count or fit["repairable"] or \
                    table_found["changes"] != (None if words[0] == "--check" else
                                               ["structure", "deletion_flags", "date"]):
                fail("%s: damaged records: %r" % (words, table_found))
        if len(dbfread.DBF(table, load=False, encoding="cp850")) != count:
            fail("the rebuild of a table with damaged records does not hold them all")

        # No company directory of the range there (none at all without one): nothing was
        # looked at, which the document says, with bit 8, for each command alike.
        empty = os.path.join(tmp, "empty")
        os.makedirs(os.path.join(empty, "outros"))
        shutil.copy(os.path.join(tmp, "locked", "firma1", "PEDIDOS.DBF"), empty)
        for words in (("--check",), ("--check", "--first", "1", "--last", "3"),
                      ("--repair", "--first", "1", "--last", "3", "--yes"),
                      ("--restore", "--first", "1", "--last", "3")):
            document = report(empty, *words)
            if document["exit_status"] != 8 or not document["no_company_directory"] or \
                    document["totals"]["directories"] != 0:
                fail("no company directory, %s: %r" % (words, document))
        if repaired["no_company_directory"] or checked["no_company_directory"]:
            fail("companies there, said to be none")

        # A usage error: no document, nothing on stdout.
        status, out, err = run(work, "--repair", "--first", "1", "--last", "1", "--json")
        if status != 2 or out != "" or "--yes" not in err:
            fail("usage error: %d %r %r" % (status, out, err))
    finally:
        shutil.rmtree(tmp)
    print("json_report_test: ok")


main()
