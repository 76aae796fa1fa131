#!/usr/bin/env python3
"""Runs the remote inheritance nodes (node 0 holds a resource, its owner runs
on node 1) as processes on a free port in a temporary directory and checks
the verdict each node gives on its own part of the course.

Usage: remote_inheritance_test.py RESOURCE_NODE OWNER_NODE
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

# The course takes a few round trips; node 1's own watchdog ends it after a
# minute, so this only catches a node that hangs beyond that.
COMPLETION_LIMIT_S = 120

RESOURCE_NODE, OWNER_NODE = sys.argv[1:3]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_both(nodes, deadline):
    """Waits until both have exited, or one failed, or the deadline passed."""
    while time.monotonic() < deadline:
        codes = [node.poll() for node in nodes]
        if all(code is not None for code in codes) or any(code not in (None, 0) for code in codes):
            return
        time.sleep(0.1)


class RemoteInheritance(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="fennic-inheritance-")
        env = dict(os.environ, FENNIC_LINK_PORT=str(free_port()))
        nodes = [subprocess.Popen([program], cwd=cls.dir, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                 for program in (RESOURCE_NODE, OWNER_NODE)]
        wait_for_both(nodes, time.monotonic() + COMPLETION_LIMIT_S)
        cls.codes = [node.poll() for node in nodes]
        for node in nodes:
            if node.poll() is None:
                node.kill()
        cls.outputs = [tuple(stream.decode(errors="replace") for stream in node.communicate()) for node in nodes]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def check_node(self, node, verdict):
        out, err = self.outputs[node]
        self.assertEqual(self.codes[node], 0, "node %d ended with %s; it said:\n%s%s"
                         % (node, self.codes[node], out, err))
        self.assertIn(verdict, out)

    def test_owner_on_node1_raised_ran_before_mid_and_dropped_back(self):
        self.check_node(1, "remote inheritance: node 1: the remote owner was raised to the ceiling,"
                           " ran before Mid and dropped back on unlock")

    def test_waiter_on_node0_got_the_resource(self):
        self.check_node(0, "remote inheritance: node 0: High got the resource once its owner"
                           " on node 1 had unlocked it")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
