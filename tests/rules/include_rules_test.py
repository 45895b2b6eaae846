#!/usr/bin/env python3
"""Every #include "..." line under src/ against the link rules CMake writes at configure time
(include_rules.tsv in the build directory: one library a line, what it owns, its edges and,
for a room, the test helper libraries its tests link).

A file may include headers of its own library and of the libraries its library reaches by its
edges. A room's *_test.cpp may also include the test helper libraries named for the room, and
the helpers those reach; never another room's header its room does not reach. So a header-only
use that would link anyway (a constant, an inline function) is caught like any other.
Every file under src/ belongs to exactly one library, and every included header exists."""
import os
import re
import sys
import tempfile
import unittest

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


class Rules:
    def __init__(self, text):
        self.dirs = {}  # directory -> library
        self.files = {}  # file -> library
        self.edges = {}
        self.helpers = {}
        for line in text.splitlines():
            if not line.strip():
                continue
            name, owns, edges, helpers = (line.split("\t") + ["", "", ""])[:4]
            kind, _, what = owns.partition(":")
            for item in filter(None, what.split(",")):
                (self.dirs if kind == "dir" else self.files)[item] = name
            # Only our own libraries: imported ones (PkgConfig::..., GTest::...) own no header here.
            self.edges[name] = [e for e in edges.split(",") if e and "::" not in e]
            self.helpers[name] = [h for h in helpers.split(",") if h]

    def owner(self, path):
        return self.files.get(path) or self.dirs.get(os.path.dirname(path))

    def reach(self, names):
        seen, todo = set(), list(names)
        while todo:
            name = todo.pop()
            if name not in seen:
                seen.add(name)
                todo.extend(self.edges.get(name, []))
        return seen

    def is_helper(self, name):
        return name in self.files.values() and all(
            f.startswith("testing/") for f, n in self.files.items() if n == name)

    def allowed(self, path, library):
        allowed = self.reach([library])
        if path.endswith("_test.cpp"):
            allowed |= {h for h in self.reach(self.helpers.get(library, [])) if self.is_helper(h)}
        return allowed


def problems(rules_text, src):
    rules = Rules(rules_text)
    found = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            library = rules.owner(path)
            if library is None:
                found.append(f"{path}: no library owns it")
                continue
            allowed = rules.allowed(path, library)
            with open(os.path.join(src, path), encoding="latin-1") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                if not os.path.isfile(os.path.join(src, header)):
                    found.append(f"{path}: includes {header}, which is no file under src/")
                    continue
                theirs = rules.owner(header)
                if theirs not in allowed:
                    found.append(f"{path} ({library}): includes {header} ({theirs}), not one of its edges")
    return sorted(found)


class IncludeRulesTest(unittest.TestCase):
    # A small tree: core <- low <- high, a test double of low for low's tests.
    RULES = ("core\tfiles:core.h\t\t\n"
             "low\tdir:low\tcore,Imported::lib\ttesting_low\n"
             "high\tdir:high\tlow\t\n"
             "testing_low\tfiles:testing/low_double.h\tlow\t\n")
    BASE = {
        "core.h": "",
        "low/low.h": '#include "core.h"\n',
        "high/high.h": '#include "low/low.h"\n',
        "testing/low_double.h": '#include "low/low.h"\n',
        "low/low_test.cpp": '#include "low/low.h"\n#include "testing/low_double.h"\n',
    }

    def check(self, extra):
        with tempfile.TemporaryDirectory() as src:
            for path, text in {**self.BASE, **extra}.items():
                os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                with open(os.path.join(src, path), "w") as f:
                    f.write(text)
            return problems(self.RULES, src)

    def test_a_tree_within_its_rules_passes(self):
        self.assertEqual(self.check({"high/high.cpp": '#include "core.h"\n  #  include "high/high.h"\n'}), [])

    def test_each_kind_of_breach_is_named(self):
        cases = [
            ("low/up.cpp", '#include "high/high.h"\n', "includes high/high.h (high)"),
            ("high/double.cpp", '#include "testing/low_double.h"\n', "includes testing/low_double.h"),
            ("high/high_test.cpp", '#include "testing/low_double.h"\n', "includes testing/low_double.h"),
            ("low/other_test.cpp", '#include "high/high.h"\n', "includes high/high.h (high)"),
            ("testing/orphan.h", "", "testing/orphan.h: no library owns it"),
            ("low/lost.cpp", '#include "low/gone.h"\n', "low/gone.h, which is no file"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                found = self.check({path: text})
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_the_source_tree_keeps_the_rules(self):
        build = os.environ.get("CAMPOFIX_BUILD_DIR")
        source = os.environ.get("CAMPOFIX_SOURCE_DIR")
        if not build or not source:
            self.skipTest("CAMPOFIX_BUILD_DIR and CAMPOFIX_SOURCE_DIR not set")
        with open(os.path.join(build, "include_rules.tsv")) as f:
            rules = f.read()
        self.assertEqual(problems(rules, os.path.join(source, "src")), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
