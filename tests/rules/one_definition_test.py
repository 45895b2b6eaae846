#!/usr/bin/env python3
"""No two headers define an inline variable of the same name in the same namespace. The
linker keeps one of them for every file that uses the name, so a texts header's constant
could print another header's text (an optimised build folds each file's own value in and
hides it; a debug or sanitizer build shows it)."""
import collections
import glob
import os
import re
import sys
import unittest

NAMESPACE = re.compile(r"\s*namespace\s+([\w:]+)\s*\{")
ANONYMOUS = re.compile(r"\s*namespace\s*\{")
CLOSE = re.compile(r"\s*\}\s*//\s*namespace")
INLINE = re.compile(r"\s*inline\s+constexpr\s[^=;]*?\b(\w+)\s*(=|\[|\{)")


def definitions(files):
    """(namespace, name) -> ["file:line", ...] for every inline variable at namespace scope."""
    found = collections.defaultdict(list)
    for path, text in files:
        stack = []
        for number, line in enumerate(text.splitlines(), 1):
            if NAMESPACE.match(line):
                stack.append(NAMESPACE.match(line).group(1))
            elif ANONYMOUS.match(line):
                stack.append("")
            elif CLOSE.match(line) and stack:
                stack.pop()
            elif INLINE.match(line) and "" not in stack:
                found[("::".join(stack), INLINE.match(line).group(1))].append(f"{path}:{number}")
    return found


def clashes(files):
    return {key: places for key, places in definitions(files).items() if len(places) > 1}


class OneDefinitionTest(unittest.TestCase):
    def test_a_name_twice_in_one_namespace_is_found(self):
        a = ("a.h", "namespace x::texts {\ninline constexpr std::string_view kLead = \"A \";\n"
                    "}  // namespace x::texts\n")
        b = ("b.h", "namespace x::texts {\ninline constexpr std::string_view kLead = \" A \";\n"
                    "}  // namespace x::texts\n")
        c = ("c.h", "namespace x::other {\ninline constexpr int kLead = 1;\n}  // namespace x::other\n")
        self.assertEqual(clashes([a, b, c]), {("x::texts", "kLead"): ["a.h:2", "b.h:2"]})

    def test_no_header_of_the_tree_clashes(self):
        source = os.environ.get("CAMPOFIX_SOURCE_DIR",
                                os.path.join(os.path.dirname(__file__), "..", ".."))
        files = []
        for path in sorted(glob.glob(os.path.join(source, "src", "**", "*.h"), recursive=True)):
            with open(path, encoding="latin-1") as f:
                files.append((os.path.relpath(path, source), f.read()))
        self.assertGreater(len(files), 50)
        self.assertEqual(clashes(files), {})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
