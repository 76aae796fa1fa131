#!/usr/bin/env python3
"""The node programs' command line: --help (or -h) tells what the program does
and which variable sets the link port, and ends with 0; any other argument
is refused with exit code 2 before the node starts.

Usage: node_command_line_test.py STATION1 STATION2
"""
import subprocess
import sys
import tempfile
import unittest

STATION1, STATION2 = sys.argv[1:3]
PROGRAMS = {"Station1": STATION1, "Station2": STATION2}

# A node that started would wait for its peer for ever; the answer comes at once.
ANSWER_LIMIT_S = 30


def run(program, *arguments):
    with tempfile.TemporaryDirectory() as workdir:
        return subprocess.run([program, *arguments], cwd=workdir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=ANSWER_LIMIT_S)


class NodeCommandLine(unittest.TestCase):
    def test_help(self):
        for name, program in PROGRAMS.items():
            for option in ("--help", "-h"):
                with self.subTest(program=name, option=option):
                    result = run(program, option)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stderr, b"")
                    text = result.stdout.decode()
                    self.assertTrue(text.startswith("Usage: %s\n%s is node " % (name, name)), text)
                    self.assertIn("port 3000", text)
                    self.assertIn("FENNIC_LINK_PORT", text)
                    self.assertLessEqual(max(len(line) for line in text.splitlines()), 80, text)

    def test_other_arguments_are_refused(self):
        # (arguments, the one the message names)
        cases = [(("--port", "4000"), "--port"), (("Fennic_Node1.trace",), "Fennic_Node1.trace"),
                 (("--help", "extra"), "extra"), (("-help",), "-help")]
        for name, program in PROGRAMS.items():
            for arguments, unknown in cases:
                with self.subTest(program=name, arguments=arguments):
                    result = run(program, *arguments)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr.decode(),
                                     "%s: unknown argument '%s'\nTry '%s --help' for more information.\n"
                                     % (name, unknown, name))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
