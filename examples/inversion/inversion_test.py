#!/usr/bin/env python3
"""Runs the inversion example (Waiter: node 0, Holder: node 1) on a free
port and reads from both traces that Holder's Low, holding Waiter's Shared
resource, was raised to High's priority over the link while High waited:
Low overtook the more urgent Medium, released Shared before Medium finished
its work, and ran at its own priority again afterwards.

Usage: inversion_test.py SYSTEM_DIR   (the directory fennic_add_system made)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "systems"))
from system_run import RECEIVING, SENDING, USER_MARKER, SystemRun, SystemTest, free_port  # noqa: E402

SYSTEM_DIR = sys.argv[1]
WAITER, HOLDER = 0, 1
SERVICE_REQUEST, SERVICE_COMPLETED, SERVICING_REQUEST = 1, -1, 2
LOCK, UNLOCK, SIGNAL, CHANGE_PRIORITY = 0x0409, 0x0408, 0x0208, 0x000B
# Identifiers: tasks after the kernel, idle and link driver tasks; hubs in
# the description's order.
KERNEL_ON_WAITER, HIGH_TASK, LOW_TASK = 0x000, 0x003, 0x103
LOW_INDEX, MEDIUM_INDEX = 3, 4
SHARED, SERVED = 0x000, 0x102
# Priorities from the description; Shared's ceiling (10) does not limit the raise.
HIGH_PRIORITY, LOW_PRIORITY = 20, 200
# The tasks' markers and Medium's bound on its work (inversion_tasks.cpp).
PRIORITY_MARKER, WORK_STARTED_MARKER, WORK_DONE_MARKER = 1, 2, 3
MAX_SLICES = 5000


def marker(task_index, marker_id):
    return task_index << 16 | marker_id


def first(events, kind, param1, param2=None):
    """Position of the first event of the kind with these parameters."""
    for position, event in enumerate(events):
        if event[0] == kind and event[1] == param1 and (param2 is None or event[2] == param2):
            return position
    raise AssertionError("no event %d (%#x, %s)" % (kind, param1, param2))


class Inversion(SystemTest):
    @classmethod
    def start_system(cls):
        link = "127.0.0.1:%d" % free_port("127.0.0.1")
        return SystemRun(SYSTEM_DIR, [("Waiter", ["--link", "Holder=" + link], None),
                                      ("Holder", ["--link", "Waiter=" + link], None)],
                         host="Waiter", last_line=b"Holder: trace written")

    def test_both_nodes_ran_and_high_got_the_resource_while_medium_worked(self):
        self.assertAllNodesRan([b"Waiter: High got Shared", b"Holder: Medium stopped, High was served"])

    def test_low_runs_at_highs_priority_while_high_waits_and_at_its_own_after(self):
        # After its lock, once raised (after waking Medium), after its unlock.
        holder = self.system.events[HOLDER]
        priorities = [e[2] for e in holder if e[0] == USER_MARKER and e[1] == marker(LOW_INDEX, PRIORITY_MARKER)]
        self.assertEqual(priorities, [LOW_PRIORITY, HIGH_PRIORITY, LOW_PRIORITY])

    def test_waiter_sends_the_raise_that_holder_serves_for_low(self):
        waiter, holder = self.system.events[WAITER], self.system.events[HOLDER]
        high_locks = first(waiter, SERVICE_REQUEST, LOCK, SHARED)
        sent = [e[2] for e in waiter[high_locks:] if e[0] == SENDING and e[1] == KERNEL_ON_WAITER]
        self.assertTrue(sent, "Waiter's kernel sent no packet of its own after High's lock")
        # The change-priority packet names the resource as its requester.
        received = [e[2] for e in holder if e[0] == RECEIVING and e[1] == SHARED]
        self.assertEqual(received, sent[:1])
        first(holder, SERVICING_REQUEST, CHANGE_PRIORITY, LOW_TASK)

    def test_low_overtakes_medium_and_high_is_served_before_medium_ends(self):
        holder = self.system.events[HOLDER]
        steps = [
            ("Medium starts working", first(holder, USER_MARKER, marker(MEDIUM_INDEX, WORK_STARTED_MARKER))),
            ("the raise is served", first(holder, SERVICING_REQUEST, CHANGE_PRIORITY, LOW_TASK)),
            ("Low runs raised", first(holder, USER_MARKER, marker(LOW_INDEX, PRIORITY_MARKER), HIGH_PRIORITY)),
            ("Low unlocks", first(holder, SERVICE_REQUEST, UNLOCK, SHARED)),
            ("Medium stops", first(holder, USER_MARKER, marker(MEDIUM_INDEX, WORK_DONE_MARKER))),
        ]
        self.assertEqual(sorted(steps, key=lambda step: step[1]), steps)
        # Medium stopped because High told it it had Shared, not at its bound.
        done = holder[steps[-1][1]]
        self.assertLess(done[2], MAX_SLICES)
        waiter = self.system.events[WAITER]
        self.assertLess(first(waiter, SERVICE_COMPLETED, LOCK, SHARED), first(waiter, SERVICE_REQUEST, SIGNAL, SERVED))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
