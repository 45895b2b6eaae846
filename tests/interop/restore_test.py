"""The restore on the real binary with no terminal (stdin from /dev/null, TERM unset, under a
timeout), over the demo data after an unattended repair.

- --dry-run says what it would do and leaves every file as it was (sha256 of every file), and
  strace sees it make, change or remove no file anywhere (every open is read only);
- the restore puts back every table the repair rebuilt: every file that was there before the
  repair holds its pre-repair bytes again, and the only other files are the repair's own
  (converte.txt, divergencias.csv, the copies in ok) and the rebuilt tables kept as
  ok/NAME.refeita, which are the repair's rebuilds byte for byte; a second restore finds
  nothing to do, and a repair after it makes the same rebuilds again;
- every table put back (or to be, with --dry-run) has its control totals line, from the table
  in place to the copy, with the figures dbfread reads in both; a forced restore tells the
  count it moves;
- a table the application changed (python3-dbf writes a value and appends a record; a memo
  file grown) is refused with a line saying how, and touched not at all; --force puts it back,
  keeping the changed table, which dbfread reads whole;
- a table another program locks is passed over, a copy whose table is gone is refused, and the
  exit statuses are the bits of the one table (1 restored, 4 refused, 8 passed over); a copy in
  ok that is a FIFO or a link is passed over with its line, never opened nor followed;
- every --json document (a dry run, a refusal, a forced restore) validates against
  doc/campofix-report.schema.json (python3-jsonschema), its exit_status is the process's, and it
  says what the text says.
"""
import os
import shutil
import subprocess
import tempfile

import dbf
import dbfread

from peer_totals import dbfread_totals, restore_totals_line
from unattended_run import expect, fail, report, run, sums

BUILD = os.environ["CAMPOFIX_BUILD_DIR"]


def copies(document):
    return {c["name"] + "/" + t["file"]: t for c in document["companies"] for t in c["copies"]}


def lines_of(out):
    return out.splitlines()


REBUILT = ["firma1/CLIENTES.DBF", "firma1/PRODUTOS.DBF", "firma1/vendas.dbf",
           "firma4/CONTAS.DBF", "firma4/ESTOQUE.DBF", "firma4/HISTORIC.DBF"]


# Every call through which a process could make, change or remove a file, or its entry.
WRITING_CALLS = ("open,openat,openat2,creat,mkdir,mkdirat,mknod,mknodat,rename,renameat,renameat2,"
                 "unlink,unlinkat,rmdir,link,linkat,symlink,symlinkat,truncate,ftruncate,fallocate,"
                 "chmod,fchmod,fchmodat,chown,fchown,lchown,fchownat,utime,utimes,utimensat,"
                 "setxattr,lsetxattr,fsetxattr,removexattr,lremovexattr,fremovexattr")


def writes_traced(tree, *words):
    """The calls of a run that open a file otherwise than to read it, or change any entry."""
    trace = os.path.join(os.path.dirname(tree), "trace")
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=" + WRITING_CALLS, "-o", trace,
                    os.environ["CAMPOFIX_BIN"], *words], cwd=tree, env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=120, check=False)
    with open(trace, encoding="utf-8", errors="replace") as f:
        calls = [line.split(None, 1)[1] for line in f if line.strip()]
    os.remove(trace)
    if not calls:
        fail("strace saw nothing")
    return [call for call in calls if not call.startswith(("open(", "openat("))
            or "O_RDONLY" not in call or any(flag in call for flag in ("O_CREAT", "O_TRUNC"))]


def totals_lines(tree, tables):
    """Each table's control totals line in a restore's text, from dbfread's reading of the table
    in place and of its copy in ok."""
    lines = []
    for path in tables:
        _, in_place = dbfread_totals(os.path.join(tree, path))
        _, copy = dbfread_totals(os.path.join(tree, path.replace("/", "/ok/", 1)))
        lines.append(path + ": " + restore_totals_line(in_place, copy))
    return lines


