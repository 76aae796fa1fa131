#!/usr/bin/env python3
"""Both node programs against a fake peer on their link that sends what a
real node never would. For each hostile sequence the node must keep
serving (a normal request is answered afterwards), idle without using the
processor, and report the peer's hang-up once; a length field no packet
can hold closes the link with one message instead. Station2 is further fed
well-framed nonsense, a trace session of 4,000,000,000 elements and plain
random bytes.

Usage: hostile_peer_test.py STATION1 STATION2 ENTITIES_DIR
"""
import random
import struct
import sys
import time
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True

import fake_node0 as fake
from fennic_nodes import Node, WorkDir, cpu_share, free_port, wait_until

STATION1, STATION2, ENTITIES_DIR = sys.argv[1:4]

# Idle check: a node with nothing to do waits in the operating system and
# uses no measurable processor time (0 clock ticks in IDLE_WATCH_S here); a
# spinning thread uses most of a processor, and even a thread that polls
# every millisecond about 4 %, so the bound sits below that. Measured as a
# share of wall time, so a slow or busy machine changes nothing.
IDLE_WATCH_S = 2.0
IDLE_SHARE = 0.02
# Time given to a second, late report of the same link end to show up.
LATE_REPORT_S = 0.5
# Fixed seed: a failure can be replayed byte for byte.
SEED = 8
# Random bytes sent before hanging up: many packets' worth.
RANDOM_BYTES = 64 * 1024
# A trace session no node can fill: far above the server's element bound.
HUGE_COUNT = 4000000000
# Packets in a flood: more than the receive pool's 21.
FLOOD = 30
# Requests sent at once to overrun the receive pool while TCP holds the rest.
BURST = 200
# Receive packets of each node program, and how long requests that hold them
# all wait in a semaphore: longer than the idle check, so the check falls
# while the receive thread has a packet and no free receive packet for it.
RX_POOL = 21
HOLD_MS = int(IDLE_WATCH_S * 1000) + 2000

# Kernel services the hostile sequences use beside fake's.
STOP_TASK = 3
SUSPEND_TASK = 1
ANY_PACKET = 4
POOL_ALLOCATE = 0x0609
CLOSED = " closed: a transfer packet announced more than 32 data bytes"


class NodeProgram:
    """A node program as its peer sees it: the identifiers the hostile
    sequences aim at, and how the fake peer joins its link."""

    def __init__(self, name, program, node, idle, link_driver, semaphore, rx_pool, fake_task):
        self.name, self.program, self.node = name, program, node
        self.idle, self.link_driver, self.semaphore, self.rx_pool = idle, link_driver, semaphore, rx_pool
        self.fake_task = fake_task
        self.link = "link to node %d" % (1 - node)

    def start(self, workdir):
        """The running node and the fake peer on its link."""
        if self.node == 1:
            peer = fake.FakeNode0()
            node = Node([self.program], workdir, peer.port, self.name)
            peer.accept()
        else:
            port = free_port()
            node = Node([self.program], workdir, port, self.name)
            peer = fake.FakeNode1(port)
            if not peer.connect():
                raise AssertionError(node.describe())
        return node, peer


STATION1_PROGRAM = NodeProgram("Station1", STATION1, 0, idle=0x001, link_driver=0x002, semaphore=0x000,
                               rx_pool=0x001, fake_task=0x103)
STATION2_PROGRAM = NodeProgram("Station2", STATION2, 1, idle=0x101, link_driver=0x102, semaphore=0x100,
                               rx_pool=0x104, fake_task=0x003)


def flood(program, service, port, first_sequence):
    """FLOOD packets of one kind from the fake's task, numbered from first_sequence."""
    return b"".join(fake.packet(service, port, task=program.fake_task, sequence=first_sequence + i)
                    for i in range(FLOOD))


def oversize_frame(announced):
    """A header announcing more payload than a packet holds, and a packet's
    worth of what would follow."""
    return fake.packet(fake.SEMAPHORE_SIGNAL, 0, datasize=announced) + bytes(fake.MAX_DATA)


# (what, the bytes for a node program, the status each answer must carry or
#  None when none is asked for, whether the link stays open)
HOSTILE = [
    ("unknown service 0x0d past the receive pool",
     lambda p: flood(p, 0x0D, p.semaphore, 1000), fake.RC_FAIL, True),
    ("unknown service 0xff past the receive pool",
     lambda p: flood(p, 0xFF, p.semaphore, 1000), fake.RC_FAIL, True),
    ("forged answers for the idle task, which waits for none",
     lambda p: flood(p, fake.RETURN, p.idle, 1000), None, True),
    ("waits on the idle task's input port from another node",
     lambda p: flood(p, ANY_PACKET, p.idle, 1000), fake.RC_FAIL, True),
    ("allocations from the receive pool by another node",
     lambda p: flood(p, POOL_ALLOCATE, p.rx_pool, 1000), fake.RC_FAIL, True),
    ("stop of the idle task",
     lambda p: fake.packet(STOP_TASK, p.idle, task=p.fake_task, sequence=1000), fake.RC_FAIL, True),
    ("suspend of the idle task",
     lambda p: fake.packet(SUSPEND_TASK, p.idle, task=p.fake_task, sequence=1000), fake.RC_FAIL, True),
    ("stop of the link driver task",
     lambda p: fake.packet(STOP_TASK, p.link_driver, task=p.fake_task, sequence=1000), fake.RC_FAIL, True),
    ("suspend of the link driver task",
     lambda p: fake.packet(SUSPEND_TASK, p.link_driver, task=p.fake_task, sequence=1000), fake.RC_FAIL, True),
    ("more requests at once than the receive pool holds",
     lambda p: b"".join(fake.packet(fake.SEMAPHORE_SIGNAL, p.semaphore, task=p.fake_task, sequence=1000 + i)
                        for i in range(BURST)), fake.RC_OK, True),
    ("length field of 0xFFFFFFFF", lambda p: oversize_frame(0xFFFFFFFF), None, False),
    ("length field of 33", lambda p: oversize_frame(33), None, False),
]


