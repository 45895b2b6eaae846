#!/usr/bin/env python3
"""No text of the program holds a run of bytes from 128 on that is UTF-8. Its texts are code
page 850 bytes, and on their way to stdout a run of such bytes that is UTF-8 is taken for a
name the host keeps in UTF-8 and shown as its characters (cp850.h): a text holding one
("\\xC6\\x82", a tilde a before an e acute) would be shown as another character than it
means."""
import glob
import os
import re
import sys
import unittest

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|.)")
SIMPLE = {"n": 10, "r": 13, "t": 9, "0": 0, "\\": 92, '"': 34, "'": 39}


def code(line):
    """The line without its comment."""
    cut = line.find("//")
    return line if cut < 0 else line[:cut]


def bytes_of(literal):
    out = bytearray()
    at = 0
    for match in ESCAPE.finditer(literal):
        out += literal[at:match.start()].encode("utf-8")
        escape = match.group(1)
        out.append(int(escape[1:], 16) & 0xFF if escape[0] == "x" else SIMPLE.get(escape, ord(escape)))
        at = match.end()
    return bytes(out + literal[at:].encode("utf-8"))


def utf8_runs(files):
    """"file:line" of each text literal with a run of bytes from 128 on that is UTF-8."""
    found = []
    for path, text in files:
        for number, line in enumerate(text.splitlines(), 1):
            for literal in LITERAL.findall(code(line)):
                for run in re.findall(rb"[\x80-\xff]+", bytes_of(literal)):
                    try:
                        run.decode("utf-8")
                    except UnicodeDecodeError:
                        continue
                    found.append(f"{path}:{number}")
    return found


class Cp850TextsTest(unittest.TestCase):
    def test_a_text_spelling_utf8_is_found(self):
        self.assertEqual(utf8_runs([("a.h", 'inline constexpr auto k = "n\\xC6o";\n'
                                            'inline constexpr auto m = "\\xC6\\x82";\n'
                                            '// "\\xC6\\x82" in a comment\n')]), ["a.h:2"])

    def test_no_text_of_the_tree_spells_utf8(self):
        source = os.environ.get("CAMPOFIX_SOURCE_DIR",
                                os.path.join(os.path.dirname(__file__), "..", ".."))
        paths = sorted(glob.glob(os.path.join(source, "src", "**", "*_texts.h"), recursive=True))
        self.assertTrue(paths)
        files = [(os.path.relpath(p, source), open(p, encoding="utf-8").read()) for p in paths]
        self.assertEqual(utf8_runs(files), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
