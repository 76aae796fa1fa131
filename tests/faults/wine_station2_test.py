#!/usr/bin/env python3
"""The Windows build of Station2 (cross-compiled, run under wine) against the
Linux Station1 over loopback: both trace files are written by the Windows
host server and show the loop between the two nodes. Station2 starts first,
so its connect is refused a few times before Station1 listens.

Skips (exit code 77) with a message when wine or the Windows program is
missing: build it with scripts/cross-build-windows.sh.

Usage: wine_station2_test.py STATION1 STATION2_EXE ENTITIES_DIR
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True
import xml.etree.ElementTree as ET

from fennic_nodes import Node, WorkDir, free_port, wait_until

STATION1, STATION2_EXE, ENTITIES_DIR = sys.argv[1:4]
# ctest reads this exit code as "skipped" (SKIP_RETURN_CODE in CMakeLists.txt).
SKIP = 77

# Under wine every hand-over between threads goes through the wine server:
# the thousand rounds and the two dumps take minutes, not seconds.
COMPLETION_LIMIT_S = 300
# Time Station2 runs alone before Station1 listens: several connect retries.
CLIENT_HEAD_START_S = 2.0
# Events of the loop a 4096-element ring holds at the least (see e2e tests).
MANY = 30
SEMA_TEST, SEMA2, EXAMPLE0 = 0x209, 0x100, 0x003


def complete(path):
    try:
        with open(path, "rb") as f:
            return f.read().rstrip().endswith(b"</node>")
    except OSError:
        return False


def count_events(path, pattern):
    """Events of a trace file matching (type, param1, param2); None matches anything."""
    count = 0
    for e in ET.parse(path).getroot().iter("event"):
        event = (int(e.get("type")), int(e.get("param1"), 16), int(e.get("param2"), 16))
        count += all(want is None or want == got for want, got in zip(pattern, event))
    return count


class WindowsStation2(unittest.TestCase):
    def test_windows_station2_writes_both_trace_files(self):
        workdir = WorkDir(ENTITIES_DIR)
        prefix = tempfile.mkdtemp(prefix="fennic-wineprefix-")
        port = free_port()
        saved = {k: os.environ.get(k) for k in ("WINEPREFIX", "WINEDEBUG")}
        # A prefix of its own: the user's wine configuration stays untouched.
        os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all")
        station2 = Node([shutil.which("wine"), STATION2_EXE], workdir, port, "Station2")
        station1 = None
        try:
            time.sleep(CLIENT_HEAD_START_S)
            station1 = Node([STATION1], workdir, port, "Station1")
            trace0, trace1 = workdir.file("Fennic_Node0.trace"), workdir.file("Fennic_Node1.trace")
            pressed = []

            def finished():
                # Station1's dump waits while Station2 waits for its key.
                if not pressed and complete(trace1):
                    station2.process.stdin.write(b"\n")
                    station2.process.stdin.flush()
                    pressed.append(True)
                return complete(trace0) and complete(trace1)

            self.assertTrue(wait_until(finished, COMPLETION_LIMIT_S),
                            station2.describe() + "\n" + station1.describe())
            self.assertIn("win32SocketCom_initClient: TCP_NODELAY enabled", station2.errors())
            # Station2 prints its last line only after its trace file is
            # complete: give it the time to get there.
            wait_until(lambda: "Done, press enter to continue" in station2.console())
            for line in ("Starting Loop on Station2", "Starting Loop on Station1",
                         "Done, press enter to continue"):
                self.assertIn(line, station2.console())
            # Which stretch each ring holds depends on how the two dumps
            # interleave; either way node 0's ring shows its example task
            # testing Station2's Sema2 across the link, and Station2's shows
            # requests of that task arriving.
            self.assertGreater(count_events(trace0, (1, SEMA_TEST, SEMA2)), MANY)
            self.assertGreater(count_events(trace1, (6, EXAMPLE0, None)), MANY)
        finally:
            for node in (station1, station2):
                if node is not None:
                    node.close()
            for key, value in saved.items():
                if value is None:
                    os.environ.pop(key, None)
                else:
                    os.environ[key] = value
            workdir.remove()
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    if shutil.which("wine") is None:
        print("SKIPPED: wine is not installed (apt-get install wine wine64)")
        sys.exit(SKIP)
    if not os.path.isfile(STATION2_EXE):
        print("SKIPPED: %s is missing; build it with scripts/cross-build-windows.sh" % STATION2_EXE)
        sys.exit(SKIP)
    unittest.main(argv=sys.argv[:1], verbosity=2)
