"""The unattended commands run as a script runs them: no terminal (stdin from /dev/null, TERM
unset), under a timeout; and their --json document, validated against
doc/campofix-report.schema.json (python3-jsonschema) and held to the process it came from, and
each company's list of tables to its table_count."""
import hashlib
import json
import os
import subprocess
import sys

import jsonschema

BIN = os.environ["CAMPOFIX_BIN"]
SOURCE = os.environ["CAMPOFIX_SOURCE_DIR"]
VERSION = os.environ["CAMPOFIX_VERSION"]

with open(os.path.join(SOURCE, "doc", "campofix-report.schema.json"), encoding="utf-8") as f:
    SCHEMA = json.load(f)
jsonschema.Draft202012Validator.check_schema(SCHEMA)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def sums(directory):
    """The sha256 of every plain file under `directory` by relative path (links left out: a
    tree's links are its tests' own, and a dangling one cannot be read)."""
    found = {}
    for root, _, files in os.walk(directory):
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = hashlib.sha256(f.read()).hexdigest()
    return found


def run(directory, *words):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    done = subprocess.run([BIN, *words], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def report(directory, *words):
    """Runs with --json; the document, validated, with the status, command, version and
    arguments of the run it reports."""
    status, out, err = run(directory, *words, "--json")
    try:
        document = json.loads(out)
    except ValueError as error:
        fail("%s: not one JSON document (%s): %r %r" % (words, error, out, err))
    errors = sorted(VALIDATOR.iter_errors(document), key=lambda e: list(e.path))
    if errors:
        fail("%s: invalid: %s at %s" % (words, errors[0].message, list(errors[0].path)))
    if document["exit_status"] != status:
        fail("%s: exit_status %d, the process ended with %d" % (words, document["exit_status"], status))
    if document["command"] != words[0].lstrip("-"):
        fail("%s: command %r" % (words, document["command"]))
    if document["version"] != VERSION or document["arguments"] != [*words, "--json"]:
        fail("%s: version or arguments: %r %r" % (words, document["version"], document["arguments"]))
    # Every table looked at is listed: as many as each company's table_count.
    for company in document["companies"]:
        if company.get("table_count") is not None and len(company["tables"]) != company["table_count"]:
            fail("%s: %s lists %d tables of %d" % (words, company["name"], len(company["tables"]),
                                                   company["table_count"]))
    return document
