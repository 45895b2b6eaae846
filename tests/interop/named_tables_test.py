"""Tables named by path on the real binary with no terminal (stdin from /dev/null, TERM unset,
under a timeout), over the demo data and a copy of one of its tables outside it:

- --check takes a table in a company directory, one elsewhere by an absolute path and one by a
  path with "..", each in a company of its own directory; a link, a directory, a missing file
  and a file that is no *.DBF are each said with a line and make the status say so (8); a path
  with the range is a usage error; nothing is written (sha256 of every file);
- every --json document validates against doc/campofix-report.schema.json and names each path
  with why it was refused.
"""
import hashlib
import os
import shutil
import subprocess
import tempfile

from unattended_run import fail, report, run

BUILD = os.environ["CAMPOFIX_BUILD_DIR"]


def sums(directory):
    found = {}
    for root, _, files in os.walk(directory):
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = hashlib.sha256(f.read()).hexdigest()
    return found


def expect(condition, message):
    if not condition:
        fail(message)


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
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
