#!/usr/bin/env python3
"""The names of the parameterised cases in campofix_tests are made by a name generator
(testing/case_names.h or a suite's own): never the bare number GoogleTest's default gives,
and only letters, digits and underscores, so a CTest name stays the same from build to build
and `ctest -R` can pick a case."""
import os
import re
import subprocess
import sys
import unittest

NAME = re.compile(r"^[A-Za-z0-9_]+$")


def parameterised_names(listing):
    """(suite, case) for every value-parameterised test in a --gtest_list_tests listing."""
    suite = None
    for line in listing.splitlines():
        if not line.startswith("  "):
            suite = line.split("#")[0].strip().rstrip(".")
        elif "GetParam()" in line:
            yield suite, line.split("#")[0].strip()


def problems(listing):
    found = []
    for suite, case in parameterised_names(listing):
        name = case.rsplit("/", 1)[-1]
        if name.isdigit():
            found.append(f"{suite}.{case}: numbered, not named (the suite has no name generator)")
        elif not NAME.match(name):
            found.append(f"{suite}.{case}: not only letters, digits and underscores")
    return found


class TestNamesTest(unittest.TestCase):
    def test_a_numbered_case_is_named(self):
        listing = ("Cases/OptionsTest.\n"
                   "  ReadsTheWords/00_check  # GetParam() = 80-byte object <D0-A8>\n"
                   "  ReadsTheWords/1  # GetParam() = 80-byte object <D0-A8>\n"
                   "Plain.\n"
                   "  Works\n")
        found = problems(listing)
        self.assertEqual(len(found), 1, found)
        self.assertIn("Cases/OptionsTest.ReadsTheWords/1: numbered", found[0])

    def test_every_case_of_the_build_is_named(self):
        build = os.environ.get("CAMPOFIX_BUILD_DIR")
        if not build:
            self.skipTest("CAMPOFIX_BUILD_DIR not set")
        listing = subprocess.run([os.path.join(build, "campofix_tests"), "--gtest_list_tests"],
                                 check=True, capture_output=True, text=True,
                                 errors="replace").stdout
        self.assertTrue(list(parameterised_names(listing)), "no parameterised test listed")
        self.assertEqual(problems(listing), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
