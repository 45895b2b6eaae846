"""Tables named by path on the real binary with no terminal (stdin from /dev/null, TERM unset,
under a timeout), over the demo data and a copy of one of its tables outside it:

- --check takes a table in a company directory, one elsewhere by an absolute path and one by a
  path with "..", each in a company of its own directory; a link, a directory, a missing file
  and a file that is no *.DBF are each said with a line and make the status say so (8); a path
  with the range is a usage error; nothing is written (sha256 of every file);
- --repair --yes rebuilds the same three tables with their backup copies in the ok beside each,
  the run log and divergencias.csv in the working directory (the refusals in the log's style,
  the rows naming each directory as their company); dbfread reads the rebuilt tables whole; a
  table in the working directory itself is rebuilt, not passed over for the run's own lock;
- --restore --dry-run writes nothing, --restore puts every named table back to its pre-repair
  bytes (sha256 of every file) keeping the rebuilt one as ok/NAME.refeita, refuses a table with
  no copy in ok, and a second restore finds nothing to do;
- every --json document validates against doc/campofix-report.schema.json and names each path
  with why it was refused.
"""
import os
import shutil
import subprocess
import tempfile

import dbfread

from unattended_run import expect, report, run, sums

BUILD = os.environ["CAMPOFIX_BUILD_DIR"]


def check_by_path(tmp, tree, elsewhere):
    before = sums(tmp)
    status, out, err = run(tree, "--check", "firma1/CLIENTES.DBF", elsewhere,
                           "../outros/dados/vendas.dbf")
    lines = out.splitlines()
    expect(status == 1 and err == "", "check: status %d: %s %s" % (status, out, err))
    expect(lines[0] == "firma1: 1 tabela" and
           lines[1].startswith("firma1/CLIENTES.DBF: seria reconstruída; NOME: campos 2 C(40)"),
           "check in a company directory: %s" % out)
    absolute = os.path.dirname(elsewhere)
    expect(absolute + ": 1 tabela" in lines and
           any(l.startswith(elsewhere + ": seria reconstruída") for l in lines),
           "check of an absolute path: %s" % out)
    expect("../outros/dados: 1 tabela" in lines and
           any(l.startswith("../outros/dados/vendas.dbf: seria reconstruída; TOTALGERAL")
               for l in lines), "check of a path with '..': %s" % out)
    expect(lines[-1] == "Total: 3 diretórios, 3 tabelas, 3 com nomes de campo repetidos "
           "(3 a reconstruir, 0 recusadas), 0 ignoradas", "check totals: %s" % out)

    os.symlink("CLIENTES.DBF", os.path.join(tree, "firma1", "LIGADO.DBF"))
    with open(os.path.join(tree, "firma1", "notas.txt"), "w") as f:
        f.write("x")
    refusals = [("firma1/LIGADO.DBF", "é um link", "link"),
                ("firma1", "não é um arquivo comum", "not_plain_file"),
                ("firma1/NADA.DBF", "não existe", "missing"),
                ("firma1/notas.txt", "não é uma tabela .DBF", "not_table"),
                ("firma1/", "não é nome de arquivo", "not_a_name")]
    for path, said, _ in refusals:
        status, out, err = run(tree, "--check", path)
        expect(status == 8, "%s: status %d: %s %s" % (path, status, out, err))
        expect(out.splitlines()[0] == path + ": " + said + ", recusada", "%s: %s" % (path, out))
    status, out, err = run(tree, "--check", "firma4/CONTAS.DBF", "firma1/NADA.DBF")
    expect(status == 9, "a table and a missing one: status %d: %s" % (status, out))

    document = report(tree, "--check", "firma1/CLIENTES.DBF", elsewhere,
                      *[path for path, _, _ in refusals])
    named = {n["path"]: n["refused"] for n in document["named_tables"]}
    expect(named == {"firma1/CLIENTES.DBF": None, elsewhere: None,
                     **{path: word for path, _, word in refusals}}, "named_tables: %s" % named)
    expect([(c["name"], c["directory"], c["table_count"]) for c in document["companies"]] ==
           [(None, "firma1", 1), (None, absolute, 1)], "companies: %s" % document["companies"])
    expect(document["exit_status"] == 9, "JSON status %d" % document["exit_status"])
    expect(report(tree, "--check", "--first", "1", "--last", "4")["named_tables"] is None,
           "a range run names no tables")

    for words in (["--check", "--first", "1", "firma1/CLIENTES.DBF"],
                  ["firma1/CLIENTES.DBF"]):
        status, out, err = run(tree, *words)
        expect(status == 2 and out == "" and err.startswith("campofix: "),
               "%s: status %d, out %r, err %r" % (words, status, out, err))
    os.remove(os.path.join(tree, "firma1", "LIGADO.DBF"))
    os.remove(os.path.join(tree, "firma1", "notas.txt"))
    expect(sums(tmp) == before, "the check wrote")


