#!/usr/bin/env python3
"""The manual pages as the build makes them: each renders without a warning
from groff, and documents what its program's --help lists: every option it
mentions (beyond the synopsis), every environment variable in ENVIRONMENT,
every exit code in EXIT STATUS. The pages come from the list
the build writes beside them: a program's name, its page, and the program
when the build makes it (a page whose program is not built yet is rendered
but not compared).

Usage: manual_pages_test.py PAGES_LIST
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

PAGES_LIST = sys.argv[1]

# Each program answers --help at once.
RUN_LIMIT_S = 60

# In a --help text: an option (-h, --export-csv, Qt's -platform) after a
# space or an opening bracket, not a word with a hyphen inside it
# (fennic-run-<system>-XXXXXX) nor a lone "-" or "--".
OPTION = re.compile(r"(?<![^\s\[(])--?[A-Za-z][\w-]*")
# An environment variable: capitals, digits and at least one underscore.
VARIABLE = re.compile(r"\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b")
# The exit codes, after "Exit codes:" up to an empty line: in a sentence
# ("0 done, 1 a file ..., 2 ...") or one a line ("  130  interrupted by
# SIGINT (Ctrl+C); 143 by SIGTERM").
EXIT_CODES = re.compile(r"Exit codes:(.*?)(?:\n\s*\n|\Z)", re.S)
EXIT_CODE = re.compile(r"(?:^|[,;])\s*(\d+)\s", re.M)
# A section heading of a rendered page: capitals at the start of a line.
HEADING = re.compile(r"^([A-Z][A-Z ]+)$", re.M)


def read_pages():
    """(program, page, program path or None) for each line of the list."""
    with open(PAGES_LIST) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    return [(name, page, path or None) for name, page, path in rows]


def render(page):
    """The page as plain text, and groff's warnings while rendering it."""
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True, check=True,
                          timeout=RUN_LIMIT_S).stdout.decode()
    warnings = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page], capture_output=True,
                              timeout=RUN_LIMIT_S).stderr.decode()
    return text, warnings


def sections(text):
    """The rendered page's sections by heading."""
    parts = HEADING.split(text)
    return {parts[i]: parts[i + 1] for i in range(1, len(parts) - 1, 2)}


def help_text(program):
    """What the program prints for --help, in an empty directory, with none
    of the variables that change the nodes' links set."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("FENNIC_")}
    env["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as workdir:
        result = subprocess.run([program, "--help"], capture_output=True, cwd=workdir, env=env, timeout=RUN_LIMIT_S)
    if result.returncode != 0:
        raise AssertionError("%s --help ended with %d: %s" % (program, result.returncode, result.stderr.decode()))
    return result.stdout.decode()


def mentions(text, word):
    return re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(word), text) is not None


class ManualPages(unittest.TestCase):
    def test_pages_render_without_warnings(self):
        for name, page, _ in read_pages():
            with self.subTest(name):
                text, warnings = render(page)
                self.assertEqual(warnings, "")
                self.assertIn("NAME", sections(text))
                self.assertTrue(sections(text)["NAME"].strip().startswith(name + " - "), text)

    def test_pages_document_what_help_lists(self):
        for name, page, program in read_pages():
            with self.subTest(name):
                if program is None:
                    self.skipTest("%s is not built here" % name)
                usage = help_text(program)
                parts = sections(render(page)[0])
                described = "".join(text for heading, text in parts.items() if heading not in ("NAME", "SYNOPSIS"))
                for option in sorted(set(OPTION.findall(usage))):
                    self.assertTrue(mentions(described, option), "%s: option %s" % (name, option))
                for variable in sorted(set(VARIABLE.findall(usage))):
                    self.assertTrue(mentions(parts.get("ENVIRONMENT", ""), variable),
                                    "%s: variable %s" % (name, variable))
                listed = EXIT_CODES.search(usage)
                for code in EXIT_CODE.findall(listed.group(1)) if listed else []:
                    self.assertRegex(parts.get("EXIT STATUS", ""), r"(?m)^\s+%s\s*$" % code,
                                     "%s: exit code %s" % (name, code))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
