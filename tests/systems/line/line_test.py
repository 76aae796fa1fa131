#!/usr/bin/env python3
"""Runs the line system (Alpha - Relay - Omega, node numbers 0 to 2) with its
links on two loopback addresses, 127.0.0.2 and 127.0.0.3, standing in for
different hosts, on free ports given with --link and FENNIC_LINKS, in a
temporary directory. Alpha's requests to Omega and Omega's answers cross
Relay, which forwards them with the hop counted in the upper half of the
sequence number and traces each forwarding. Also checks the link overrides
of the command line and the environment.

Usage: line_test.py SYSTEM_DIR   (the directory fennic_add_system made)
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from system_run import (HOP, RECEIVING, ROUTING, ROUTING_NOTIFICATION, SENDING, USER_MARKER,  # noqa: E402
                        SystemRun, SystemTest, environment, free_port)

SYSTEM_DIR = sys.argv[1]
ADDRESSES = ("127.0.0.2", "127.0.0.3")
# A node that started would wait for its peers for ever; help and refusals
# come at once.
ANSWER_LIMIT_S = 30
# Application tasks: after the kernel, idle and link driver tasks.
PRODUCER, CONSUMER = 0x003, 0x203
# The kernel's marker for a packet without a route, set by the kernel task
# (index 0), and the hub Alpha addresses on a node the system does not have.
NO_ROUTE_MARKER, UNKNOWN_NODE_HUB = 0xFFFF, 0x700


def program(name):
    return os.path.join(SYSTEM_DIR, name)


class LineSystem(SystemTest):
    @classmethod
    def start_system(cls):
        near = "%s:%d" % (ADDRESSES[0], free_port(ADDRESSES[0]))
        far = "%s:%d" % (ADDRESSES[1], free_port(ADDRESSES[1]))
        # Both ways of moving a link: options and FENNIC_LINKS.
        return SystemRun(SYSTEM_DIR, [("Alpha", ["--link", "Relay=" + near], None),
                                      ("Relay", ["--link", "Alpha=" + near, "--link", "Omega=" + far], None),
                                      ("Omega", [], "Relay=" + far)],
                         host="Omega", last_line=b"Relay: trace written")

    def test_every_node_ran_to_its_end_and_its_console_reached_the_host(self):
        self.assertAllNodesRan([b"Alpha: all answers came back", b"Omega: all requests served",
                                b"Relay: trace written"])

    def test_packets_for_an_unknown_node_are_refused_traced_and_reported_once(self):
        self.assertTrue(self.system.said(b"Alpha: requests to node 7 refused"))
        errors = self.system.errors_of("Alpha")
        self.assertEqual(errors.count("no route to node 7: packets for it are dropped\n"), 1, errors)
        markers = [e for e in self.system.events[0] if e[0] == USER_MARKER and e[1] == NO_ROUTE_MARKER]
        self.assertEqual([e[2] for e in markers], [UNKNOWN_NODE_HUB] * 2)

    def test_relay_traces_forwarding_both_ways(self):
        relay = self.system.events[1]
        # Requests of either end pass with their first hop counted; their
        # answers come back through Relay as notifications with the second.
        for kind, task, hops in ((ROUTING, PRODUCER, 1), (ROUTING, CONSUMER, 1),
                                 (ROUTING_NOTIFICATION, PRODUCER, 2), (ROUTING_NOTIFICATION, CONSUMER, 2)):
            with self.subTest(kind=kind, task=hex(task)):
                forwarded = [e for e in relay if e[0] == kind and e[1] == task]
                self.assertTrue(forwarded)
                self.assertEqual({e[2] >> 16 for e in forwarded}, {hops}, forwarded[:5])

    def test_sequence_numbers_gain_one_hop_between_the_ends(self):
        sent = {e[2] for e in self.system.events[0] if e[0] == SENDING and e[1] == PRODUCER}
        routed = {e[2] for e in self.system.events[1] if e[0] == ROUTING and e[1] == PRODUCER}
        received = {e[2] for e in self.system.events[2] if e[0] == RECEIVING and e[1] == PRODUCER}
        self.assertTrue({s + HOP for s in sent} & routed)
        self.assertTrue(routed & received)
        self.assertEqual({e >> 16 for e in received}, {1})


class LinkOverrides(unittest.TestCase):
    """--link NAME=HOST:PORT and FENNIC_LINKS, seen through --help and the
    refusals; Relay has a link to each side."""

    def run_relay(self, arguments, links=None):
        with tempfile.TemporaryDirectory() as workdir:
            return subprocess.run([program("Relay")] + arguments, cwd=workdir, env=environment(links),
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=ANSWER_LIMIT_S)

    def test_help_shows_the_links_as_moved(self):
        # (arguments, FENNIC_LINKS, lines the help shows)
        cases = [([], None, ["  to Alpha (node 0): connects to 127.0.0.2, port 3100",
                             "  to Omega (node 2): listens on 127.0.0.3, port 3100"]),
                 (["--link", "Omega=10.1.2.3:4444"], None, ["  to Alpha (node 0): connects to 127.0.0.2, port 3100",
                                                            "  to Omega (node 2): listens on 10.1.2.3, port 4444"]),
                 (["--link", "Omega=h3:3"], "Alpha=h1:1, Omega=h2:2", ["  to Alpha (node 0): connects to h1, port 1",
                                                                       "  to Omega (node 2): listens on h3, port 3"]),
                 (["--link", "Omega=%s:9" % ("h" * 253)], None,
                  ["  to Omega (node 2): listens on %s, port 9" % ("h" * 253)])]
        for arguments, links, lines in cases:
            with self.subTest(arguments=arguments, links=links):
                result = self.run_relay(arguments + ["--help"], links)
                self.assertEqual(result.returncode, 0, result.stderr)
                text = result.stdout.decode()
                self.assertTrue(text.startswith("Usage: Relay\n"), text)
                for line in lines:
                    self.assertIn(line + "\n", text)
                self.assertIn("FENNIC_LINKS", text)
                # Link lines show the hosts as given; the rest fits 80 columns.
                prose = [line for line in text.splitlines() if not line.startswith("  to ")]
                self.assertLessEqual(max(len(line) for line in prose), 80, text)

    def test_bad_overrides_are_refused_before_the_node_starts(self):
        port_range = "the port is not a number from 1 to 65535"
        # (arguments, FENNIC_LINKS, the message after "Relay: ")
        cases = [(["--link"], None, "--link needs NAME=HOST:PORT"),
                 (["--link", "Nowhere=h:1"], None, "--link Nowhere=h:1: no link to a node of that name"),
                 (["--link", "Omega"], None, "--link Omega: expected NAME=HOST:PORT"),
                 (["--link", "Omega=h"], None, "--link Omega=h: expected HOST:PORT after the node's name"),
                 (["--link", "Omega=:80"], None, "--link Omega=:80: expected HOST:PORT after the node's name"),
                 (["--link", "Omega=h:0"], None, "--link Omega=h:0: " + port_range),
                 (["--link", "Omega=h:65536"], None, "--link Omega=h:65536: " + port_range),
                 (["--link", "Omega=h:"], None, "--link Omega=h:: " + port_range),
                 (["--link", "Omega=%s:1" % ("h" * 254)], None,
                  "--link Omega=%s:1: the host name is longer than 253 characters" % ("h" * 254)),
                 ([], "Alpha=h:1,Omega=h:x", "FENNIC_LINKS: Omega=h:x: " + port_range),
                 (["--port", "1"], None, "unknown argument '--port'\nTry 'Relay --help' for more information.")]
        for arguments, links, message in cases:
            with self.subTest(arguments=arguments, links=links):
                result = self.run_relay(arguments, links)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), "Relay: " + message + "\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
