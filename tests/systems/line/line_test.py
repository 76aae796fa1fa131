#!/usr/bin/env python3
"""Runs the line system (Alpha - Relay - Omega, node numbers 0 to 2) with its
links on two loopback addresses, 127.0.0.2 and 127.0.0.3, standing in for
different hosts, on one free port, in a temporary directory. Alpha's requests
to Omega and Omega's answers cross Relay, which forwards them with the hop
counted in the upper half of the sequence number and traces each forwarding.

Usage: line_test.py SYSTEM_DIR   (the directory fennic_add_system made)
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

SYSTEM_DIR = sys.argv[1]
NODES = ("Alpha", "Relay", "Omega")
ADDRESSES = ("127.0.0.2", "127.0.0.3")
# A few hundred routed rounds take well under a second on an idle machine;
# CI machines run other tests beside this one.
COMPLETION_LIMIT_S = 120
POLL_S = 0.1

SENDING, ROUTING, RECEIVING, ROUTING_NOTIFICATION = 4, 5, 6, -5
HOP = 0x10000
USER_MARKER = 16
# The kernel's marker for a packet without a route, set by the kernel task
# (index 0), and the hub Alpha addresses on a node the system does not have.
NO_ROUTE_MARKER, UNKNOWN_NODE_HUB = 0xFFFF, 0x700
# Application tasks: after the kernel, idle and link driver tasks.
PRODUCER, CONSUMER = 0x003, 0x203


def free_port():
    """A port free on both link addresses."""
    while True:
        with socket.socket() as first:
            first.bind((ADDRESSES[0], 0))
            port = first.getsockname()[1]
            with socket.socket() as second:
                try:
                    second.bind((ADDRESSES[1], port))
                    return port
                except OSError:
                    continue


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


class LineSystem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="fennic-line-")
        env = dict(os.environ, FENNIC_LINK_PORT=str(free_port()))
        cls.outputs = {name: open(os.path.join(cls.dir, name + ".out"), "w+b") for name in NODES}
        cls.errors = {name: open(os.path.join(cls.dir, name + ".err"), "w+b") for name in NODES}
        # Started in reverse, so the connecting ends wait for their listeners.
        cls.nodes = {name: subprocess.Popen([os.path.join(SYSTEM_DIR, name)], cwd=cls.dir, env=env,
                                            stdin=subprocess.DEVNULL, stdout=cls.outputs[name],
                                            stderr=cls.errors[name])
                     for name in reversed(NODES)}
        cls.traces = [os.path.join(cls.dir, "Fennic_Node%d.trace" % n) for n in range(len(NODES))]
        deadline = time.monotonic() + COMPLETION_LIMIT_S
        while not all(complete(t) for t in cls.traces) or not cls.said(b"Relay: trace written"):
            if any(n.poll() is not None for n in cls.nodes.values()) or time.monotonic() > deadline:
                break
            time.sleep(POLL_S)
        cls.finished = all(complete(t) for t in cls.traces)
        cls.exit_codes = {name: node.poll() for name, node in cls.nodes.items()}
        for node in cls.nodes.values():
            node.kill()
            node.wait()

    @classmethod
    def said(cls, text):
        output = cls.outputs["Omega"]
        output.seek(0)
        return text in output.read()

    @classmethod
    def tearDownClass(cls):
        for f in list(cls.outputs.values()) + list(cls.errors.values()):
            f.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        if not self.finished:
            report = []
            for name in NODES:
                self.errors[name].seek(0)
                report.append("%s (exit %s) said:\n%s" % (name, self.exit_codes[name],
                                                           self.errors[name].read().decode(errors="replace")))
            self.fail("trace files not complete\n" + "\n".join(report))

    def test_every_node_ran_to_its_end_and_its_console_reached_the_host(self):
        for line in (b"Alpha: all answers came back", b"Omega: all requests served", b"Relay: trace written"):
            self.assertTrue(self.said(line), line)
        for name, code in self.exit_codes.items():
            self.assertIsNone(code, "%s ended early" % name)

    def test_packets_for_an_unknown_node_are_refused_traced_and_reported_once(self):
        self.assertTrue(self.said(b"Alpha: requests to node 7 refused"))
        self.errors["Alpha"].seek(0)
        errors = self.errors["Alpha"].read().decode(errors="replace")
        self.assertEqual(errors.count("no route to node 7: packets for it are dropped\n"), 1, errors)
        markers = [e for e in events(self.traces[0]) if e[0] == USER_MARKER and e[1] == NO_ROUTE_MARKER]
        self.assertEqual([e[2] for e in markers], [UNKNOWN_NODE_HUB] * 2)

    def test_relay_traces_forwarding_both_ways(self):
        relay = events(self.traces[1])
        # Requests of either end pass with their first hop counted; their
        # answers come back through Relay as notifications with the second.
        for kind, task, hops in ((ROUTING, PRODUCER, 1), (ROUTING, CONSUMER, 1),
                                 (ROUTING_NOTIFICATION, PRODUCER, 2), (ROUTING_NOTIFICATION, CONSUMER, 2)):
            with self.subTest(kind=kind, task=hex(task)):
                forwarded = [e for e in relay if e[0] == kind and e[1] == task]
                self.assertTrue(forwarded)
                self.assertEqual({e[2] >> 16 for e in forwarded}, {hops}, forwarded[:5])

    def test_sequence_numbers_gain_one_hop_between_the_ends(self):
        sent = {e[2] for e in events(self.traces[0]) if e[0] == SENDING and e[1] == PRODUCER}
        routed = {e[2] for e in events(self.traces[1]) if e[0] == ROUTING and e[1] == PRODUCER}
        received = {e[2] for e in events(self.traces[2]) if e[0] == RECEIVING and e[1] == PRODUCER}
        self.assertTrue({s + HOP for s in sent} & routed)
        self.assertTrue(routed & received)
        self.assertEqual({e >> 16 for e in received}, {1})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
