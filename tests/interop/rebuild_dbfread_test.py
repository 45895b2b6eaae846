"""Rebuilt tables read by an independent reader.

python3-dbf writes three tables (one with two memo fields); their header name bytes are
then edited so that names collide the way real damage looks ("nome", " CIDADE",
"NOME\\0junk"). campofix runs over the company in a real terminal (tmux). python3-dbfread
then reads every rebuilt table: the structure (one field per name, duplicated names last),
the live records and the deleted ones, each in order, with every value merged from the
first copy that is not empty, the memo file as it was, and the backup copies equal to the
damaged files byte for byte.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbf
import dbfread

BIN = os.environ["CAMPOFIX_BIN"]
SOCKET = "campofix-rebuild-interop-%d" % os.getpid()


def engine_name(raw):
    """The name as the table engine reports it."""
    raw = raw.split(b"\0", 1)[0][:10].decode("latin-1")
    return raw.lstrip(" \t\r\n").rstrip(" ").upper()


def rename_fields(path, names):
    """Overwrites the descriptor name bytes of the fields given by position (0-based)."""
    with open(path, "r+b") as f:
        for position, raw in names.items():
            f.seek(32 + 32 * position)
            f.write(raw.ljust(11, b"\0")[:11])


def is_empty(value):
    if value is None or value is False:
        return True
    if isinstance(value, str):
        return value.strip(" \t\r\n") == ""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return value == 0
    return False


def expected_table(path):
    """The structure and records the rebuild must give, from the damaged table."""
    damaged = dbfread.DBF(path, recfactory=None, load=True, char_decode_errors="strict")
    with open(path, "rb") as f:
        header = f.read(32 + 32 * len(damaged.fields))
    names = [engine_name(header[32 + 32 * i:32 + 32 * i + 11]) for i in range(len(damaged.fields))]
    order = [n for n in names if names.count(n) == 1]
    order += [n for i, n in enumerate(names) if names.count(n) > 1 and names.index(n) == i]
    first = {n: damaged.fields[names.index(n)] for n in order}
    structure = [(n, first[n].type, first[n].length, first[n].decimal_count) for n in order]

    # The live records and the deleted ones, each in file order, merged.
    def merged(records):
        rows = []
        for record in records:
            values = [v for _, v in record]
            row = []
            for n in order:
                copies = [values[i] for i, m in enumerate(names) if m == n]
                chosen = next((c for c in copies if not is_empty(c)), copies[0])
                if first[n].type == "C" and isinstance(chosen, str):
                    chosen = chosen[:first[n].length].rstrip(" ")
                row.append(chosen)
            rows.append(row)
        return rows
    return structure, merged(damaged.records), merged(damaged.deleted)


def run_campofix(work):
    def screen():
        return subprocess.run(["tmux", "-L", SOCKET, "capture-pane", "-p", "-t", "run"],
                              capture_output=True, text=True).stdout

    def wait_for(text):
        for _ in range(300):
            if text in screen():
                return
            time.sleep(0.1)
        sys.exit("FAIL: the screen never showed %r:\n%s" % (text, screen()))

    status = os.path.join(work, "..", "status")
    subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", "new-session", "-d", "-s", "run",
                    "-x", "80", "-y", "25", "-c", work,
                    "'%s'; echo $? > '%s'; sleep 60" % (BIN, status)], check=True)
    try:
        wait_for("Confirma")
        subprocess.run(["tmux", "-L", SOCKET, "send-keys", "-t", "run", "1", "Enter", "1", "Enter",
                        "S"], check=True)
        wait_for("Visualiza")
        subprocess.run(["tmux", "-L", SOCKET, "send-keys", "-t", "run", "Escape"], check=True)
        for _ in range(100):
            if os.path.exists(status) and open(status).read().strip():
                break
            time.sleep(0.1)
        code = open(status).read().strip()
        if code != "0":
            sys.exit("FAIL: exit status %s" % code)
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)


def make_tables(company):
    clientes = dbf.Table(os.path.join(company, "clientes.dbf"),
                         "CODIGO N(6,0); NOME C(40); CIDADE C(20); NOMEB C(30); VALOR N(12,2); "
                         "CIDADEB C(25); NOMEC C(40)", dbf_type="db3")
    clientes.open(dbf.READ_WRITE)
    for i in range(60):
        clientes.append((i, "" if i % 2 else "NOME %d" % i, "" if i % 3 else "CIDADE %d" % i,
                         "" if i % 4 == 1 else "SEGUNDO %d" % i, i * 1.25,
                         "X" * 25 if i % 3 else "", "" if i % 5 else "TERCEIRO %d" % i))
    for i in range(0, 60, 7):
        dbf.delete(clientes[i])
    clientes.close()
    rename_fields(os.path.join(company, "clientes.dbf"), {3: b"nome", 5: b" CIDADE", 6: b"NOME\0junk"})

    memos = dbf.Table(os.path.join(company, "MEMOS.DBF"), "OBS M; K N(3,0); OBSB M; OBSC M",
                      dbf_type="db3")
    memos.open(dbf.READ_WRITE)
    for i in range(20):
        long_text = ("linha %d " % i) * (30 + 40 * i)
        memos.append(("" if i % 2 else long_text, i, "  " if i % 3 else "segundo %d" % i,
                      "terceiro %d " % i * 50))
    memos.close()
    rename_fields(os.path.join(company, "MEMOS.DBF"), {2: b"obs", 3: b"OBS"})

    tipos = dbf.Table(os.path.join(company, "TIPOS.DBF"), "DT D; FL L; N N(5,1); DTB D; FLB L; NB N(5,1)",
                      dbf_type="db3")
    tipos.open(dbf.READ_WRITE)
    for i in range(12):
        tipos.append((None if i % 2 else datetime.date(2020, 1, 1 + i), i % 3 == 0,
                      0 if i % 2 else i / 2, datetime.date(2021, 2, 1 + i), i % 4 == 1, 7.5))
    tipos.close()
    rename_fields(os.path.join(company, "TIPOS.DBF"), {3: b"dt", 4: b" FL", 5: b"N"})

    limpa = dbf.Table(os.path.join(company, "LIMPA.DBF"), "A C(5); B N(4,0)", dbf_type="db3")
    limpa.open(dbf.READ_WRITE)
    limpa.append(("x", 1))
    limpa.close()


def main():
    tmp = tempfile.mkdtemp()
    try:
        work = os.path.join(tmp, "work")
        company = os.path.join(work, "firma1")
        os.makedirs(company)
        make_tables(company)
        original = os.path.join(tmp, "original")
        shutil.copytree(company, original)
        expected = {name: expected_table(os.path.join(original, name))
                    for name in ("clientes.dbf", "MEMOS.DBF", "TIPOS.DBF")}

        run_campofix(work)

        with open(os.path.join(work, "converte.txt"), "rb") as f:
            log = f.read()
        if b"Arquivos convertidos          3" not in log:
            sys.exit("FAIL: run log:\n%r" % log)
        for name, (structure, live, deleted) in expected.items():
            rebuilt = dbfread.DBF(os.path.join(company, name), recfactory=None, load=True)
            got = [(f.name, f.type, f.length, f.decimal_count) for f in rebuilt.fields]
            if got != structure:
                sys.exit("FAIL: %s structure %r, expected %r" % (name, got, structure))
            # The records the application sees, and the ones it had deleted, stay the same.
            for which, got_records, records in (("live", rebuilt.records, live),
                                                ("deleted", rebuilt.deleted, deleted)):
                rows = [[v for _, v in r] for r in got_records]
                if rows != records:
                    for i, (a, b) in enumerate(zip(rows, records)):
                        if a != b:
                            sys.exit("FAIL: %s %s record %d is %r, expected %r"
                                     % (name, which, i, a, b))
                    sys.exit("FAIL: %s has %d %s records, expected %d"
                             % (name, len(rows), which, len(records)))
        for name in os.listdir(original):
            if name == "LIMPA.DBF":
                continue
            with open(os.path.join(original, name), "rb") as a, \
                    open(os.path.join(company, "ok", name), "rb") as b:
                if a.read() != b.read():
                    sys.exit("FAIL: the backup of %s differs from the damaged file" % name)
        with open(os.path.join(original, "LIMPA.DBF"), "rb") as a, \
                open(os.path.join(company, "LIMPA.DBF"), "rb") as b:
            if a.read() != b.read():
                sys.exit("FAIL: the clean table was touched")
        with open(os.path.join(original, "MEMOS.DBT"), "rb") as a, \
                open(os.path.join(company, "MEMOS.DBT"), "rb") as b:
            if a.read() != b.read():
                sys.exit("FAIL: the memo file was rewritten")
        leftovers = [n for n in os.listdir(company) if n.startswith("~")]
        if leftovers:
            sys.exit("FAIL: temporary files left: %r" % leftovers)
        print("rebuild_dbfread_test: ok")
    finally:
        shutil.rmtree(tmp)


main()
