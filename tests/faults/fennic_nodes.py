"""Running node programs for the fault tests: each in a temporary working
directory holding both nodes' entities files, on a free link port, with its
console and standard error captured in files (pipes could fill up and stop a
node that the test is not reading at that moment)."""
import os
import shutil
import socket
import subprocess
import tempfile
import time

# Generous: the nodes start in well under a second on an idle machine, but
# CI machines run other tests beside these.
START_LIMIT_S = 30
# Interval of the polling loops below; short against START_LIMIT_S.
POLL_S = 0.01


def free_port():
    """A TCP port nobody listens on right now, on the loopback interface."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    """Processor time (user and system) the process has used so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, counted from 1.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, interval_s):
    """The share of one processor the process used over the next interval_s
    seconds of wall time (0.0 to 1.0 per busy thread). A node that waits
    uses next to nothing; one thread polling or spinning shows as a large
    share whatever the speed of the machine."""
    start = cpu_seconds(pid)
    time.sleep(interval_s)
    return (cpu_seconds(pid) - start) / interval_s


def wait_until(condition, limit_s=START_LIMIT_S):
    """True once condition() holds, False when limit_s passed first."""
    deadline = time.monotonic() + limit_s
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(POLL_S)
    return True


class WorkDir:
    """A temporary working directory with the entities files of both nodes."""

    def __init__(self, entities_dir):
        self.path = tempfile.mkdtemp(prefix="fennic-faults-")
        for name in ("Fennic_Node0.entities", "Fennic_Node1.entities"):
            shutil.copy(os.path.join(entities_dir, name), self.path)

    def file(self, name):
        return os.path.join(self.path, name)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Node:
    """One node program started in a working directory on a given link port.
    Its standard input is a pipe that stays open and silent until written to,
    so a node that reads its console waits there."""

    def __init__(self, command, workdir, port, name):
        self.name = name
        self.workdir = workdir
        self._out = open(workdir.file(name + ".out"), "wb")
        self._err = open(workdir.file(name + ".err"), "wb")
        env = dict(os.environ, FENNIC_LINK_PORT=str(port))
        self.process = subprocess.Popen(command, cwd=workdir.path, env=env, stdin=subprocess.PIPE,
                                        stdout=self._out, stderr=self._err)

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def console(self):
        return self._read(".out")

    def errors(self):
        return self._read(".err")

    def _read(self, suffix):
        with open(self.workdir.file(self.name + suffix), "rb") as f:
            return f.read().decode(errors="replace")

    def kill(self):
        if self.alive():
            self.process.kill()
        self.process.wait()

    def close(self):
        self.kill()
        if self.process.stdin:
            self.process.stdin.close()
        self._out.close()
        self._err.close()

    def describe(self):
        return "%s console:\n%s\n%s standard error:\n%s" % (self.name, self.console(), self.name, self.errors())