def repair_and_restore(tmp, tree, elsewhere):
    named = ["firma1/CLIENTES.DBF", elsewhere, "../outros/dados/vendas.dbf"]
    outros = os.path.dirname(elsewhere)
    pristine = sums(tmp)
    status, out, err = run(tree, "--repair", "firma1/CLIENTES.DBF")
    expect(status == 2 and out == "" and sums(tmp) == pristine,
           "a repair by path without --yes: %d %r %r" % (status, out, err))

    status, out, err = run(tree, "--repair", "--yes", *named, "firma1/NADA.DBF")
    lines = out.splitlines()
    expect(status == 5 and err == "", "repair: status %d: %s %s" % (status, out, err))
    expect(lines[0] == "firma1/NADA.DBF: não existe, recusada" and
           "firma1/CLIENTES.DBF: reconstruída" in lines and
           elsewhere + ": reconstruída" in lines and
           "../outros/dados/vendas.dbf: reconstruída" in lines and
           lines[-1] == "Total: 3 diretórios, 3 tabelas, 3 reconstruídas, 1 recusada, 0 ignoradas",
           "repair: %s" % out)
    repaired = sums(tmp)
    for copy, original in (("demo/firma1/ok/CLIENTES.DBF", "demo/firma1/CLIENTES.DBF"),
                           ("outros/dados/ok/CLIENTES.DBF", "outros/dados/CLIENTES.DBF"),
                           ("outros/dados/ok/vendas.dbf", "outros/dados/vendas.dbf")):
        expect(repaired.get(copy) == pristine[original], "no backup copy %s" % copy)
        expect(repaired[original] != pristine[original], "%s not rebuilt" % original)
    expect(repaired["demo/firma4/CONTAS.DBF"] == pristine["demo/firma4/CONTAS.DBF"] and
           "demo/firma1/ok/PRODUTOS.DBF" not in repaired, "a table not named was touched")
    expect(not os.path.exists(os.path.join(outros, "converte.txt")) and
           not os.path.exists(os.path.join(outros, "divergencias.csv")),
           "run files beside a table elsewhere")
    with open(os.path.join(tree, "converte.txt"), "rb") as f:
        log = f.read().decode("cp850")
    for expected in (" Arquivo firma1/NADA.DBF não existe, conversão não executada",
                     "Convertendo diretorio firma1/", "Convertendo diretorio %s/" % outros,
                     "Convertendo diretorio ../outros/dados/",
                     " Foi criado um diretorio %s/ok" % outros):
        expect(expected in log.splitlines(), "run log lacks %r: %s" % (expected, log))
    with open(os.path.join(tree, "divergencias.csv"), encoding="utf-8", newline="") as f:
        companies = {row.split(",", 1)[0] for row in f.read().split("\r\n")[1:] if row}
    expect(companies == {"firma1", outros}, "csv companies: %s" % companies)
    for path in (os.path.join(tree, "firma1", "CLIENTES.DBF"), elsewhere,
                 os.path.join(outros, "vendas.dbf")):
        table = dbfread.DBF(path)
        expect(len(list(table)) + len(list(table.deleted)) in (300, 60) and
               len(table.field_names) == len(set(table.field_names)),
               "dbfread reads %s otherwise" % path)

    # A backup copy is the way back, never a table to repair; a link is refused as by the check.
    os.symlink("CONTAS.DBF", os.path.join(tree, "firma4", "LIGADO.DBF"))
    document = report(tree, "--repair", "--yes", "firma1/ok/CLIENTES.DBF", "firma4/LIGADO.DBF")
    expect([n["refused"] for n in document["named_tables"]] == ["backup_copy", "link"] and
           document["exit_status"] == 4 and document["companies"] == [] and
           document["totals"]["refused"] == 2, "refused repair's JSON: %s" % document)
    status, out, err = run(tree, "--restore", "firma1/ok/CLIENTES.DBF")
    expect(status == 4 and out.splitlines()[0] ==
           "firma1/ok/CLIENTES.DBF: é uma cópia em ok, recusada", "restore of a copy: %s" % out)
    os.remove(os.path.join(tree, "firma4", "LIGADO.DBF"))
    with open(os.path.join(tree, "converte.txt"), "rb") as f:
        log = f.read().decode("cp850").rstrip("\x1a").splitlines()
    expect(" Arquivo firma1/ok/CLIENTES.DBF é uma cópia em ok, conversão não executada" in log and
           " Arquivo firma4/LIGADO.DBF é um link, conversão não executada" in log,
           "refusals in the run log: %s" % log)
    expect(sums(tmp) == {**repaired, "demo/converte.txt": sums(tmp)["demo/converte.txt"]},
           "a refused repair touched a table")
    repaired = sums(tmp)

    status, out, err = run(tree, "--restore", "--dry-run", *named, "firma4/CONTAS.DBF")
    expect(status == 5 and sums(tmp) == repaired, "dry run: %d %s" % (status, out))
    expect("firma4/CONTAS.DBF: recusada, não há cópia dela em ok" in out.splitlines(),
           "dry run: %s" % out)
    document = report(tree, "--restore", "--dry-run", *named)
    expect([c["copies"][0]["done"] for c in document["companies"]] == ["would_restore"] * 3,
           "dry run's JSON: %s" % document["companies"])
    status, out, err = run(tree, "--restore", *named)
    expect(status == 1, "restore: %d %s %s" % (status, out, err))
    restored = sums(tmp)
    for path, digest in pristine.items():
        expect(restored.get(path) == digest, "%s is not its pre-repair self" % path)
    for kept, rebuilt in (("demo/firma1/ok/CLIENTES.DBF.refeita", "demo/firma1/CLIENTES.DBF"),
                          ("outros/dados/ok/CLIENTES.DBF.refeita", "outros/dados/CLIENTES.DBF"),
                          ("outros/dados/ok/vendas.dbf.refeita", "outros/dados/vendas.dbf")):
        expect(restored.get(kept) == repaired[rebuilt], "%s is not the rebuild" % kept)
    status, out, err = run(tree, "--restore", *named)
    expect(status == 0, "second restore: %d %s" % (status, out))

    # The working directory itself: the run's lock there is the company's.
    here = os.path.join(tmp, "aqui")
    os.makedirs(here)
    shutil.copy(os.path.join(tree, "firma4", "CONTAS.DBF"), here)
    document = report(here, "--repair", "--yes", "CONTAS.DBF")
    expect(document["exit_status"] == 1 and
           document["companies"][0]["tables"][0]["done"] == "rebuilt",
           "a table in the working directory: %s" % document["companies"])
    expect(os.path.isfile(os.path.join(here, "ok", "CONTAS.DBF")), "no copy in ./ok")


def main():
    tmp = tempfile.mkdtemp()
    try:
        tree = os.path.join(tmp, "demo")
        subprocess.run([os.path.join(BUILD, "tools", "make_demo"), tree], check=True,
                       stdout=subprocess.DEVNULL)
        outros = os.path.join(tmp, "outros", "dados")
        os.makedirs(outros)
        elsewhere = os.path.join(outros, "CLIENTES.DBF")
        shutil.copy(os.path.join(tree, "firma1", "CLIENTES.DBF"), elsewhere)
        shutil.copy(os.path.join(tree, "firma1", "vendas.dbf"), outros)
        check_by_path(tmp, tree, elsewhere)
        repair_and_restore(tmp, tree, elsewhere)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
