#!/usr/bin/env python3
"""Runs the pipeline (Producer, Relay1 to Relay3, Consumer: nodes 0 to 4),
each link moved with --link to a loopback address of its own (127.0.0.2 to
127.0.0.5, standing in for different hosts) and a free port. Each relay
forwards Producer's requests on their way out and Consumer's answers on
their way back, counting every hop in the upper half of the sequence number.
Given Tessary, also checks the hop arrows it draws, as the flows of its
Trace Event export, and saves its picture of the five traces.

Usage: pipeline_test.py SYSTEM_DIR [--tessary PROGRAM --picture PNG]
  SYSTEM_DIR  the directory fennic_add_system made
  PROGRAM     Tessary; without it the viewer's checks are skipped
  PNG         where the picture is copied for a human to look at
"""
import argparse
import json
import os
import shutil
import struct
import sys
import unittest
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "systems"))
from system_run import (HOP, RECEIVING, ROUTING, ROUTING_NOTIFICATION, SENDING, SystemRun, SystemTest,  # noqa: E402
                        free_port)

PARSER = argparse.ArgumentParser()
PARSER.add_argument("system_dir")
PARSER.add_argument("--tessary")
PARSER.add_argument("--picture")
ARGUMENTS = PARSER.parse_args()
SYSTEM_DIR = ARGUMENTS.system_dir
NODES = ("Producer", "Relay1", "Relay2", "Relay3", "Consumer")
RELAYS = NODES[1:4]
# Source on Producer: after the kernel, idle and link driver tasks.
SOURCE = 0x003
# How Tessary's export names Source as a packet's requester.
SOURCE_REQUESTER = "task 3 of node 0"
# The picture: large enough to tell the five nodes' rows apart.
PICTURE_SIZE = (1600, 1000)
VIEWER_MISSING = "the viewer is not built"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def packet_chains(trace_events):
    """The flows of each packet of a Trace Event export, by (flow name,
    requester, sequence number): (hop, node left, node arrived) for every
    flow, in hop order."""
    ends = {e["id"]: e for e in trace_events if e.get("ph") == "f"}
    chains = defaultdict(list)
    for start in (e for e in trace_events if e.get("ph") == "s"):
        end = ends[start["id"]]
        key = (start["name"], start["args"]["requester"], start["args"]["sequence"])
        chains[key].append((start["args"]["hop"], start["pid"], end["pid"]))
    return {key: sorted(flows) for key, flows in chains.items()}


def nodes_visited(chain):
    """The nodes a chain of flows passes, from its first start to its last end."""
    return [chain[0][1]] + [flow[2] for flow in chain]


def png_size(path):
    """(width, height) of a PNG file, None if it is none."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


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

    # What Tessary makes of the run's five traces.

    def export(self):
        exported = self.system.tessary(ARGUMENTS.tessary, ["--export-trace-event", "-"] + self.system.traces())
        self.assertEqual(exported.returncode, 0, exported.stderr.decode(errors="replace"))
        return json.loads(exported.stdout)["traceEvents"]

    @unittest.skipUnless(ARGUMENTS.tessary, VIEWER_MISSING)
    def test_hop_arrows_of_a_routed_packet_visit_every_relay_in_order(self):
        chains = packet_chains(self.export())
        out = list(range(len(NODES)))
        for name, path in (("request packet", out), ("answer packet", out[::-1])):
            with self.subTest(name=name):
                ours = [chain for key, chain in chains.items() if key[:2] == (name, SOURCE_REQUESTER)]
                self.assertTrue([chain for chain in ours if nodes_visited(chain) == path], sorted(ours)[:5])
                # The relays' rings hold only the run's end, so earlier
                # packets have only part of their way in the traces; every
                # arrow they have still joins two neighbours, in hop order.
                for chain in ours:
                    steps = [path.index(left) for _, left, _ in chain]
                    self.assertEqual(steps, sorted(set(steps)), chain)
                    self.assertEqual([arrived for _, _, arrived in chain], [path[k + 1] for k in steps], chain)

    @unittest.skipUnless(ARGUMENTS.tessary, VIEWER_MISSING)
    def test_picture_of_the_five_traces(self):
        picture = os.path.join(self.system.dir, "pipeline.png")
        size = "%dx%d" % PICTURE_SIZE
        drawn = self.system.tessary(ARGUMENTS.tessary, ["--snapshot", picture, "--size", size] + self.system.traces())
        self.assertEqual(drawn.returncode, 0, drawn.stderr.decode(errors="replace"))
        self.assertEqual(png_size(picture), PICTURE_SIZE)
        if ARGUMENTS.picture:
            shutil.copyfile(picture, ARGUMENTS.picture)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
