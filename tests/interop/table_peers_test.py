"""Tables against Debian's independent dBASE libraries: python3-dbf writes tables that the
engine reads (through dbf_dump), and python3-dbfread reads tables that the engine writes
(through dbf_write), value for value."""
import datetime
import decimal
import os
import subprocess
import tempfile
import unittest

import dbf
import dbfread

TOOLS = os.path.abspath(os.path.join(os.environ.get("CAMPOFIX_BUILD_DIR", "build/default"), "tests", "interop"))


def hexed(text):
    return text.encode("cp850").hex()


class PeerWritesEngineReads(unittest.TestCase):
    def test_values_of_every_type_and_memos_over_several_blocks(self):
        long_memo = "".join(chr(65 + i % 26) for i in range(3000))
        rows = [
            ("Ana", 10.5, datetime.date(2026, 1, 2), True, long_memo),
            ("Bia", -3, None, False, ""),
            ("Jo\u00e3o", 0, datetime.date(1999, 12, 31), None, "linha 1\r\nlinha 2"),
            ("", 123456789.99, datetime.date(2000, 2, 29), True, "x" * 511),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            table = dbf.Table(os.path.join(tmp, "peer.dbf"),
                              "nome C(40); valor N(12,2); data D; ativo L; obs M",
                              dbf_type="db3", codepage="cp850")
            table.open(dbf.READ_WRITE)
            for row in rows:
                table.append(row)
            dbf.delete(table[1])
            table.close()
            self.assertGreater(os.path.getsize(os.path.join(tmp, "peer.dbt")), 512 * 7)

            out = subprocess.run([os.path.join(TOOLS, "dbf_dump"), "PEER"], cwd=tmp,
                                 capture_output=True, text=True, check=True).stdout
        lines = out.split("\n")
        self.assertEqual(lines[0], "NOME:C:40:0\tVALOR:N:12:2\tDATA:D:8:0\tATIVO:L:1:0\tOBS:M:10:0")
        expected = [
            [hexed("Ana".ljust(40)), "10.5", "20260102", "T", hexed(long_memo)],
            [hexed("Bia".ljust(40)), "-3", "", "F", ""],
            [hexed("Jo\u00e3o".ljust(40)), "0", "19991231", "F", hexed("linha 1\r\nlinha 2")],
            [hexed(" " * 40), "123456789.99", "20000229", "T", hexed("x" * 511)],
        ]
        self.assertEqual([line.split("\t") for line in lines[1:-1]], expected)


class EngineWritesPeerReads(unittest.TestCase):
    def test_wide_character_field_exact_numbers_and_memos(self):
        fields = [("NOME", "C", 300, 0), ("VALOR", "N", 24, 6), ("QTD", "N", 5, 0),
                  ("DATA", "D", 8, 0), ("ATIVO", "L", 1, 0), ("OBS", "M", 10, 0),
                  ("NOME", "C", 5, 0)]
        wide = "".join(chr(97 + i % 26) for i in range(300))
        memo = "memo \u00e7\u00e3o " * 200
        records = [
            [wide, "12345678901234567.123456", "-42", "20261222", "T", memo, "dup"],
            ["curto", "-0.000001", "0", "", "F", "", ""],
            ["\u00c7", "99999999999999999.999999", "99999", "19000101", "F", "um\r\ndois", "x"],
        ]
        spec = "\t".join("%s:%s:%d:%d" % f for f in fields) + "\n"
        for r in records:
            cells = []
            for (name, kind, _, _), value in zip(fields, r):
                cells.append(hexed(value) if kind in "CM" else value)
            spec += "\t".join(cells) + "\n"
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([os.path.join(TOOLS, "dbf_write"), "OURS"], cwd=tmp, input=spec,
                           text=True, check=True)

            class ExactNumbers(dbfread.FieldParser):
                def parseN(self, field, data):
                    text = data.strip().decode("ascii")
                    return decimal.Decimal(text) if text else None

            table = dbfread.DBF(os.path.join(tmp, "OURS.dbf"), recfactory=None,
                                encoding="cp850", parserclass=ExactNumbers, char_decode_errors="strict")
            got = list(table)
            self.assertEqual([(f.name, f.type, f.length, f.decimal_count) for f in table.fields], fields)
        self.assertEqual(len(got), 3)
        want = [
            [wide, decimal.Decimal("12345678901234567.123456"), -42, datetime.date(2026, 12, 22), True,
             memo, "dup"],
            ["curto", decimal.Decimal("-0.000001"), 0, None, False, None, ""],  # no memo: None
            ["\u00c7", decimal.Decimal("99999999999999999.999999"), 99999, datetime.date(1900, 1, 1), False,
             "um\r\ndois", "x"],
        ]
        for record, expected in zip(got, want):
            values = [value for _, value in record]
            values = [v.rstrip() if isinstance(v, str) and i in (0, 6) else v for i, v in enumerate(values)]
            values[2] = int(values[2])
            self.assertEqual(values, expected)


if __name__ == "__main__":
    unittest.main()
