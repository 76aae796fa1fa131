#!/usr/bin/env python3
"""Both nodes of the two-node example stream their traces
(FENNIC_TRACE_STREAM=1) to a listener on a free port. A node killed in the
middle of its loop leaves a file with its header and whole event lines up to
the cut, without closing lines; the nodes that run their loop to the dump get
complete files that hold far more than one ring of events. A node whose
stream finds no listener dumps its ring as a node that never streamed.

Usage: stream_cut_test.py STATION1 STATION2 ENTITIES_DIR
"""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ElementTree

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True

from fennic_nodes import Node, WorkDir, free_port, wait_until

STATION1, STATION2, ENTITIES_DIR = sys.argv[1:4]

EVENT_LINE = re.compile(r'^ {8}<event type="-?\d+" lowCounter="\d+" highCounter="\d+" '
                        r'param1="0x[0-9a-f]+" param2="0x[0-9a-f]+" />$')
TRACE_START = '    <trace lowCounterHz="0" highCounterHz="'
# Events the cut file must hold at least: streaming has begun.
EVENTS_BEFORE_CUT = 50
# The delivered ring holds 4095 events; a streamed file of a whole loop holds many more.
RING_EVENTS = 4095
# The type of the entry that counts what a streaming ring lost.
LOSS_TYPE = "7"


def read(path):
    with open(path, "rb") as f:
        return f.read().decode()


class StreamCut(unittest.TestCase):
    def setUp(self):
        os.environ["FENNIC_TRACE_STREAM"] = "1"
        os.environ["FENNIC_TRACE_STREAM_SERVER"] = "127.0.0.1:%d" % free_port()
        self.workdir = WorkDir(ENTITIES_DIR)
        port = free_port()
        self.station1 = Node([STATION1], self.workdir, port, "Station1")
        self.station2 = Node([STATION2], self.workdir, port, "Station2")

    def tearDown(self):
        self.station1.close()
        self.station2.close()
        self.workdir.remove()
        del os.environ["FENNIC_TRACE_STREAM"]
        del os.environ["FENNIC_TRACE_STREAM_SERVER"]

    def events_in(self, name):
        path = self.workdir.file(name)
        return read(path).count("<event ") if os.path.exists(path) else 0

    def test_killed_node_leaves_header_and_whole_lines(self):
        self.assertTrue(wait_until(lambda: self.events_in("Fennic_Node0.trace") >= EVENTS_BEFORE_CUT),
                        self.station2.describe())
        self.station1.kill()
        self.assertNotIn("Acquired Data, writing out tracebuffer on Station1", self.station2.console(),
                         "Station1's loop had ended before the kill")
        self.assertTrue(wait_until(lambda: "the stream of node 0 ended without its close"
                                   in self.station2.console()), self.station2.describe())

        text = read(self.workdir.file("Fennic_Node0.trace"))
        self.assertTrue(text.startswith('<?xml version="1.0" encoding="utf-8" ?>\n'))
        self.assertIn('<node id="0" name="Station1">', text)
        self.assertTrue(text.endswith("/>\n"), text[-200:])
        self.assertNotIn("</trace>", text)
        lines = text.split("\n")[:-1]
        start = next(i for i, line in enumerate(lines) if line.startswith(TRACE_START))
        events = lines[start + 1:]
        self.assertGreaterEqual(len(events), EVENTS_BEFORE_CUT)
        for line in events:
            self.assertRegex(line, EVENT_LINE)
        # With its closing lines added the cut file is a whole trace file.
        ElementTree.fromstring(text.split("\n", 1)[1] + "    </trace>\n</node>\n")

    def test_streamed_loop_gives_complete_files_beyond_the_ring(self):
        def complete(name):
            path = self.workdir.file(name)
            return os.path.exists(path) and read(path).endswith("</node>\n")

        self.assertTrue(wait_until(lambda: complete("Fennic_Node1.trace")), self.station2.describe())
        root = ElementTree.fromstring(read(self.workdir.file("Fennic_Node1.trace")).split("\n", 1)[1])
        self.assertGreater(len(root.find("trace").findall("event")), RING_EVENTS)


class StreamNeverOpens(unittest.TestCase):
    """Station1 streams towards a port nobody listens on; Station2, the host
    server's node, does not stream and so opens no listener."""

    def setUp(self):
        self.workdir = WorkDir(ENTITIES_DIR)
        port = free_port()
        self.station2 = Node([STATION2], self.workdir, port, "Station2")
        # Station2's loop ends reading its console, which holds its host
        # server until then: answer it, so that Station1's dump is served.
        self.station2.process.stdin.write(b"\n")
        self.station2.process.stdin.flush()
        os.environ["FENNIC_TRACE_STREAM"] = "1"
        os.environ["FENNIC_TRACE_STREAM_SERVER"] = "127.0.0.1:%d" % free_port()
        try:
            self.station1 = Node([STATION1], self.workdir, port, "Station1")
        finally:
            del os.environ["FENNIC_TRACE_STREAM"]
            del os.environ["FENNIC_TRACE_STREAM_SERVER"]

    def tearDown(self):
        self.station1.close()
        self.station2.close()
        self.workdir.remove()

    def test_dump_falls_back_to_the_whole_ring(self):
        self.assertTrue(wait_until(lambda: "Done on Station1" in self.station2.console()),
                        self.station2.describe() + self.station1.describe())
        root = ElementTree.fromstring(read(self.workdir.file("Fennic_Node0.trace")).split("\n", 1)[1])
        types = [event.get("type") for event in root.find("trace").findall("event")]
        self.assertEqual(len(types), RING_EVENTS, "the loop fills the ring; the dump sends all of it")
        self.assertNotIn(LOSS_TYPE, types, "a ring that never streamed reports no loss")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
