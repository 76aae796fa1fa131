#!/usr/bin/env python3
"""Station2 against a fake node 0 that sends what a real node never would:
packets announcing an oversize datasize, well-framed packets full of
nonsense, a trace session of 4,000,000,000 elements, and plain random bytes
before it hangs up. Station2 reports what it drops, stays alive, and its
stdio and trace host server keeps serving.

Usage: hostile_peer_test.py STATION2 ENTITIES_DIR
"""
import random
import struct
import sys
import time
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True

import fake_node0 as fake
from fennic_nodes import Node, WorkDir, cpu_seconds, wait_until

STATION2, ENTITIES_DIR = sys.argv[1:3]

DROPPED = "link to node 0: dropped a transfer packet whose datasize exceeds 32"
LOST = "link to node 0 lost"
# Spin detector after the peer hung up, as in lost_link_test.py.
WATCH_S = 3.0
CPU_BOUND_S = 0.3
# Fixed seed: a failure can be replayed byte for byte.
SEED = 8
# Random bytes sent before hanging up: many packets' worth.
RANDOM_BYTES = 64 * 1024
# A trace session no node can fill: far above the server's element bound.
HUGE_COUNT = 4000000000


class HostilePeer(unittest.TestCase):
    def setUp(self):
        self.workdir = WorkDir(ENTITIES_DIR)
        self.peer = fake.FakeNode0()
        self.station2 = Node([STATION2], self.workdir, self.peer.port, "Station2")
        self.peer.accept()
        # The example task's first request to node 0 shows the link is up; it
        # is never answered, so the task leaves the server alone from then on.
        first = self.peer.next_where(lambda p: p.service == fake.SEMAPHORE_TEST)
        self.assertIsNotNone(first, self.station2.describe())
        self.sequence = 100

    def tearDown(self):
        self.peer.close()
        self.station2.close()
        self.workdir.remove()

    def next_sequence(self):
        self.sequence += 10
        return self.sequence

    def expect_console_served(self, marker):
        """Sends marker as console text through the link and waits for it."""
        self.peer.send(fake.put_string(marker))
        self.assertTrue(wait_until(lambda: marker in self.station2.console()), self.station2.describe())
        self.assertTrue(self.station2.alive(), self.station2.describe())

    def test_oversize_datasize_is_skipped_reported_once_and_the_link_stays_in_step(self):
        rng = random.Random(SEED)
        for announced in (33, 1000, 65536):
            body = bytes(rng.getrandbits(8) for _ in range(fake.HEADER.size - 4 + announced))
            self.peer.send(struct.pack(">I", announced) + body)
        self.expect_console_served("in step after oversize packets\n")
        self.assertEqual(self.station2.errors().count(DROPPED), 1, self.station2.describe())

    # Well-framed packets no real node sends, each with what makes it nonsense.
    NONSENSE = [
        ("service outside the kernel's table", fake.packet(0x00FF, 0x100)),
        ("service with bits beyond 16", fake.packet(0xFFFF0000 | fake.SEMAPHORE_SIGNAL, 0x1FF)),
        ("hub index beyond the node's hubs", fake.packet(fake.SEMAPHORE_SIGNAL, 0x1FF)),
        ("destination on a node no route reaches", fake.packet(fake.SEMAPHORE_SIGNAL, 0x7F00)),
        ("port send to a semaphore", fake.packet(fake.PORT_SEND, 0x100, b"x" * 8)),
        ("semaphore test that must not wait", fake.packet(fake.SEMAPHORE_TEST, 0x100, timeout=fake.NO_WAIT)),
        ("answer for a task index beyond the node's tasks", fake.packet(fake.RETURN, 0x1FF)),
        ("answer for the kernel task", fake.packet(fake.RETURN, 0x100)),
        ("answer for the stdio host server task, which waits on a local port", fake.packet(fake.RETURN, 0x104)),
        ("request claiming a requester of this node", fake.packet(fake.SEMAPHORE_SIGNAL, 0x100, task=0x104)),
        ("host command word nobody knows", fake.packet(fake.PORT_SEND, fake.STDIO_SERVER_PORT,
                                                       fake.words(0xDEADBEEF, 1, 2))),
        ("host message without a command word", fake.packet(fake.PORT_SEND, fake.STDIO_SERVER_PORT, b"")),
        ("trace data for a session nobody opened", fake.packet(fake.PORT_SEND, fake.STDIO_SERVER_PORT,
                                                               fake.words(fake.THS_TRACE_DATA, 7, 1, 2, 3, 4))),
    ]

    def test_nonsense_in_well_framed_packets_leaves_the_console_served(self):
        for reason, data in self.NONSENSE:
            with self.subTest(reason):
                self.peer.send(data)
                self.expect_console_served("served after: %s\n" % reason)

    def open_session(self, count):
        """The trace host server's reply to an open of count elements: the
        session identifier, or None when refused."""
        reply = self.peer.ask_stdio_server(fake.words(fake.THS_OPEN_SESSION, 0, count, 10000000, 0),
                                           self.next_sequence())
        self.assertIsNotNone(reply, self.station2.describe())
        command, status = struct.unpack(">IB", reply[:5])
        self.assertEqual(command, fake.THS_OPEN_REPLY)
        return struct.unpack(">I", reply[5:9])[0] if status == 0 else None

    def test_trace_session_of_4000000000_elements_is_refused_and_the_server_keeps_serving(self):
        self.assertIsNone(self.open_session(HUGE_COUNT))
        session = self.open_session(2)
        self.assertIsNotNone(session)
        for value in (0x11, 0x22):
            self.peer.send(fake.packet(fake.PORT_SEND, fake.STDIO_SERVER_PORT,
                                       fake.words(fake.THS_TRACE_DATA, session, 0x01, 1000, value, 0)))
        self.peer.send(fake.packet(fake.PORT_SEND, fake.STDIO_SERVER_PORT,
                                   fake.words(fake.THS_CLOSE_SESSION, session)))
        trace = self.workdir.file("Fennic_Node0.trace")

        def written():
            try:
                with open(trace, "rb") as f:
                    return f.read().rstrip().endswith(b"</node>")
            except OSError:
                return False

        self.assertTrue(wait_until(written), self.station2.describe())
        with open(trace, "rb") as f:
            self.assertEqual(f.read().count(b"<event "), 2)

    def test_random_bytes_then_hang_up_is_one_lost_link_without_spinning(self):
        rng = random.Random(SEED)
        self.peer.send(bytes(rng.getrandbits(8) for _ in range(RANDOM_BYTES)))
        self.peer.hang_up()
        self.assertTrue(wait_until(lambda: LOST in self.station2.errors()), self.station2.describe())
        start = cpu_seconds(self.station2.pid)
        time.sleep(WATCH_S)
        used = cpu_seconds(self.station2.pid) - start
        self.assertTrue(self.station2.alive(), self.station2.describe())
        self.assertLess(used, CPU_BOUND_S, "Station2 used %.2f s of processor time in %.1f s" % (used, WATCH_S))
        self.assertEqual(self.station2.errors().count(LOST), 1, self.station2.describe())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
