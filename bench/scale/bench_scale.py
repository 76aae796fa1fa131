#!/usr/bin/env python3
"""The scale benchmark: runs the 64-node ring, the 8-node ring and, as their
floor, the same application on two nodes, in turn, several rounds, and
prints the medians of start-up time, time per hop, processor time per hop
(user and system), host thread switches per hop, threads and peak memory
per node.

    bench_scale.py SCALE_DIR [RUNS] [--spread] [--runner FENNIC_RUN]

SCALE_DIR is <build>/bench/scale, where the target fennic_bench_scale put
the systems' programs (ring64/, ring8/ and loop2/); RUNS, default 3, is the
number of rounds. A node pins itself to the first CPU it may use, so all
nodes share one CPU; with --spread node n may use only the n-th CPU of this
process's set (counting round), so that the nodes take turns over them.
With --runner, every round also starts ring64 with fennic-run and times it
until READY. Every run starts all nodes of a
system in a temporary directory with free loopback ports and stops them at
the end; nothing outside that directory is touched."""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import make_descriptions as systems

sys.path.insert(0, os.path.join(systems.HERE, os.pardir, os.pardir, "tests", "systems"))
from system_run import environment, free_port  # noqa: E402 (found through the path above)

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
LOOPBACK = "127.0.0.1"


def link_overrides(system):
    """FENNIC_LINKS of every node: each link moved to a free port."""
    overrides = [[] for _ in range(system.count)]
    for a, b, _ in systems.links(system):
        port = free_port(LOOPBACK)
        overrides[a].append("%s=%s:%d" % (systems.name(b), LOOPBACK, port))
        overrides[b].append("%s=%s:%d" % (systems.name(a), LOOPBACK, port))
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


