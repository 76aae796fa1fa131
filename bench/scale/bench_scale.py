#!/usr/bin/env python3
"""The scale benchmark: runs the 64-node ring, the 8-node ring and, as their
floor, the same application on two nodes, in turn, several rounds, and
prints the medians of start-up time, time per hop, processor time per hop
(user and system), host thread switches per hop, threads and memory per
node.

    bench_scale.py SCALE_DIR [runs, default 3]

SCALE_DIR is <build>/bench/scale, where the target fennic_bench_scale put
the systems' programs (ring64/, ring8/ and loop2/). Every run starts all nodes of a
system in a temporary directory with free loopback ports and stops them at
the end; nothing outside that directory is touched."""
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import make_descriptions as systems

# Trips of each request: the signal to the server's Request and its return,
# the signal back to the client's Answer and its return.
TRIPS_PER_REQUEST = 4
# Limits after which a run counts as failed.
START_LIMIT_S = 60
RUN_LIMIT_S = 900
POLL_S = 0.005
DEFAULT_RUNS = 3
CLOCK_TICKS_PER_S = os.sysconf("SC_CLK_TCK")
KIB = 1024


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def link_overrides(system):
    """FENNIC_LINKS of every node: each link moved to a free port."""
    overrides = [[] for _ in range(system.count)]
    for a, b, _ in systems.links(system):
        port = free_port()
        overrides[a].append("%s=127.0.0.1:%d" % (systems.name(b), port))
        overrides[b].append("%s=127.0.0.1:%d" % (systems.name(a), port))
    return [",".join(items) for items in overrides]


def processor_seconds(pid):
    """(user, system) seconds of all the process's threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 of stat(5), counted after the command's closing bracket.
    return int(fields[11]) / CLOCK_TICKS_PER_S, int(fields[12]) / CLOCK_TICKS_PER_S


def thread_switches(pid):
    """Host thread switches of all the process's threads so far."""
    total = 0
    task_dir = "/proc/%d/task" % pid
    for thread in os.listdir(task_dir):
        with open(os.path.join(task_dir, thread, "status")) as f:
            # voluntary_ctxt_switches and nonvoluntary_ctxt_switches
            total += sum(int(line.split()[1]) for line in f if "ctxt_switches:" in line)
    return total


def threads_and_rss(pid):
    """(threads, resident KiB) of the process."""
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.split()
    return int(values["Threads"][0]), int(values["VmRSS"][0])


class Run:
    """One run of a system: its nodes started in node order, timed until
    the host's console says DONE, then stopped."""

    def __init__(self, program_dir, system):
        self.dir = tempfile.mkdtemp(prefix="fennic-scale-")
        self.system = system
        self.processes = []
        try:
            self.measure(program_dir)
        finally:
            self.stop()

    def measure(self, program_dir):
        environment = {k: v for k, v in os.environ.items() if k not in ("FENNIC_LINK_PORT", "FENNIC_LINKS")}
        overrides = link_overrides(self.system)
        launched = time.monotonic()
        for node in range(self.system.count):
            name = systems.name(node)
            with open(os.path.join(self.dir, name + ".out"), "wb") as out, \
                    open(os.path.join(self.dir, name + ".err"), "wb") as err:
                self.processes.append(subprocess.Popen(
                    [os.path.join(program_dir, name)], cwd=self.dir, env=dict(environment, FENNIC_LINKS=overrides[node]),
                    stdin=subprocess.DEVNULL, stdout=out, stderr=err))
        self.wait_for(b"READY", launched + START_LIMIT_S)
        self.start_up_s = time.monotonic() - launched
        before = self.readings()
        done = self.wait_for(b"DONE", launched + RUN_LIMIT_S)
        after = self.readings()
        self.per_node = [threads_and_rss(p.pid) for p in self.processes]
        if b"FAILED" in self.console():
            raise RuntimeError("requests failed:\n" + self.console().decode(errors="replace"))
        requests, microseconds = map(int, re.search(rb"DONE requests (\d+) us (\d+)", done).groups())
        self.hops = requests * TRIPS_PER_REQUEST * self.system.hops
        self.wall_per_hop_us = microseconds / self.hops
        self.user_per_hop_us, self.system_per_hop_us, self.switches_per_hop = (
            (a - b) / self.hops for a, b in zip(after, before))
        self.cpu_per_hop_us = self.user_per_hop_us + self.system_per_hop_us

    def readings(self):
        """User and system microseconds and host thread switches of all nodes so far."""
        pids = [p.pid for p in self.processes]
        times = [processor_seconds(pid) for pid in pids]
        return (sum(user for user, _ in times) * 1e6, sum(system for _, system in times) * 1e6,
                sum(map(thread_switches, pids)))

    def console(self):
        with open(os.path.join(self.dir, systems.name(0) + ".out"), "rb") as f:
            return f.read()

    def wait_for(self, word, deadline):
        """The host's console once it holds a whole line with word."""
        while True:
            console = self.console()
            if re.search(word + rb"[^\n]*\n", console):
                return console
            ended = [systems.name(n) for n, p in enumerate(self.processes) if p.poll() is not None]
            if ended or time.monotonic() > deadline:
                raise RuntimeError("%s: no %s line (ended: %s) in %s" % (self.system.file, word.decode(),
                                                                        ", ".join(ended) or "none", self.dir))
            time.sleep(POLL_S)

    def stop(self):
        for process in self.processes:
            process.kill()
        for process in self.processes:
            process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


