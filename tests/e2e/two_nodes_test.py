#!/usr/bin/env python3
"""Runs Station1 (node 0) and Station2 (node 1) on a free port in a temporary
directory until both trace files are written, then checks what the files say
about the loop between the two nodes.

Usage: two_nodes_test.py STATION1 STATION2 ENTITIES_DIR
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

# Both nodes run 1000 rounds; on a loaded machine that can take a while.
COMPLETION_LIMIT_S = 120
# A pattern counts as the loop's when it recurs this often in a 4095-event
# ring (which holds roughly the last 150 rounds); other tasks' switches may
# break up some of its occurrences.
MANY = 30

STATION1, STATION2, ENTITIES_DIR = sys.argv[1:4]

SEMA_TEST, SEMA_SIGNAL, RETURN = 0x209, 0x208, 0x7
NODE0_SEMAPHORE, SEMA2 = 0x000, 0x100
KERNEL1, EXAMPLE1 = 0x100, 0x103
EXAMPLE0 = 0x003


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def complete(path):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        return f.read().rstrip().endswith(b"</node>")


def events(path):
    """(type, param1, param2) of every event, in file order."""
    root = ET.parse(path).getroot()
    return [(int(e.get("type")), int(e.get("param1"), 16), int(e.get("param2"), 16))
            for e in root.iter("event")]


def runs(sequence, pattern):
    """Start indexes where pattern, a list of predicates, matches consecutive events."""
    n = len(pattern)
    return [i for i in range(len(sequence) - n + 1)
            if all(p(sequence[i + k]) for k, p in enumerate(pattern))]


def ev(type_, param1=None, param2=None):
    return lambda e: e[0] == type_ and param1 in (None, e[1]) and param2 in (None, e[2])


def next_run(sequence, start, task):
    """Index of the first switch to task from start on (len(sequence) if none)."""
    switch_to_task = ev(0, 1, task)
    return next((i for i in range(start, len(sequence)) if switch_to_task(sequence[i])), len(sequence))


class TwoNodes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="fennic-e2e-")
        for name in ("Fennic_Node0.entities", "Fennic_Node1.entities"):
            shutil.copy(os.path.join(ENTITIES_DIR, name), cls.dir)
        env = dict(os.environ, FENNIC_LINK_PORT=str(free_port()))
        cls.node0 = subprocess.Popen([STATION1], cwd=cls.dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Station2 waits for a key after its dump: an open, silent input keeps
        # it there. Its console goes to a file, which the server flushes after
        # every message, so the test can watch it while the nodes run.
        console_path = os.path.join(cls.dir, "station2.console")
        with open(console_path, "wb") as console:
            cls.node1 = subprocess.Popen([STATION2], cwd=cls.dir, env=env, stdin=subprocess.PIPE,
                                         stdout=console, stderr=subprocess.PIPE)
        cls.trace0 = os.path.join(cls.dir, "Fennic_Node0.trace")
        cls.trace1 = os.path.join(cls.dir, "Fennic_Node1.trace")

        def station2_said(line):
            with open(console_path, "rb") as f:
                return line in f.read()

        deadline = time.monotonic() + COMPLETION_LIMIT_S
        pressed = False
        # Station2 prints its last line only after its trace file is complete.
        while not (complete(cls.trace0) and complete(cls.trace1) and station2_said(b"press enter")):
            # Station2's host server also serves Station1's dump, which waits
            # while Station2 waits for its key: press it once Station2's file is out.
            if not pressed and complete(cls.trace1):
                cls.node1.stdin.write(b"\n")
                cls.node1.stdin.flush()
                pressed = True
            if cls.node0.poll() is not None or cls.node1.poll() is not None or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        cls.finished = complete(cls.trace0) and complete(cls.trace1)
        for node in (cls.node0, cls.node1):
            node.kill()
        _, cls.errors1 = cls.node1.communicate()
        cls.log0, cls.errors0 = cls.node0.communicate()
        with open(console_path, "rb") as f:
            cls.console = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        if not self.finished:
            self.fail("trace files not complete; node 0 said:\n%s\nnode 1 said:\n%s"
                      % (self.errors0.decode(errors="replace"), self.errors1.decode(errors="replace")))

    def test_console_shows_both_examples(self):
        console = self.console.decode()
        for line in ("Starting Loop on Station2", "Starting Loop on Station1",
                     "Acquired Data, writing out tracebuffer on Station2",
                     "Done, press enter to continue"):
            self.assertIn(line, console)

    def test_link_set_up_messages(self):
        self.assertIn("win32SocketCom_initClient: TCP_NODELAY enabled", self.errors1.decode())
        self.assertIn("win32SocketCom_initServer: ready to accept a connection", self.errors0.decode())

    def test_node1_remote_test_leaves_and_comes_back(self):
        trace = events(self.trace1)
        leaving = runs(trace, [ev(1, SEMA_TEST, NODE0_SEMAPHORE), ev(0, 1, KERNEL1), ev(4, EXAMPLE1)])
        # The answer makes the task ready; when it next runs, its request
        # completes first. The kernel may serve packets that were already
        # waiting (node 0's next request, on a busy machine) before it
        # switches, so the switch need not follow at once.
        answered = runs(trace, [ev(2, RETURN, EXAMPLE1), ev(-4, EXAMPLE1), ev(-2)])
        back = [i for i in answered
                if runs(trace[next_run(trace, i, EXAMPLE1):][:2],
                        [ev(0, 1, EXAMPLE1), ev(-1, SEMA_TEST, NODE0_SEMAPHORE)])]
        self.assertGreater(len(leaving), MANY)
        self.assertGreater(len(back), MANY)

    def test_node1_local_signal(self):
        # A signal with nobody waiting; or one handed straight to node 0's
        # waiting test, whose answer (-6) goes back inside the signal's
        # service. The task's completion (-1) follows once it runs again,
        # possibly after the link driver has sent that answer.
        trace = events(self.trace1)
        head = [ev(1, SEMA_SIGNAL, SEMA2), ev(0, 1, KERNEL1), ev(2, SEMA_SIGNAL, SEMA2)]
        alone = runs(trace, head + [ev(-2, SEMA_SIGNAL, SEMA2)])
        handed_on = runs(trace, head + [ev(-6, EXAMPLE0), ev(-2, SEMA_SIGNAL, SEMA2)])
        completions = [e for e in trace if e == (-1, SEMA_SIGNAL, SEMA2)]
        self.assertGreater(len(alone) + len(handed_on), MANY)
        self.assertGreater(len(handed_on), 0)
        self.assertLessEqual(abs(len(completions) - len(alone) - len(handed_on)), 1)

    def test_node0_serves_node1_requests(self):
        # Node 1's test is served at once (6, 2, -6, -2) when a signal is
        # there; otherwise it waits (6, 2, -2) and its answer -6 comes with
        # node 0's next signal, carrying the same sequence number.
        trace = events(self.trace0)
        at_once = runs(trace, [ev(6, EXAMPLE1), ev(2, SEMA_TEST, NODE0_SEMAPHORE), ev(-6, EXAMPLE1), ev(-2)])
        arrivals = runs(trace, [ev(6, EXAMPLE1), ev(2, SEMA_TEST, NODE0_SEMAPHORE)])
        self.assertGreater(len(arrivals), MANY)
        self.assertGreater(len(at_once), 0)
        answered_later = 0
        for i in arrivals:
            sequence = trace[i][2]
            later = [k for k in range(i + 2, len(trace)) if trace[k][0] == -6 and trace[k][2] == sequence]
            answered_later += 1 if later else 0
        # Every arrival but the last few (still waiting when the ring was read) is answered.
        self.assertGreaterEqual(answered_later, len(arrivals) - 2)

    def test_sequence_numbers_match_across_nodes(self):
        sent = {e[2] for e in events(self.trace1) if e[0] == 4 and e[1] == EXAMPLE1}
        received = {e[2] for e in events(self.trace0) if e[0] == 6 and e[1] == EXAMPLE1}
        answered = {e[2] for e in events(self.trace0) if e[0] == -6 and e[1] == EXAMPLE1}
        returned = {e[2] for e in events(self.trace1) if e[0] == -4 and e[1] == EXAMPLE1}
        self.assertTrue(sent)
        # The two rings cover different stretches of time; where they overlap the numbers agree.
        self.assertGreater(len(sent & received), MANY)
        self.assertGreater(len(received & answered), MANY)
        self.assertGreater(len(sent & returned), MANY)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
