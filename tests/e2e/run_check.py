"""Checks what a run over companies 1 to 4 of the demo data left on disk: the run log byte
for byte, the rebuilt tables read by python3-dbfread (one field per name, every record with
its deletion mark, values merged from the backup copy, the memo file as it was), the
backups equal to the originals, the tables the run had to leave alone unchanged, and
divergencias.csv read with Python's csv module against rows worked out here from the
backups, with the line the program printed about it once the terminal was restored.

Usage: run_check.py WORK_DIRECTORY ORIGINAL_COPY SCREEN_AFTER_EXIT
"""
import csv
import filecmp
import os
import struct
import sys

import dbfread

RULE = "-" * 80


def scan_block(count, body, converted):
    return (["Verificando estrutura dos arquivos", "", "Existem %5d arquivos" % count, ""]
            + body + ["", "Arquivos convertidos %10d" % converted, ""])


def created(company):
    return ["", " Foi criado um diretorio .\\firma%d\\ok" % company,
            " para os arquivos com erro de estrutura serem copiados", " "]


def report(name, old, new, dupl):
    return ([" Arquivo convertido", " ", "Arquivo:" + name, "",
             "Campos da Strutura -> Antiga=%10d Nova=%10d Duplicados=%10d" % (old, new, len(dupl) // 2)]
            + ["Campo Duplicado " + d for d in dupl] + [""])


def expected_log():
    lines = []
    def company(n, block):
        lines.extend([RULE, "Convertendo diretorio .\\firma%d\\" % n] + block)
    company(1, scan_block(4, created(1)
                          + report("CLIENTES.DBF", 7, 4, ["NOME", "CIDADE", "NOME", "CIDADE", "NOME"])
                          + report("PRODUTOS.DBF", 5, 4, ["OBS", "OBS"])
                          + report("vendas.dbf", 4, 3, ["TOTALGERAL", "TOTALGERAL"]), 3))
    company(2, scan_block(1, ["", "Arquivo de copia ja existe .\\firma2\\ok\\PEDIDOS.DBF "
                                  "convers\xc6o n\xc6o executada", ""], 0))
    company(3, scan_block(0, [], 0))
    company(4, scan_block(3, created(4)
                          + report("CONTAS.DBF", 6, 4, ["SALDO", "VENCIMENTO", "SALDO", "VENCIMENTO"])
                          + report("ESTOQUE.DBF", 6, 3, ["QUANTIDADE", "QUANTIDADE", "LOCAL",
                                                         "QUANTIDADE", "LOCAL"])
                          + report("HISTORIC.DBF", 7, 3, ["OBS", "ATIVO", "OBS", "OBS", "ATIVO", "OBS"]),
                          3))
    return "".join("\r\n" + line for line in lines).encode("latin-1") + b"\x1a"


def engine_name(raw):
    # The engine's rule: up to a zero byte, at most 10, leading blanks skipped, upper case.
    return raw.split("\0")[0][:10].lstrip(" \t\r\n").rstrip(" ").upper()


def empty(value):
    if value is None or value is False or value == 0:
        return True
    return isinstance(value, str) and value.strip(" \t\r\n") == ""


def deletion_flags(path):
    with open(path, "rb") as f:
        data = f.read()
    count, header, length = struct.unpack("<IHH", data[4:12])
    return [data[header + i * length:header + i * length + 1] == b"*" for i in range(count)]


def physical_order(table, flags):
    """Every record in file order, from dbfread's live and deleted lists."""
    live, deleted = iter(table.records), iter(table.deleted)
    return [next(deleted) if flag else next(live) for flag in flags]


def shown(kind, value, raw):
    """A value as divergencias.csv shows it: C without trailing blanks, N and D as written,
    L as T or F, M as its text."""
    if kind == "M":
        return value or ""
    if kind == "L":
        return "T" if value else "F"
    text = raw.decode("cp850")
    return text.rstrip(" ") if kind == "C" else text.strip(" ")


def same(a, b):
    if isinstance(a, str) and isinstance(b, str):
        return a.rstrip(" ") == b.rstrip(" ")
    return a == b


def check_rebuilt(fail, rebuilt_path, backup_path, company, table_name, rows):
    """Compares a rebuilt table with its backup, and appends to `rows` the divergencias.csv
    rows the rebuild must have written for it."""
    backup = dbfread.DBF(backup_path, encoding="cp850", recfactory=None, ignore_missing_memofile=False)
    rebuilt = dbfread.DBF(rebuilt_path, encoding="cp850", recfactory=None, ignore_missing_memofile=False)
    raw_backup = dbfread.DBF(backup_path, encoding="cp850", recfactory=None, raw=True)
    raw_rebuilt = dbfread.DBF(rebuilt_path, encoding="cp850", recfactory=None, raw=True)
    names = [f.name for f in rebuilt.fields]
    if len(set(engine_name(n) for n in names)) != len(names):
        fail("%s: still has duplicated names %s" % (rebuilt_path, names))
        return
    widths = {f.name: f.length for f in rebuilt.fields}
    types = {f.name: f.type for f in rebuilt.fields}
    old_types = [f.type for f in backup.fields]
    flags = deletion_flags(backup_path)
    if deletion_flags(rebuilt_path) != flags:
        fail("%s: deletion marks differ from the backup's" % rebuilt_path)
        return
    if len(list(rebuilt.records)) != len(list(backup.records)) or \
            len(list(rebuilt.deleted)) != len(list(backup.deleted)):
        fail("%s: live and deleted records differ in number from the backup's" % rebuilt_path)
        return
    old = physical_order(backup, flags)
    new = physical_order(rebuilt, flags)
    old_raw = physical_order(raw_backup, flags)
    new_raw = physical_order(raw_rebuilt, flags)
    for number, (before, after, before_raw, after_raw) in enumerate(
            zip(old, new, old_raw, new_raw), 1):
        after, after_raw = dict(after), dict(after_raw)
        for name in names:
            copies = [(i, v, before_raw[i][1]) for i, (n, v) in enumerate(before)
                      if engine_name(n) == name]
            chosen = next((c for c in copies if not empty(c[1])), copies[0])
            want = chosen[1]
            if types[name] == "C" and isinstance(want, str):
                want = want[:widths[name]]
            got = after[name]
            if types[name] in "CM":
                want, got = (want or "").rstrip(" "), (got or "").rstrip(" ")
            if got != want and not (empty(got) and empty(want)):
                fail("%s: field %s is %r, the backup gives %r" % (rebuilt_path, name, got, want))
                return
            kept = shown(types[name], after[name], after_raw[name])
            for i, value, raw in copies:
                if i == chosen[0] or empty(value) or same(value, chosen[1]):
                    continue
                rows.append([str(company), table_name, str(number), name, kept,
                             shown(old_types[i], value, raw), str(i + 1), "conflito"])
            if chosen[0] != copies[0][0] and kept != shown(old_types[chosen[0]], chosen[1], chosen[2]):
                rows.append([str(company), table_name, str(number), name, kept,
                             shown(old_types[chosen[0]], chosen[1], chosen[2]), str(chosen[0] + 1),
                             "cortado"])


def check_divergences(fail, work, rows, screen_path):
    path = os.path.join(work, "divergencias.csv")
    with open(path, newline="", encoding="utf-8") as f:
        got = list(csv.reader(f))
    want = [["empresa", "arquivo", "registro", "campo", "mantido", "descartado", "posicao",
             "motivo"]] + rows
    if got != want:
        for line, (g, w) in enumerate(zip(got, want), 1):
            if g != w:
                fail("divergencias.csv row %d is %r, want %r" % (line, g, w))
                break
        else:
            fail("divergencias.csv has %d rows, want %d" % (len(got), len(want)))
    with open(path, "rb") as f:
        if not f.read().endswith(b"\r\n"):
            fail("divergencias.csv rows do not end with CR LF")
    tables = len(set((r[0], r[1]) for r in rows))
    line = "campofix: %d valores n\u00e3o mantidos em %d tabelas; ver divergencias.csv" % (
        len(rows), tables)
    with open(screen_path, encoding="utf-8") as f:
        if line not in f.read().splitlines():
            fail("the terminal does not show %r after the program ended" % line)


def main():
    work, original, screen_after_exit = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    fail = failures.append
    rows = []

    with open(os.path.join(work, "converte.txt"), "rb") as f:
        log = f.read()
    want = expected_log()
    if log != want:
        fail("run log differs:\n got %r\nwant %r" % (log, want))

    for company, tables in ((1, ["CLIENTES.DBF", "PRODUTOS.DBF", "vendas.dbf"]),
                            (4, ["CONTAS.DBF", "ESTOQUE.DBF", "HISTORIC.DBF"])):
        for table in tables:
            here = os.path.join(work, "firma%d" % company, table)
            backup = os.path.join(work, "firma%d" % company, "ok", table)
            if not filecmp.cmp(backup, os.path.join(original, "firma%d" % company, table), shallow=False):
                fail("%s: the backup differs from the original" % backup)
            check_rebuilt(fail, here, backup, company, table, rows)
            memo = os.path.join("firma%d" % company, table[:-4] + ".DBT")
            if os.path.exists(os.path.join(original, memo)) and not filecmp.cmp(
                    os.path.join(work, memo), os.path.join(original, memo), shallow=False):
                fail("%s changed" % memo)
    for kept in ("firma1/FORNEC.DBF", "firma2/PEDIDOS.DBF", "firma2/ok/PEDIDOS.DBF",
                 "firma1/converte.txt"):
        if not filecmp.cmp(os.path.join(work, kept), os.path.join(original, kept), shallow=False):
            fail("%s changed" % kept)
    if os.path.exists(os.path.join(work, "firma3")):
        fail("firma3 was made")
    check_divergences(fail, work, rows, screen_after_exit)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