def main():
    tmp = tempfile.mkdtemp()
    try:
        tree = os.path.join(tmp, "demo")
        subprocess.run([os.path.join(BUILD, "tools", "make_demo"), tree], check=True,
                       stdout=subprocess.DEVNULL)
        before = sums(tree)
        status, out, err = run(tree, "--repair", "--first", "1", "--last", "4", "--yes")
        expect(status == 5, "repair: status %d: %s %s" % (status, out, err))
        repaired = sums(tree)

        # --- usage: the range is needed, --dry-run and --force belong to --restore
        for words in (["--restore"], ["--restore", "--first", "1"], ["--check", "--dry-run"],
                      ["--restore", "--first", "1", "--last", "1", "--yes"]):
            status, out, err = run(tree, *words)
            expect(status == 2 and out == "" and err.startswith("campofix: "),
                   "%s: status %d, out %r, err %r" % (words, status, out, err))
        expect(sums(tree) == repaired, "a usage error touched the tree")

        # --- --dry-run: what it would do, nothing written
        status, out, err = run(tree, "--restore", "--first", "1", "--last", "4", "--dry-run")
        expect(status == 5, "dry run: status %d (1 would restore + 4 refused): %s" % (status, out))
        expect(err == "", "dry run: stderr %r" % err)
        expect("firma1/CLIENTES.DBF: seria restaurada; a tabela reconstruída ficaria em "
               "ok/CLIENTES.DBF.refeita" in lines_of(out), "dry run: %s" % out)
        expect(lines_of(out)[-2:] == [
            "Total: 3 diretórios, 7 cópias em ok, 6 a restaurar, 1 recusada, 0 ignoradas",
            "--dry-run: nada foi gravado."], "dry run totals: %s" % out)
        expect(sums(tree) == repaired, "the dry run wrote: %s" % (set(sums(tree).items()) ^
                                                              set(repaired.items())))
        written = writes_traced(tree, "--restore", "--first", "1", "--last", "4", "--dry-run")
        expect(written == [], "the dry run made or changed files: %s" % written[:5])
        expected_totals = totals_lines(tree, REBUILT)
        said = [l for l in lines_of(out) if ": totais de controle: " in l]
        expect(said == expected_totals, "dry run's totals: %s, dbfread reads %s" % (said, expected_totals))
        expect("firma4/CONTAS.DBF: totais de controle: registros 45, apagados 4; CONTA 46035; SALDO "
               "antes 56906.99, depois 45240.51, 49985.04" in said, "CONTAS's totals: %s" % said)

        document = report(tree, "--restore", "--first", "1", "--last", "4", "--dry-run")
        expect(document["totals"] == {"directories": 3, "copies": 7, "restored": 6, "refused": 1,
                                      "passed_over": 0, "other_format": 0}, "dry run's JSON totals: %s" % document["totals"])
        table = copies(document)["firma1/CLIENTES.DBF"]
        expect(table["verdict"] == "restore" and table["done"] == "would_restore" and
               table["kept_as"] == "firma1/ok/CLIENTES.DBF.refeita" and
               table["control_totals"]["before"]["records"] == 300, "dry run's JSON: %s" % table)
        expect(copies(document)["firma2/PEDIDOS.DBF"]["changes"]["structure"], "firma2's JSON")
        expect(sums(tree) == repaired, "the dry run's JSON wrote")

        # --- the restore: back to the pre-repair bytes
        status, out, err = run(tree, "--restore", "--first", "1", "--last", "4")
        expect(status == 5, "restore: status %d: %s %s" % (status, out, err))
        said = [l for l in lines_of(out) if ": totais de controle: " in l]
        expect(said == expected_totals, "restore's totals: %s, not the dry run's %s" % (said, expected_totals))
        # PEDIDOS.DBF was never rebuilt: its copy in ok is of another state of the table.
        expect("firma2/PEDIDOS.DBF: recusada, alterada desde o reparo: estrutura alterada "
               "(--force restaura mesmo assim)" in lines_of(out), "firma2: %s" % out)
        after = sums(tree)
        for path, digest in before.items():
            expect(after.get(path) == digest, "%s is not its pre-repair self" % path)
        # What is in place now is what the lines said would be.
        for line in totals_lines(tree, REBUILT):
            path, copy_said = line.split(": totais de controle: ")
            _, now = dbfread_totals(os.path.join(tree, path))
            _, copy = dbfread_totals(os.path.join(tree, path.replace("/", "/ok/", 1)))
            expect(now == copy, "%s in place after the restore: %s, its copy %s" % (path, now, copy))
        kept = {path + ".refeita" for path in
                (p.replace("/", "/ok/", 1) for p in REBUILT)}
        expect(set(after) - set(before) == (set(repaired) - set(before)) | kept,
               "other files: %s" % sorted(set(after) - set(before)))
        for path in REBUILT:
            expect(after[path.replace("/", "/ok/", 1) + ".refeita"] == repaired[path],
                   "the kept %s is not the repair's rebuild" % path)
            expect(after[path.replace("/", "/ok/", 1)] == repaired[path.replace("/", "/ok/", 1)],
                   "the copy of %s moved" % path)

        # --- again: nothing to do; a repair after it makes the same rebuilds
        status, out, err = run(tree, "--restore", "--first", "1", "--last", "1")
        expect(status == 0, "second restore: status %d: %s" % (status, out))
        expect(out == "firma1: 3 cópias em ok\nTotal: 1 diretório, 3 cópias em ok, "
               "0 restauradas, 0 recusadas, 0 ignoradas\n", "second restore: %r" % out)
        status, out, err = run(tree, "--repair", "--first", "1", "--last", "1", "--yes")
        expect(status == 1, "repair after restore: status %d: %s" % (status, out))
        again = sums(tree)
        for path in REBUILT[:3]:
            expect(again[path] == repaired[path], "%s rebuilt otherwise the second time" % path)

        # --- the application changes tables: refused, and touched not at all
        table = dbf.Table(os.path.join(tree, "firma1", "CLIENTES.DBF"))
        table.open(mode=dbf.READ_WRITE)
        with table[0] as record:
            record.nome = "MUDADO PELA APLICACAO"
        table.append(tuple())
        table.close()
        with open(os.path.join(tree, "firma1", "PRODUTOS.DBT"), "ab") as memo:
            memo.write(b"\0" * 512)
        os.remove(os.path.join(tree, "firma1", "vendas.dbf"))
        changed = sums(tree)
        status, out, err = run(tree, "--restore", "--first", "1", "--last", "1")
        expect(status == 4, "changed: status %d: %s" % (status, out))
        expect(lines_of(out) == [
            "firma1: 3 cópias em ok",
            "firma1/CLIENTES.DBF: recusada, alterada desde o reparo: 1 registro a mais, "
            "1 registro alterado (--force restaura mesmo assim)",
            "firma1/PRODUTOS.DBF: recusada, alterada desde o reparo: memos alterados "
            "(--force restaura mesmo assim)",
            "firma1/vendas.dbf: recusada, não há tabela com esse nome no diretório da empresa",
            "Total: 1 diretório, 3 cópias em ok, 0 restauradas, 3 recusadas, 0 ignoradas"],
            "changed: %s" % out)
        expect(sums(tree) == changed, "a refused restore wrote")
        document = report(tree, "--restore", "--first", "1", "--last", "1")
        found = copies(document)
        expect(found["firma1/CLIENTES.DBF"]["verdict"] == "refuse_changed" and
               found["firma1/CLIENTES.DBF"]["changes"]["records_added"] == 1 and
               found["firma1/PRODUTOS.DBF"]["changes"]["memo_changed"] and
               found["firma1/vendas.dbf"]["verdict"] == "refuse_no_table", "refusals' JSON: %s" % found)
        expect(sums(tree) == changed, "a refused restore's JSON wrote")

        # --- --force puts them back, keeping the changed tables
        forced_totals = totals_lines(tree, ["firma1/CLIENTES.DBF", "firma1/PRODUTOS.DBF"])
        expect(forced_totals[0].startswith("firma1/CLIENTES.DBF: totais de controle: registros "
                                           "antes 301, depois 300, apagados 15; "),
               "the appended record: %s" % forced_totals[0])
        status, out, err = run(tree, "--restore", "--first", "1", "--last", "1", "--force")
        expect(status == 5, "forced: status %d: %s" % (status, out))
        said = [l for l in lines_of(out) if ": totais de controle: " in l]
        expect(said == forced_totals, "forced totals: %s, dbfread reads %s" % (said, forced_totals))
        expect("firma1/PRODUTOS.DBF: restaurada com --force, apesar de alterada desde o reparo "
               "(memos alterados); a tabela substituída ficou em ok/PRODUTOS.DBF.refeita; "
               "o arquivo de memo fica como está" in lines_of(out), "forced: %s" % out)
        forced = sums(tree)
        expect(forced["firma1/CLIENTES.DBF"] == before["firma1/CLIENTES.DBF"], "not restored")
        expect(forced["firma1/ok/CLIENTES.DBF.refeita"] == changed["firma1/CLIENTES.DBF"],
               "the changed table was not kept")
        expect(forced["firma1/PRODUTOS.DBT"] == changed["firma1/PRODUTOS.DBT"], "memo replaced")
        kept_table = dbfread.DBF(os.path.join(tree, "firma1", "ok", "CLIENTES.DBF.refeita"))
        records = list(kept_table) + list(kept_table.deleted)
        expect(len(records) == 301 and
               any(r["NOME"].strip() == "MUDADO PELA APLICACAO" for r in records),
               "dbfread reads the kept table otherwise: %d records" % len(records))


        # --- a table another program locks is passed over: 8 alone
        status, out, err = run(tree, "--repair", "--first", "4", "--last", "4", "--yes")
        expect(status == 1, "repair of firma4: %d %s" % (status, out))
        locked = os.path.join(tree, "firma4", "CONTAS.DBF")
        holder = subprocess.Popen(["flock", "-o", locked, "sleep", "60"],
                                  stdin=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if subprocess.run(["flock", "-n", "-o", locked, "true"]).returncode != 0:
                    break
                subprocess.run(["sleep", "0.05"])
            status, out, err = run(tree, "--restore", "--first", "4", "--last", "4", "--dry-run")
            expect(status == 9, "locked: status %d: %s" % (status, out))
            expect("firma4/CONTAS.DBF: ignorada, em uso por outro programa" in lines_of(out),
                   "locked: %s" % out)
        finally:
            holder.kill()
            holder.wait()

        # --- a copy in ok that is a FIFO or a link: passed over with its line (8), never
        # opened, never followed
        odd = os.path.join(tmp, "odd")
        subprocess.run([os.path.join(BUILD, "tools", "make_demo"), odd], check=True,
                       stdout=subprocess.DEVNULL)
        status, out, err = run(odd, "--repair", "--first", "1", "--last", "1", "--yes")
        expect(status == 1, "odd: repair status %d: %s" % (status, out))
        ok = os.path.join(odd, "firma1", "ok")
        os.remove(os.path.join(ok, "CLIENTES.DBF"))
        os.mkfifo(os.path.join(ok, "CLIENTES.DBF"))
        os.rename(os.path.join(ok, "PRODUTOS.DBF"), os.path.join(odd, "elsewhere.DBF"))
        os.symlink(os.path.join(odd, "elsewhere.DBF"), os.path.join(ok, "PRODUTOS.DBF"))
        status, out, err = run(odd, "--restore", "--first", "1", "--last", "1")
        expect(status == 9, "odd copies: status %d: %s" % (status, out))
        expect("firma1/CLIENTES.DBF: ignorada, a cópia em ok não é um arquivo comum" in
               lines_of(out) and
               "firma1/PRODUTOS.DBF: ignorada, a cópia em ok é um link" in lines_of(out) and
               lines_of(out)[-1] == "Total: 1 diretório, 3 cópias em ok, 1 restaurada, "
               "0 recusadas, 2 ignoradas", "odd copies: %s" % out)
        found = copies(report(odd, "--restore", "--first", "1", "--last", "1", "--dry-run"))
        expect(found["firma1/CLIENTES.DBF"]["verdict"] == "pass_over_not_file" and
               found["firma1/PRODUTOS.DBF"]["verdict"] == "pass_over_link", "odd JSON: %s" % found)
    finally:
        shutil.rmtree(tmp)


main()