# Figures per hop: (label, figure of a run).
FIGURES = [
    ("time per hop, wall (us)", lambda r: r.wall_per_hop_us),
    ("time per hop, processor (us)", lambda r: r.cpu_per_hop_us),
    ("  of it user (us)", lambda r: r.user_per_hop_us),
    ("  of it system (us)", lambda r: r.system_per_hop_us),
    ("host thread switches per hop", lambda r: r.switches_per_hop),
]


def median(runs, figure):
    return statistics.median(figure(run) for run in runs)


def print_medians(results):
    """A table of every figure's median per system, with its ratios to the
    floor's (the first system's), then start-up, threads and memory."""
    names = [os.path.splitext(s.file)[0] for s in results]
    all_runs = list(results.values())
    print("%-30s" % "" + "".join("%10s" % name for name in names) + "  " +
          " ".join("%11s" % ("%s/%s" % (name, names[0])) for name in names[1:]))
    for label, figure in FIGURES:
        medians = [median(runs, figure) for runs in all_runs]
        print("%-30s" % label + "".join("%10.2f" % m for m in medians) + "  " +
              " ".join("%11.2f" % (m / medians[0]) for m in medians[1:]))
    print("%-30s" % "start-up (s)" + "".join("%10.3f" % median(runs, lambda r: r.start_up_s) for runs in all_runs))
    for name, runs in zip(names, all_runs):
        threads = [t for run in runs for t, _ in run.per_node]
        rss = [kib for run in runs for _, kib in run.per_node]
        print("%s: threads per node %d to %d; RSS per node median %.1f MiB, max %.1f MiB" % (
            name, min(threads), max(threads), statistics.median(rss) / KIB, max(rss) / KIB))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    scale_dir = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else DEFAULT_RUNS
    # The floor first, then the rings, in every round: all see about the same load.
    results = {system: [] for system in (systems.LOOP, systems.SMALL_RING, systems.RING)}
    for round_number in range(count):
        for system, runs in results.items():
            run = Run(os.path.join(scale_dir, os.path.splitext(system.file)[0]), system)
            runs.append(run)
            print("round %d %-11s start-up %6.3f s  wall %7.2f us/hop  processor %7.2f us/hop "
                  "(user %6.2f)  %5.2f switches/hop" % (
                      round_number + 1, system.file, run.start_up_s, run.wall_per_hop_us, run.cpu_per_hop_us,
                      run.user_per_hop_us, run.switches_per_hop), flush=True)
    print("\nmedians of %d rounds" % count)
    print_medians(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
