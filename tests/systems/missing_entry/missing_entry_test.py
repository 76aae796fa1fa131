#!/usr/bin/env python3
"""Builds the program of the missing-entry system, whose task Absent on node
Solo names an entry function that no source defines: the build must fail at
the link, and the linker's message must name the node and the task besides
the function, and blame no other task.

Usage: missing_entry_test.py CMAKE BUILD_DIR TARGET
"""
import subprocess
import sys
import unittest

CMAKE, BUILD_DIR, TARGET = sys.argv[1:4]
# Compiling and linking one small node program.
BUILD_LIMIT_S = 600


class MissingEntryFunction(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        build = subprocess.run([CMAKE, "--build", BUILD_DIR, "--target", TARGET], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=BUILD_LIMIT_S)
        cls.code = build.returncode
        cls.output = build.stdout.decode(errors="replace")

    def test_the_link_fails_naming_node_task_and_function_of_the_missing_entry_alone(self):
        self.assertNotEqual(self.code, 0, self.output)
        self.assertRegex(self.output, r"in function .entry_function_of_node_Solo_task_Absent'")
        self.assertRegex(self.output, r"undefined reference to .entryNobodyWrote")
        self.assertNotIn("task_Present", self.output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
