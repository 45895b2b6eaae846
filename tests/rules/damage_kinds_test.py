#!/usr/bin/env python3
"""The kinds of damage have one list, CAMPOFIX_DAMAGE_KINDS in
src/platform/table/damage_kind.h; the JSON report's schema names the same words in the same
order, so that a document can carry no kind its schema does not know."""
import json
import os
import re
import sys
import unittest

SOURCE = os.environ.get("CAMPOFIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
KIND = re.compile(r'^\s*KIND\((\w+),\s*"([^"]*)",\s*(\w+)\)', re.MULTILINE)


def listed_words(header_text):
    return [word for _, word, _ in KIND.findall(header_text)]


class DamageKindsTest(unittest.TestCase):
    def test_the_list_is_read_as_written(self):
        text = ('#define LIST(KIND) \\\n  KIND(count_above, "count_above_records", header) /* a */ \\\n'
                '  KIND(zero_records, "zero_records", records)\n')
        self.assertEqual(listed_words(text), ["count_above_records", "zero_records"])

    def test_the_schema_names_every_kind_of_the_list_in_its_order(self):
        with open(os.path.join(SOURCE, "src", "platform", "table", "damage_kind.h")) as f:
            words = listed_words(f.read())
        with open(os.path.join(SOURCE, "doc", "campofix-report.schema.json")) as f:
            schema = json.load(f)
        damage = schema["$defs"]["table"]["properties"]["header_damage"]["oneOf"][1]
        self.assertGreater(len(words), 5)
        self.assertEqual(len(set(words)), len(words))
        self.assertEqual(damage["properties"]["kinds"]["items"]["enum"], words)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
