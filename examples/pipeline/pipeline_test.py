#!/usr/bin/env python3
"""Runs the pipeline (Producer, Relay1 to Relay3, Consumer: nodes 0 to 4),
each link moved with --link to a loopback address of its own (127.0.0.2 to
127.0.0.5, standing in for different hosts) and a free port. Each relay
forwards Producer's requests on their way out and Consumer's answers on
their way back, counting every hop in the upper half of the sequence number.

Usage: pipeline_test.py SYSTEM_DIR   (the directory fennic_add_system made)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "systems"))
from system_run import (HOP, RECEIVING, ROUTING, ROUTING_NOTIFICATION, SENDING, SystemRun, SystemTest,  # noqa: E402
                        free_port)

SYSTEM_DIR = sys.argv[1]
NODES = ("Producer", "Relay1", "Relay2", "Relay3", "Consumer")
RELAYS = NODES[1:4]
# Source on Producer: after the kernel, idle and link driver tasks.
SOURCE = 0x003


class Pipeline(SystemTest):
    @classmethod
    def start_system(cls):
        # Link k joins NODES[k] and NODES[k + 1] on address 127.0.0.(k + 2).
        ends = []
        for k in range(len(NODES) - 1):
            address = "127.0.0.%d" % (k + 2)
            ends.append("%s:%d" % (address, free_port(address)))
        nodes = []
        for k, name in enumerate(NODES):
            arguments = []
            if k > 0:
                arguments += ["--link", "%s=%s" % (NODES[k - 1], ends[k - 1])]
            if k < len(NODES) - 1:
                arguments += ["--link", "%s=%s" % (NODES[k + 1], ends[k])]
            nodes.append((name, arguments, None))
        return SystemRun(SYSTEM_DIR, nodes, host="Consumer", last_line=b"Relay: trace written", times=len(RELAYS))

    def test_both_ends_complete_and_no_node_ends(self):
        self.assertAllNodesRan([b"Producer: all answers came back", b"Consumer: all requests served"])

    def test_each_relay_counts_its_hop_both_ways(self):
        # Out: relay k makes hop k. Back: the answer leaves Consumer with the
        # three hops of the way out, and relay k makes hop 3 + (4 - k).
        for k, relay in enumerate(RELAYS, start=1):
            events = self.system.events[k]
            for kind, hop in ((ROUTING, k), (ROUTING_NOTIFICATION, 2 * len(RELAYS) + 1 - k)):
                with self.subTest(relay=relay, kind=kind):
                    hops = {e[2] >> 16 for e in events if e[0] == kind and e[1] == SOURCE}
                    self.assertEqual(hops, {hop})

    def test_a_request_keeps_its_number_along_the_way(self):
        sent = {e[2] for e in self.system.events[0] if e[0] == SENDING and e[1] == SOURCE}
        received = {e[2] for e in self.system.events[4] if e[0] == RECEIVING and e[1] == SOURCE}
        self.assertTrue({s + len(RELAYS) * HOP for s in sent} & received)
        self.assertEqual({e >> 16 for e in received}, {len(RELAYS)})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
