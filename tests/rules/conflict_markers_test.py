#!/usr/bin/env python3
"""No tracked text file holds the markers of an unresolved merge. A conflict committed by
mistake keeps both halves, and what it tells (a README, a manual page, a script) is then
said twice and contradicts itself; a C++ file would not build, but a text file would ship."""
import os
import re
import subprocess
import sys
import unittest

OPEN = re.compile(r"<{7}( |$)")
BASE = re.compile(r"\|{7}( |$)")
MIDDLE = re.compile(r"={7}$")
CLOSE = re.compile(r">{7}( |$)")


def markers(text):
    """The numbers of the lines that are conflict markers. A line of seven "=" is one only
    between an opening and a closing marker (elsewhere it may underline a heading)."""
    found = []
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if OPEN.match(line):
            inside = True
            found.append(number)
        elif CLOSE.match(line):
            inside = False
            found.append(number)
        elif inside and (BASE.match(line) or MIDDLE.match(line)):
            found.append(number)
    return found


def tracked_texts(source):
    """(path, text) of every tracked file that is text: no NUL byte in it."""
    names = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                           capture_output=True).stdout.decode().split("\0")
    for name in filter(None, names):
        path = os.path.join(source, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" not in data:
            yield name, data.decode("latin-1")


class ConflictMarkersTest(unittest.TestCase):
    def test_a_conflict_is_found_and_a_heading_is_not(self):
        conflict = "\n".join(["a", "<" * 7 + " HEAD", "ours", "|" * 7 + " base", "old", "=" * 7,
                              "theirs", ">" * 7 + " main", "b"])
        self.assertEqual(markers(conflict), [2, 4, 6, 8])
        heading = "\n".join(["Title", "=" * 7, "text", "<" * 8 + " not a marker"])
        self.assertEqual(markers(heading), [])

    def test_no_tracked_text_file_holds_one(self):
        source = os.environ.get("CAMPOFIX_SOURCE_DIR",
                                os.path.join(os.path.dirname(__file__), "..", ".."))
        files = list(tracked_texts(source))
        self.assertGreater(len(files), 100)
        found = {name: lines for name, text in files if (lines := markers(text))}
        self.assertEqual(found, {})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
