"""Running all node programs of a system made by fennic_add_system, in a
temporary working directory, each with its own arguments and link overrides,
until every node's trace file is written whole and the host's console has
said a given line. Shared by the tests of systems and of the examples."""
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

# Trace event types as the trace file writes them.
SENDING, ROUTING, RECEIVING, USER_MARKER = 4, 5, 6, 16
ROUTING_NOTIFICATION = -5
# Sequence numbers count forwarding nodes in their upper half.
HOP = 0x10000
# Runs of a few hundred routed rounds end in seconds on an idle machine; CI
# machines run other tests beside these.
COMPLETION_LIMIT_S = 120
POLL_S = 0.1
# Tessary reads a few traces and writes its export or picture in well under
# a second; a loaded CI machine may take many times that.
TESSARY_LIMIT_S = 120


def free_port(address):
    with socket.socket() as s:
        s.bind((address, 0))
        return s.getsockname()[1]


def environment(links=None):
    """This environment without link settings of its own, with FENNIC_LINKS
    set to links when given."""
    env = {k: v for k, v in os.environ.items() if k not in ("FENNIC_LINK_PORT", "FENNIC_LINKS")}
    if links is not None:
        env["FENNIC_LINKS"] = links
    return env


def read_trace(path):
    """(type, param1, param2) of every event of a complete trace file, in
    file order; None while the file is missing or not written to its end."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    return [(int(e.get("type")), int(e.get("param1"), 16), int(e.get("param2"), 16))
            for e in root.iter("event")]


class SystemRun:
    """The nodes of one run. nodes: (name, arguments, FENNIC_LINKS or None)
    in node number order; host: the name of the node with the host server,
    whose console shows every node's lines; last_line: what the host's
    console says, `times` times, once the run is over."""

    def __init__(self, system_dir, nodes, host, last_line, times=1):
        self.dir = tempfile.mkdtemp(prefix="fennic-system-")
        self.names = [name for name, _, _ in nodes]
        self.host = host
        self.outputs = {name: open(os.path.join(self.dir, name + ".out"), "w+b") for name in self.names}
        self.errors = {name: open(os.path.join(self.dir, name + ".err"), "w+b") for name in self.names}
        # Started last to first, so connecting ends (by default the higher
        # numbers) mostly find their listeners; they retry anyway.
        self.processes = {name: subprocess.Popen([os.path.join(system_dir, name)] + arguments, cwd=self.dir,
                                                 env=environment(links), stdin=subprocess.DEVNULL,
                                                 stdout=self.outputs[name], stderr=self.errors[name])
                          for name, arguments, links in reversed(nodes)}
        traces = self.traces()
        deadline = time.monotonic() + COMPLETION_LIMIT_S
        self.events = [None] * len(nodes)
        while None in self.events or self.console().count(last_line) < times:
            self.events = [read_trace(t) for t in traces]
            if any(p.poll() is not None for p in self.processes.values()) or time.monotonic() > deadline:
                break
            time.sleep(POLL_S)
        self.finished = None not in self.events
        self.exit_codes = {name: p.poll() for name, p in self.processes.items()}
        for process in self.processes.values():
            process.kill()
            process.wait()

    def console(self):
        """What the host's console showed so far (bytes)."""
        output = self.outputs[self.host]
        output.seek(0)
        return output.read()

    def said(self, text):
        """Whether the host's console holds text (bytes)."""
        return text in self.console()

    def errors_of(self, name):
        self.errors[name].seek(0)
        return self.errors[name].read().decode(errors="replace")

    def traces(self):
        """The run's trace files, in node number order."""
        return [os.path.join(self.dir, "Fennic_Node%d.trace" % n) for n in range(len(self.names))]

    def tessary(self, program, arguments):
        """Runs Tessary's command line (program) on arguments in the run's
        directory, without a display and with its settings kept there."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_RUNTIME_DIR=self.dir)
        return subprocess.run([program] + arguments, cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TESSARY_LIMIT_S)

    def failure_report(self):
        return "trace files not complete\n" + "\n".join(
            "%s (exit %s) said:\n%s" % (name, self.exit_codes[name], self.errors_of(name)) for name in self.names)

    def remove(self):
        for f in list(self.outputs.values()) + list(self.errors.values()):
            f.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class SystemTest(unittest.TestCase):
    """Tests of one run of a system: start_system() (a class method of the
    subclass) starts it once for all its tests; a run that did not finish
    fails each of them with what the nodes said."""

    @classmethod
    def setUpClass(cls):
        cls.system = cls.start_system()

    @classmethod
    def tearDownClass(cls):
        cls.system.remove()

    def setUp(self):
        if not self.system.finished:
            self.fail(self.system.failure_report())

    def assertAllNodesRan(self, lines):
        """Every node still ran at the end, and the host's console showed the lines."""
        for line in lines:
            self.assertTrue(self.system.said(line), line)
        for name, code in self.system.exit_codes.items():
            self.assertIsNone(code, "%s ended early" % name)
