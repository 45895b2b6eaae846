#!/usr/bin/env python3
"""The kinds of damage have one list, CAMPOFIX_DAMAGE_KINDS in
src/platform/table/damage_kind.h; the JSON report's schema names the same words in the same
order, so that a document can carry no kind its schema does not know, and its lists of the
records each kind touches name the kinds of that part of the file."""
import json
import os
import re
import sys
import unittest

SOURCE = os.environ.get("CAMPOFIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
KIND = re.compile(r'^\s*KIND\((\w+),\s*"([^"]*)",\s*(\w+),\s*(\w+)\)', re.MULTILINE)


def listed(header_text):
    return [(word, where) for _, word, where, _ in KIND.findall(header_text)]


class DamageKindsTest(unittest.TestCase):
    def test_the_list_is_read_as_written(self):
        text = ('#define LIST(KIND) \\\n  KIND(count_above, "count_above_records", header, mends) /* a */ \\\n'
                '  KIND(zero_records, "zero_records", records, keeps)\n')
        self.assertEqual(listed(text), [("count_above_records", "header"), ("zero_records", "records")])

    def test_the_schema_names_every_kind_of_the_list_in_its_order(self):
        with open(os.path.join(SOURCE, "src", "platform", "table", "damage_kind.h")) as f:
            kinds = listed(f.read())
        words = [word for word, _ in kinds]
        with open(os.path.join(SOURCE, "doc", "campofix-report.schema.json")) as f:
            schema = json.load(f)
        damage = schema["$defs"]["table"]["properties"]["header_damage"]["oneOf"][1]["properties"]
        self.assertGreater(len(words), 5)
        self.assertEqual(len(set(words)), len(words))
        self.assertEqual(damage["kinds"]["items"]["enum"], words)
        records = damage["damaged_records"]["items"]["properties"]["kind"]["enum"]
        self.assertEqual(records, [word for word, where in kinds if where == "records"])
        memo = damage["memo_records"]["items"]["properties"]["kind"]["enum"]
        self.assertLessEqual(set(memo), {word for word, where in kinds if where == "memo"})
        self.assertEqual(memo, [word for word in words if word in memo])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
