"""Checks what a run over companies 1 to 4 of the demo data left on disk: the run log byte
for byte, the rebuilt tables read by python3-dbfread (one field per name, every record,
values merged from the backup copy), the backups equal to the originals, and the tables
the run had to leave alone unchanged.

Usage: run_check.py WORK_DIRECTORY ORIGINAL_COPY
"""
import filecmp
import os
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


def check_rebuilt(fail, rebuilt_path, backup_path):
    backup = dbfread.DBF(backup_path, recfactory=None, ignore_missing_memofile=False)
    rebuilt = dbfread.DBF(rebuilt_path, recfactory=None, ignore_missing_memofile=False)
    names = [f.name for f in rebuilt.fields]
    if len(set(engine_name(n) for n in names)) != len(names):
        fail("%s: still has duplicated names %s" % (rebuilt_path, names))
        return
    widths = {f.name: f.length for f in rebuilt.fields}
    types = {f.name: f.type for f in rebuilt.fields}
    old = list(backup.records) + list(backup.deleted)
    new = list(rebuilt.records)
    if list(rebuilt.deleted):
        fail("%s: holds deleted records" % rebuilt_path)
    if len(new) != len(old):
        fail("%s: %d records, the backup holds %d" % (rebuilt_path, len(new), len(old)))
        return
    # dbfread gives live records first, then deleted ones; the rebuild keeps file order,
    # so the demo's tables with deleted records are paired by their unique code field.
    key = names[0] if names[0] in ("CODIGO", "CONTA") else None
    if key is None:
        old_sorted, new_sorted = old, new
    else:
        pick = lambda rec: [v for n, v in rec if engine_name(n) == key][0]
        old_sorted = sorted(old, key=pick)
        new_sorted = sorted(new, key=lambda rec: dict(rec)[key])
    for before, after in zip(old_sorted, new_sorted):
        after = dict(after)
        for name in names:
            copies = [v for n, v in before if engine_name(n) == name]
            want = next((v for v in copies if not empty(v)), copies[0])
            if types[name] == "C" and isinstance(want, str):
                want = want[:widths[name]]
            got = after[name]
            if types[name] in "CM":
                want, got = (want or "").rstrip(" "), (got or "").rstrip(" ")
            if got != want and not (empty(got) and empty(want)):
                fail("%s: field %s is %r, the backup gives %r" % (rebuilt_path, name, got, want))
                return


def main():
    work, original = sys.argv[1], sys.argv[2]
    failures = []
    fail = failures.append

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
            check_rebuilt(fail, here, backup)
    for kept in ("firma1/FORNEC.DBF", "firma2/PEDIDOS.DBF", "firma2/ok/PEDIDOS.DBF",
                 "firma1/converte.txt"):
        if not filecmp.cmp(os.path.join(work, kept), os.path.join(original, kept), shallow=False):
            fail("%s changed" % kept)
    if os.path.exists(os.path.join(work, "firma3")):
        fail("firma3 was made")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
