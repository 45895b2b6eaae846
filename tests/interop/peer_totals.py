"""Control totals as python3-dbfread reads a table, in the shape of the --json report's
"totals", and as the text of --restore gives them."""
from decimal import Decimal, InvalidOperation

import dbfread


def engine_name(name):
    """A field's name as the table engine reports it: ten bytes at most, blanks around
    dropped, upper case."""
    return name.split("\0", 1)[0][:10].lstrip(" \t\r\n").rstrip(" ").upper()


def number(raw):
    text = raw.decode("latin-1").strip()
    try:
        return Decimal(text) if text else Decimal(0)
    except InvalidOperation:
        return Decimal(0)


def filled(raw):
    return raw.decode("latin-1").strip(" 0") != ""


def dbfread_totals(path):
    """Counts and sums as dbfread reads the table (live and deleted records)."""
    table = dbfread.DBF(path, raw=True, load=False, ignore_missing_memofile=True,
                        recfactory=lambda items: [value for _, value in items])
    fields = [(engine_name(f.name), f.type, f.decimal_count) for f in table.fields]
    names = [name for name, _, _ in fields]
    totals = {"records": 0, "deleted": 0, "fields": []}
    sums = [Decimal(0)] * len(fields)
    counts = [0] * len(fields)
    for deleted, records in ((False, table.records), (True, table.deleted)):
        for record in records:
            totals["records"] += 1
            totals["deleted"] += deleted
            for i, (_, kind, _) in enumerate(fields):
                if kind == "N":
                    sums[i] += number(record[i])
                elif kind == "M":
                    counts[i] += filled(record[i])
    for i, (name, kind, decimals) in enumerate(fields):
        if kind not in "NM":
            continue
        totals["fields"].append({
            "name": name, "type": kind, "duplicated": names.count(name) > 1,
            "sum": str(sums[i].quantize(Decimal(1).scaleb(-decimals))) if kind == "N" else None,
            "filled": counts[i] if kind == "M" else None,
            "blanked": 0 if kind == "M" else None})
    return table, totals


def restore_totals_line(in_place, copy):
    """The text's control totals of a restore: the copy's counts and names, a duplicated
    name's (or a moved total's) from the table in place to the copy."""
    def count(key):
        if in_place[key] == copy[key]:
            return str(copy[key])
        return "antes %d, depois %d" % (in_place[key], copy[key])

    def total(field):
        return "%d memos" % field["filled"] if field["type"] == "M" else field["sum"]

    def of(totals, name):
        return ", ".join(total(f) for f in totals["fields"] if f["name"] == name)

    line = "totais de controle: registros %s, apagados %s" % (count("records"), count("deleted"))
    named = []
    for field in copy["fields"]:
        name = field["name"]
        if name in named:
            continue
        named.append(name)
        was, now = of(in_place, name), of(copy, name)
        duplicated = any(f["duplicated"] for f in in_place["fields"] + copy["fields"]
                         if f["name"] == name)
        if was and (duplicated or was != now):
            line += "; %s antes %s, depois %s" % (name, was, now)
        else:
            line += "; %s %s" % (name, now)
    return line
