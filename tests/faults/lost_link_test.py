#!/usr/bin/env python3
"""One node of the two-node example is killed in the middle of the loop: the
survivor reports the lost link once on standard error, stays alive and does
not spin (its processor time stays near zero while it waits).

Usage: lost_link_test.py STATION1 STATION2 ENTITIES_DIR
"""
import sys
import time
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True

from fennic_nodes import Node, WorkDir, cpu_seconds, free_port, wait_until

STATION1, STATION2, ENTITIES_DIR = sys.argv[1:4]

# Time the survivor is watched after the loss, and the processor time it may
# use meanwhile: a spinning thread would use nearly all of it, a waiting node
# (timer ticks only) a few milliseconds. A spin detector, not a speed test.
WATCH_S = 3.0
CPU_BOUND_S = 0.3
# Time given to a second, late report of the same loss to show up.
LATE_REPORT_S = 0.5


class LostLink(unittest.TestCase):
    # (node killed, survivor, what the survivor reports)
    CASES = [
        ("Station1", "Station2", "link to node 0 lost"),
        ("Station2", "Station1", "link to node 1 lost"),
    ]

    def test_survivor_reports_once_and_waits_quietly(self):
        for killed, survivor, report in self.CASES:
            with self.subTest(killed=killed):
                self.run_case(killed, survivor, report)

    def run_case(self, killed_name, survivor_name, report):
        workdir = WorkDir(ENTITIES_DIR)
        port = free_port()
        nodes = {"Station1": Node([STATION1], workdir, port, "Station1")}
        nodes["Station2"] = Node([STATION2], workdir, port, "Station2")
        killed, survivor = nodes[killed_name], nodes[survivor_name]
        station2 = nodes["Station2"]
        try:
            # Both example tasks announce their loop on Station2's console;
            # the loop has begun once both lines are there.
            self.assertTrue(wait_until(lambda: "Starting Loop on Station1" in station2.console()
                                       and "Starting Loop on Station2" in station2.console()),
                            station2.describe())
            killed.kill()
            self.assertNotIn("Acquired Data", station2.console(), "the loop had ended before the kill")

            self.assertTrue(wait_until(lambda: report in survivor.errors()), survivor.describe())
            start = cpu_seconds(survivor.pid)
            time.sleep(WATCH_S)
            used = cpu_seconds(survivor.pid) - start
            time.sleep(LATE_REPORT_S)

            self.assertTrue(survivor.alive(), survivor.describe())
            self.assertLess(used, CPU_BOUND_S, "%s used %.2f s of processor time in %.1f s after the loss"
                            % (survivor_name, used, WATCH_S))
            self.assertEqual(survivor.errors().count(report), 1, survivor.describe())
            self.assertNotIn("lost", survivor.errors().replace(report, ""), survivor.describe())
        finally:
            for node in nodes.values():
                node.close()
            workdir.remove()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