class HostileSequences(unittest.TestCase):
    """Every hostile sequence against both node programs, each on a fresh node."""

    def test_node_keeps_serving_idles_and_reports_the_end_once(self):
        for program in (STATION1_PROGRAM, STATION2_PROGRAM):
            for what, sequence, status, link_stays in HOSTILE:
                with self.subTest(node=program.name, sequence=what):
                    self.run_case(program, sequence(program), status, link_stays)

    def test_receive_thread_waits_for_a_free_receive_packet_without_polling(self):
        """Semaphore tests with a time limit hold every receive packet; the
        next packet then waits in the receive thread, which must not poll,
        and is served as soon as the time-outs give packets back."""
        for program in (STATION1_PROGRAM, STATION2_PROGRAM):
            with self.subTest(node=program.name):
                workdir = WorkDir(ENTITIES_DIR)
                node, peer = program.start(workdir)
                try:
                    holders = [fake.packet(fake.SEMAPHORE_TEST, program.semaphore, task=program.fake_task,
                                           timeout=HOLD_MS, sequence=2000 + i) for i in range(RX_POOL)]
                    waiting = fake.packet(fake.SEMAPHORE_TEST, program.semaphore, task=program.fake_task,
                                          timeout=fake.NO_WAIT, sequence=3000)
                    peer.send(b"".join(holders) + waiting)
                    self.expect_idle(node)
                    self.expect_answers(program, peer, b"".join(holders), fake.RC_TO, node)
                    self.expect_answers(program, peer, waiting, fake.RC_FAIL, node)
                    self.assertTrue(self.normal_request_answered(program, peer, 1), node.describe())
                    peer.hang_up()
                    self.assertTrue(wait_until(lambda: program.link + " lost" in node.errors()), node.describe())
                    time.sleep(LATE_REPORT_S)
                    self.assertEqual(node.errors().count(program.link), 1, node.describe())
                finally:
                    peer.close()
                    node.close()
                    workdir.remove()

    def run_case(self, program, data, status, link_stays):
        workdir = WorkDir(ENTITIES_DIR)
        node, peer = program.start(workdir)
        try:
            self.assertTrue(self.normal_request_answered(program, peer, 1), node.describe())
            peer.send(data)
            if status is not None:
                self.expect_answers(program, peer, data, status, node)
            if link_stays:
                self.assertTrue(self.normal_request_answered(program, peer, 5000), node.describe())
            else:
                self.assertTrue(peer.ended(), "the link stayed open\n" + node.describe())
                self.assertTrue(wait_until(lambda: program.link + CLOSED in node.errors()), node.describe())
            self.expect_idle(node)
            peer.hang_up()
            if link_stays:
                self.assertTrue(wait_until(lambda: program.link + " lost" in node.errors()), node.describe())
            time.sleep(LATE_REPORT_S)
            self.expect_idle(node)
            self.assertTrue(node.alive(), node.describe())
            self.assertEqual(node.errors().count(program.link), 1, node.describe())
        finally:
            peer.close()
            node.close()
            workdir.remove()

    def normal_request_answered(self, program, peer, sequence):
        """A semaphore signal from the fake's task is answered RC_OK."""
        peer.send(fake.packet(fake.SEMAPHORE_SIGNAL, program.semaphore, task=program.fake_task, sequence=sequence))
        answer = peer.next_where(lambda p: p.service == fake.RETURN and p.sequence == sequence)
        return answer is not None and answer.status == fake.RC_OK

    def expect_answers(self, program, peer, data, status, node):
        """Every request in data is answered with status."""
        sequences = set(fake.HEADER.unpack_from(data, offset)[7]
                        for offset in range(0, len(data), fake.HEADER.size))
        while sequences:
            answer = peer.next_where(lambda p: p.service == fake.RETURN and p.sequence in sequences)
            self.assertIsNotNone(answer, "%d requests unanswered\n%s" % (len(sequences), node.describe()))
            self.assertEqual(answer.status, status)
            sequences.discard(answer.sequence)

    def expect_idle(self, node):
        share = cpu_share(node.pid, IDLE_WATCH_S)
        self.assertLess(share, IDLE_SHARE, "%s used %.0f%% of a processor while idle" % (node.name, 100 * share))


class HostilePeerStation2(unittest.TestCase):
    """Station2's stdio and trace host server against nonsense from its peer."""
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

    def test_random_bytes_then_hang_up_end_the_link_once_without_spinning(self):
        rng = random.Random(SEED)
        self.peer.send(bytes(rng.getrandbits(8) for _ in range(RANDOM_BYTES)))
        self.peer.hang_up()
        # Random bytes soon announce an oversize packet (the link is closed)
        # unless the hang-up comes first (it is lost): one report either way.
        link = STATION2_PROGRAM.link
        self.assertTrue(wait_until(lambda: link + CLOSED in self.station2.errors()
                                   or link + " lost" in self.station2.errors()), self.station2.describe())
        share = cpu_share(self.station2.pid, IDLE_WATCH_S)
        self.assertLess(share, IDLE_SHARE, "Station2 used %.0f%% of a processor after the end" % (100 * share))
        self.assertTrue(self.station2.alive(), self.station2.describe())
        self.assertEqual(self.station2.errors().count(link), 1, self.station2.describe())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
