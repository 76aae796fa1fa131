#!/usr/bin/env python3
"""The link port already taken by another program: Station1 names the port
and the variable that changes it; the demo moves to a free port when its
default one is taken (two demos at once among them), and stops before
starting anything when the port the user set is taken.

The demo's default port is a free port held by the test (through
FENNIC_DEMO_DEFAULT_PORT), never the real default, which another program on
this machine may be using.

Usage: busy_port_test.py STATION1 DEMO_SCRIPT BUILD_DIR
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True

from fennic_nodes import START_LIMIT_S, free_port

STATION1, DEMO, BUILD_DIR = sys.argv[1:4]

# A whole demo run takes a few seconds; its own limit is what it is given.
DEMO_TIMEOUT_S = 120


class HeldPort:
    """A port of the loopback interface that a listener of this test holds."""

    def __enter__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen()
        self.port = self.socket.getsockname()[1]
        return self

    def __exit__(self, *exc):
        self.socket.close()


class Demo:
    """One run of the demo script in a fresh working directory below `root`."""

    def __init__(self, root, name, env):
        self.workdir = os.path.join(root, name)
        self.process = subprocess.Popen(
            ["bash", DEMO, BUILD_DIR, "--headless", "--workdir", self.workdir,
             "--timeout", str(DEMO_TIMEOUT_S)],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def finish(self):
        out, err = self.process.communicate(timeout=DEMO_TIMEOUT_S + 30)
        self.out, self.err = out.decode(errors="replace"), err.decode(errors="replace")
        return self.process.returncode

    def linked_port(self):
        match = re.search(r"linked on port (\d+)", self.out)
        return int(match.group(1)) if match else None

    def traces_complete(self):
        for node in (0, 1):
            path = os.path.join(self.workdir, "Fennic_Node%d.trace" % node)
            if not os.path.exists(path):
                return False
            with open(path, "rb") as f:
                if not f.read().rstrip().endswith(b"</node>"):
                    return False
        return True

    def describe(self):
        return "demo standard output:\n%s\ndemo standard error:\n%s" % (self.out, self.err)


def demo_environment(**variables):
    env = {k: v for k, v in os.environ.items()
           if k not in ("FENNIC_LINK_PORT", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(variables)
    return env


class BusyPort(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="fennic-busy-port-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_station1_names_the_port_and_the_variable(self):
        with HeldPort() as held:
            result = subprocess.run([STATION1], cwd=self.root, stdin=subprocess.DEVNULL, capture_output=True,
                                    env=dict(os.environ, FENNIC_LINK_PORT=str(held.port)),
                                    timeout=START_LIMIT_S)
        errors = result.stderr.decode()
        self.assertEqual(result.returncode, 255, errors)
        # The set-up's own line stays as it was; the explanation follows it.
        self.assertIn("win32SocketCom_initServer: failed to bind\n"
                      "win32SocketCom_initServer: port %d on 127.0.0.1 is in use by another program or not "
                      "allowed; set FENNIC_LINK_PORT to another port, the same for both nodes\n" % held.port,
                      errors)

    def test_demo_moves_off_a_taken_default_port(self):
        with HeldPort() as held:
            demo = Demo(self.root, "demo", demo_environment(FENNIC_DEMO_DEFAULT_PORT=str(held.port)))
            self.assertEqual(demo.finish(), 0, demo.describe())
        port = demo.linked_port()
        self.assertIsNotNone(port, demo.describe())
        self.assertNotEqual(port, held.port)
        self.assertIn("Port %d is in use by another program; the nodes link on port %d instead." % (held.port, port),
                      demo.out)
        self.assertTrue(demo.traces_complete(), demo.describe())

    def test_two_demos_at_once_each_link_their_own_nodes(self):
        # Both see the same default port free; one gets it while the other's
        # Station1 listens, and moves on. (Once a Station1 has its peer, it
        # frees the port, so the two may also end up on the same one.) A
        # Station2 linked to the other demo's Station1 would leave its own
        # demo without complete trace files.
        default = free_port()
        env = demo_environment(FENNIC_DEMO_DEFAULT_PORT=str(default))
        demos = [Demo(self.root, "demo%d" % i, env) for i in range(2)]
        codes = [demo.finish() for demo in demos]
        for demo, code in zip(demos, codes):
            self.assertEqual(code, 0, demo.describe())
            self.assertTrue(demo.traces_complete(), demo.describe())

    def test_demo_stops_when_the_users_port_is_taken(self):
        with HeldPort() as held:
            demo = Demo(self.root, "demo", demo_environment(FENNIC_LINK_PORT=str(held.port)))
            self.assertEqual(demo.finish(), 1, demo.describe())
        self.assertEqual(demo.err, "demo: port %d, set by FENNIC_LINK_PORT, is in use by another program; set "
                                   "FENNIC_LINK_PORT to a free port, or unset it and the demo chooses one\n" % held.port)
        # Nothing was started: no working directory, no node log.
        self.assertFalse(os.path.exists(demo.workdir))

    def test_demo_refuses_a_second_run_in_the_same_directory(self):
        first = Demo(self.root, "shared", demo_environment(FENNIC_DEMO_DEFAULT_PORT=str(free_port())))
        # The first holds the directory until it ends; start the second
        # once the first has started its nodes.
        first_line = first.process.stdout.readline().decode()
        second = Demo(self.root, "shared", demo_environment(FENNIC_DEMO_DEFAULT_PORT=str(free_port())))
        self.assertEqual(second.finish(), 1, second.describe())
        self.assertIn("another demo runs in", second.err)
        self.assertEqual(first.finish(), 0, first_line + first.describe())
        self.assertTrue(first.traces_complete(), first.describe())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