def status(pid, key):
    """The first number of a line of /proc/PID/status."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise KeyError(key)


def wait_for_line(path, word, deadline, ended):
    """The text of the file at path once it holds a whole line with word;
    ended() names what ended early, if anything."""
    while True:
        with open(path, "rb") as f:
            text = f.read()
        if re.search(word + rb"[^\n]*\n", text):
            return text
        if ended() or time.monotonic() > deadline:
            raise RuntimeError("no %s line in %s (ended early: %s)" % (word.decode(), path, ended() or "nothing"))
        time.sleep(POLL_S)


def runner_start_up(runner, system_dir):
    """Seconds from starting fennic-run on the system until its output shows
    the host's READY; the run is then stopped as by Ctrl+C."""
    with tempfile.TemporaryDirectory(prefix="fennic-scale-") as work:
        output_path = os.path.join(work, "output")
        with open(output_path, "wb") as output:
            started = time.monotonic()
            process = subprocess.Popen([runner, system_dir, "--out", os.path.join(work, "run"), "--headless"],
                                       stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
            try:
                wait_for_line(output_path, b"READY", started + START_LIMIT_S,
                              lambda: "fennic-run" if process.poll() is not None else "")
                return time.monotonic() - started
            finally:
                process.send_signal(signal.SIGINT)
                process.wait()


class Run:
    """One run of a system: its nodes started in node order, timed until
    the host's console says DONE, then stopped."""

    def __init__(self, program_dir, system, cpus):
        self.dir = tempfile.mkdtemp(prefix="fennic-scale-")
        self.system = system
        self.processes = []
        try:
            self.measure(program_dir, cpus)
        finally:
            self.stop()

    def measure(self, program_dir, cpus):
        """cpus: the CPU set of each node in turn; empty: the launcher's own."""
        overrides = link_overrides(self.system)
        launched = time.monotonic()
        for node in range(self.system.count):
            name = systems.name(node)
            # Only for --spread: a function to run before the program stops Python from
            # starting it the fast way (vfork), which takes seconds for 64 nodes.
            cpu_set = cpus[node % len(cpus)] if cpus else None
            with open(os.path.join(self.dir, name + ".out"), "wb") as out, \
                    open(os.path.join(self.dir, name + ".err"), "wb") as err:
                self.processes.append(subprocess.Popen(
                    [os.path.join(program_dir, name)], cwd=self.dir, env=environment(overrides[node]),
                    stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                    preexec_fn=(lambda: os.sched_setaffinity(0, cpu_set)) if cpu_set else None))
        self.launch_s = time.monotonic() - launched
        self.wait_for(b"READY", launched + START_LIMIT_S)
        self.start_up_s = time.monotonic() - launched
        # Every task is still there; at the end the clients' and servers' threads have ended.
        self.threads = [status(p.pid, "Threads") for p in self.processes]
        before = self.readings()
        done = self.wait_for(b"DONE", launched + RUN_LIMIT_S)
        after = self.readings()
        self.peak_rss_kib = [status(p.pid, "VmHWM") for p in self.processes]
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
        return wait_for_line(os.path.join(self.dir, systems.name(0) + ".out"), word, deadline, self.ended)

    def ended(self):
        return ", ".join(systems.name(n) for n, p in enumerate(self.processes) if p.poll() is not None)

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
    """A table of every figure's median per system and the median of its
    ratios to the floor's (the first system's) in the same round, then
    start-up, threads and memory."""
    names = [os.path.splitext(s.file)[0] for s in results]
    all_runs = list(results.values())
    print("%-30s" % "" + "".join("%10s" % name for name in names) + "  " +
          " ".join("%11s" % ("%s/%s" % (name, names[0])) for name in names[1:]))
    floor = all_runs[0]
    for label, figure in FIGURES:
        medians = [median(runs, figure) for runs in all_runs]
        # Each run against the floor of its own round, which saw the same load.
        ratios = [statistics.median(figure(run) / figure(base) for run, base in zip(runs, floor))
                  for runs in all_runs[1:]]
        print("%-30s" % label + "".join("%10.2f" % m for m in medians) + "  " +
              " ".join("%11.2f" % r for r in ratios))
    print("%-30s" % "all programs launched (s)" + "".join(
        "%10.3f" % median(runs, lambda r: r.launch_s) for runs in all_runs))
    print("%-30s" % "start-up: ready (s)" + "".join(
        "%10.3f" % median(runs, lambda r: r.start_up_s) for runs in all_runs))
    for name, runs in zip(names, all_runs):
        threads = [t for run in runs for t in run.threads]
        rss = [kib for run in runs for kib in run.peak_rss_kib]
        print("%s: threads per node %d to %d; peak RSS per node median %.1f MiB, max %.1f MiB" % (
            name, min(threads), max(threads), statistics.median(rss) / KIB, max(rss) / KIB))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scale_dir")
    parser.add_argument("runs", type=int, nargs="?", default=DEFAULT_RUNS)
    parser.add_argument("--spread", action="store_true")
    parser.add_argument("--runner", metavar="FENNIC_RUN")
    arguments = parser.parse_args()
    cpus = [{cpu} for cpu in sorted(os.sched_getaffinity(0))] if arguments.spread else []
    count = arguments.runs
    # The floor first, then the rings, in every round: all see about the same load.
    results = {system: [] for system in (systems.LOOP, systems.SMALL_RING, systems.RING)}
    runner_start_ups = []
    for round_number in range(count):
        for system, runs in results.items():
            run = Run(os.path.join(arguments.scale_dir, os.path.splitext(system.file)[0]), system, cpus)
            runs.append(run)
            print("round %d %-11s launched %6.3f s, ready %6.3f s  wall %7.2f us/hop  processor %7.2f us/hop "
                  "(user %6.2f)  %5.2f switches/hop" % (
                      round_number + 1, system.file, run.launch_s, run.start_up_s, run.wall_per_hop_us,
                      run.cpu_per_hop_us, run.user_per_hop_us, run.switches_per_hop), flush=True)
        if arguments.runner:
            runner_start_ups.append(runner_start_up(arguments.runner, os.path.join(arguments.scale_dir, "ring64")))
            print("round %d ring64 through fennic-run: ready %6.3f s" % (round_number + 1, runner_start_ups[-1]),
                  flush=True)
    print("\nmedians of %d rounds (ratios: median of the rounds' ratios)" % count)
    print_medians(results)
    if runner_start_ups:
        print("ring64 through fennic-run, start-up: ready (s) %.3f" % statistics.median(runner_start_ups))
    return 0


if __name__ == "__main__":
    sys.exit(main())
