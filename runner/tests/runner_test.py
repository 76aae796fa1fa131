#!/usr/bin/env python3
"""fennic-run end to end: a whole run of the pipeline example, runs of the
standstill system stopped in each way a run can be stopped, two runs at
once, how the solo system's trace is shown after its run, and SYSTEM
directories it must refuse.

Usage: runner_test.py FENNIC_RUN PIPELINE_DIR STANDSTILL_DIR SOLO_DIR
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

FENNIC_RUN, PIPELINE_DIR, STANDSTILL_DIR, SOLO_DIR = (os.path.abspath(a) for a in sys.argv[1:5])
# Limits on waiting for runs that take seconds on an idle machine; CI
# machines run other tests beside these.
RUN_LIMIT_S = 180
POLL_S = 0.1
# Events a node's ring of the default size hands to a dump.
RING_EVENTS = 4095
# What the standstill system's host says once Front's trace is written.
FRONT_WRITTEN = "[Back] Front: trace written"


def read_file(path):
    with open(path) as f:
        return f.read()


def trace_complete(path):
    try:
        return ET.parse(path).getroot().tag == "node"
    except (OSError, ET.ParseError):
        return False


def processes():
    """(pid, state, parent, process group) of every process now."""
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            fields = read_file(stat).rsplit(")", 1)[1].split()
        except OSError:
            continue
        yield int(stat.split("/")[2]), fields[0], int(fields[1]), int(fields[2])


def children_of(pid):
    """(pid, process group) of the processes whose parent is pid."""
    return [(child, group) for child, _, parent, group in processes() if parent == pid]


def alive(pid):
    """Whether pid is a process that has not ended (zombies have)."""
    return any(p == pid and state != "Z" for p, state, _, _ in processes())


def group_members(group):
    return [p for p, state, _, g in processes() if g == group and state != "Z"]


class Runner:
    """One fennic-run, its output in files of a temporary directory."""

    def __init__(self, system, *options, cwd=None, env=None, typed=None):
        self.home = tempfile.mkdtemp(prefix="fennic-run-test-")
        self.cwd = cwd or self.home
        self.out = open(os.path.join(self.home, "stdout"), "w+")
        self.err = open(os.path.join(self.home, "stderr"), "w+")
        self.process = subprocess.Popen([FENNIC_RUN, system] + list(options), cwd=self.cwd, env=env,
                                        stdin=subprocess.DEVNULL if typed is None else subprocess.PIPE,
                                        stdout=self.out, stderr=self.err)
        if typed is not None:
            self.process.stdin.write(typed)
            self.process.stdin.close()
        self.nodes = []

    def output(self):
        self.out.seek(0)
        return self.out.read()

    def errors(self):
        self.err.seek(0)
        return self.err.read()

    def wait_for(self, text):
        """Waits until the output holds text; notes the nodes then running."""
        deadline = time.monotonic() + RUN_LIMIT_S
        while text not in self.output():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("no %r; fennic-run said:\n%s%s" % (text, self.output(), self.errors()))
            time.sleep(POLL_S)
        self.nodes = children_of(self.process.pid)

    def finish(self):
        try:
            return self.process.wait(RUN_LIMIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise

    def remove(self):
        self.out.close()
        self.err.close()
        shutil.rmtree(self.home, ignore_errors=True)


class RunTest(unittest.TestCase):
    def start(self, *arguments, **keywords):
        runner = Runner(*arguments, **keywords)
        self.addCleanup(runner.remove)
        self.addCleanup(lambda: runner.process.poll() is None and runner.process.kill())
        return runner

    def assertNothingLeft(self, runner, directory):
        """No process works in the run's directory, and the process groups
        of the nodes seen running are empty."""
        directory = os.path.realpath(directory)
        for pid, state, _, _ in processes():
            try:
                working_in = os.readlink("/proc/%d/cwd" % pid)
            except OSError:
                continue
            self.assertFalse(working_in == directory and state != "Z", "process %d outlived the run" % pid)
        for group in {group for _, group in runner.nodes}:
            self.assertEqual(group_members(group), [], "processes of the run's group outlived it")


class PipelineRun(RunTest):
    """The five nodes of the pipeline to their end: every trace file, the
    host's console with the nodes' names, and the snapshot."""

    def test_runs_to_the_end_and_shows_every_trace(self):
        out = tempfile.mkdtemp(prefix="fennic-run-out-")
        self.addCleanup(shutil.rmtree, out, True)
        # Link settings of the user's that the runner's own --link would
        # fight with: the nodes must not get them.
        env = dict(os.environ, FENNIC_LINKS="Nowhere=192.0.2.1:9", FENNIC_LINK_PORT="1")
        runner = self.start(PIPELINE_DIR, "--out", out, "--headless", "--timeout", str(RUN_LIMIT_S), env=env)
        runner.wait_for("[Consumer] Consumer: all requests served")
        self.assertEqual(runner.finish(), 0, runner.errors())
        for node in range(5):
            with self.subTest(node=node):
                self.assertTrue(trace_complete(os.path.join(out, "Fennic_Node%d.trace" % node)))
        output = runner.output()
        self.assertIn("[Consumer] Producer: all answers came back", output)
        self.assertEqual(output.count("[Consumer] Relay: trace written"), 3)
        self.assertIn("every node's trace file is complete", runner.errors())
        if "\nviewer " in read_file(os.path.join(PIPELINE_DIR, "fennic-run.manifest")):
            self.assertIn("saved Tessary's view of all nodes as %s/pipeline.png" % out, output)
            self.assertTrue(os.path.getsize(os.path.join(out, "pipeline.png")) > 0)
        else:
            self.assertIn("Tessary is not available", output)
        self.assertNothingLeft(runner, out)


class StreamedPipelineRuns(RunTest):
    """The pipeline's five nodes all stream (FENNIC_TRACE_STREAM=1) and
    start at the same moment: every stream opens on the listener port
    fennic-run chose, run after run, and every run ends with all traces
    complete."""

    RUNS = 3

    def test_every_node_streams_from_the_start(self):
        # A listener setting of the user's must not reach the nodes.
        env = dict(os.environ, FENNIC_TRACE_STREAM="1", FENNIC_TRACE_STREAM_SERVER="192.0.2.1:9")
        for run in range(self.RUNS):
            with self.subTest(run=run):
                out = tempfile.mkdtemp(prefix="fennic-run-out-")
                self.addCleanup(shutil.rmtree, out, True)
                runner = self.start(PIPELINE_DIR, "--out", out, "--headless", "--timeout", str(RUN_LIMIT_S), env=env)
                self.assertEqual(runner.finish(), 0, runner.output() + runner.errors())
                said = runner.output() + runner.errors()
                self.assertNotIn("took no stream", said)
                self.assertNotIn("stream did not start", said)
                for node in range(5):
                    path = os.path.join(out, "Fennic_Node%d.trace" % node)
                    self.assertTrue(trace_complete(path), node)
                    # A dump of the ring holds at most RING_EVENTS: more came by the stream.
                    self.assertGreater(read_file(path).count("<event "), RING_EVENTS, node)
                self.assertNothingLeft(runner, out)


def kill_middle(runner):
    middle = [pid for pid, _ in runner.nodes if read_file("/proc/%d/comm" % pid).strip() == "Middle"]
    os.kill(middle[0], signal.SIGKILL)


class StoppedRuns(RunTest):
    """A run of standstill stopped once Front's trace is written: the nodes
    end, their process group is empty, Front's trace file is kept."""

    CASES = [
        # (case, stop, fennic-run's options, exit code, message)
        ("node killed", kill_middle, [], 1, "fennic-run: Middle (node 1) died: killed by signal 9"),
        ("Ctrl+C", lambda runner: runner.process.send_signal(signal.SIGINT), [], 130,
         "fennic-run: interrupted by SIGINT"),
        ("SIGTERM", lambda runner: runner.process.send_signal(signal.SIGTERM), [], 143,
         "fennic-run: interrupted by SIGTERM"),
        ("timeout", lambda runner: None, ["--timeout", "1"], 3, "fennic-run: the run was not over after 1 s"),
    ]

    def test_every_way_of_stopping_leaves_nothing_and_keeps_the_traces(self):
        for case, stop, options, code, message in self.CASES:
            with self.subTest(case=case):
                out = tempfile.mkdtemp(prefix="fennic-run-out-")
                self.addCleanup(shutil.rmtree, out, True)
                runner = self.start(STANDSTILL_DIR, "--out", out, "--headless", *options)
                # The timeout may well come before Front's trace.
                if case != "timeout":
                    runner.wait_for(FRONT_WRITTEN)
                stop(runner)
                self.assertEqual(runner.finish(), code, runner.errors())
                self.assertIn(message, runner.errors())
                self.assertNothingLeft(runner, out)
                if case != "timeout":
                    self.assertTrue(trace_complete(os.path.join(out, "Fennic_Node0.trace")))
                    self.assertIn("Fennic_Node0.trace: Front (node 0), ", runner.output())
                self.assertIn("Fennic_Node1.trace: Middle (node 1), not written", runner.output())
                self.assertNotIn("Tessary", runner.output())

    def test_two_runs_at_once_link_on_ports_of_their_own(self):
        # Both descriptions name the same ports; each run gets free ones.
        runners = [self.start(STANDSTILL_DIR, "--headless") for _ in range(2)]
        for runner in runners:
            runner.wait_for(FRONT_WRITTEN)
        for runner in runners:
            runner.process.send_signal(signal.SIGINT)
        for runner in runners:
            self.assertEqual(runner.finish(), 130, runner.errors())
            # Without --out, a fresh directory in the current one.
            made = glob.glob(os.path.join(runner.cwd, "fennic-run-standstill-*"))
            self.assertEqual(len(made), 1)
            self.assertTrue(trace_complete(os.path.join(made[0], "Fennic_Node0.trace")))
            self.assertNothingLeft(runner, made[0])


# Stands in for Tessary: notes its arguments, one a line, and ends with
# FAKE_VIEWER_EXIT.
FAKE_VIEWER = """#!/bin/sh
printf '%s\\n' "$@" > "$FAKE_VIEWER_LOG.part" && mv "$FAKE_VIEWER_LOG.part" "$FAKE_VIEWER_LOG"
exit "$FAKE_VIEWER_EXIT"
"""


class ShowingTraces(RunTest):
    """After a run of solo, the trace goes to Tessary's window, or to a
    snapshot without a display or with --headless; here to a stand-in."""

    def solo_with_viewer(self, viewer):
        """A copy of solo's directory whose manifest names `viewer` (or none)."""
        system = tempfile.mkdtemp(prefix="fennic-run-system-")
        self.addCleanup(shutil.rmtree, system, True)
        shutil.copy(os.path.join(SOLO_DIR, "Fennic_Node0.entities"), system)
        manifest = [line for line in read_file(os.path.join(SOLO_DIR, "fennic-run.manifest")).splitlines()
                    if not line.startswith("viewer ")]
        if viewer:
            script = os.path.join(system, "fake-tessary")
            with open(script, "w") as f:
                f.write(FAKE_VIEWER)
            os.chmod(script, 0o755)
            manifest.append("viewer " + script)
        with open(os.path.join(system, "fennic-run.manifest"), "w") as f:
            f.write("\n".join(manifest) + "\n")
        return system

    def test_the_trace_goes_to_the_window_or_a_snapshot(self):
        window, snapshot = "window", "snapshot"
        cases = [
            # (case, viewer, DISPLAY, --headless, viewer's exit code, fennic-run's, what Tessary got, message)
            ("display", True, ":7", False, 0, 0, window, "Opening them in Tessary."),
            ("headless", True, ":7", True, 0, 0, snapshot, "Headless: saved Tessary's view of all nodes as"),
            ("no display", True, None, False, 0, 0, snapshot, "No display: saved Tessary's view of all nodes as"),
            ("snapshot fails", True, None, True, 1, 4, snapshot, "Tessary could not save a snapshot"),
            ("no Tessary", False, ":7", False, 0, 0, None, "Tessary is not available"),
        ]
        for case, viewer, display, headless, viewer_exit, code, shown, message in cases:
            with self.subTest(case=case):
                out = tempfile.mkdtemp(prefix="fennic-run-out-")
                self.addCleanup(shutil.rmtree, out, True)
                log = os.path.join(out, "viewer.log")
                env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
                env.update(FAKE_VIEWER_LOG=log, FAKE_VIEWER_EXIT=str(viewer_exit))
                if display:
                    env["DISPLAY"] = display
                options = ["--out", out] + (["--headless"] if headless else [])
                runner = self.start(self.solo_with_viewer(viewer), *options, env=env)
                self.assertEqual(runner.finish(), code, runner.errors())
                self.assertIn(message, runner.output() + runner.errors())
                trace = os.path.join(out, "Fennic_Node0.trace")
                self.assertTrue(trace_complete(trace))
                if shown is None:
                    self.assertFalse(os.path.exists(log))
                    continue
                # The window's Tessary goes on after fennic-run.
                deadline = time.monotonic() + RUN_LIMIT_S
                while not os.path.exists(log) and time.monotonic() < deadline:
                    time.sleep(POLL_S)
                expected = [trace] if shown == window else ["--snapshot", os.path.join(out, "solo.png"), trace]
                self.assertEqual(read_file(log).splitlines(), expected)

    def test_what_is_typed_goes_to_the_host_node(self):
        for typed, read in ((b"hello host\n", "'hello host'"), (b"", "''")):
            with self.subTest(typed=typed):
                runner = self.start(self.solo_with_viewer(False), typed=typed)
                self.assertEqual(runner.finish(), 0, runner.errors())
                self.assertIn("[Solo] Solo: read %s\n[Solo] Solo: trace written\n" % read, runner.output())


class Refusals(RunTest):
    """What fennic-run refuses before it starts anything: exit code 2, a
    message saying why, and no directory made."""

    def empty_directory(self):
        directory = tempfile.mkdtemp(prefix="fennic-run-test-")
        self.addCleanup(shutil.rmtree, directory, True)
        return directory

    def write_system(self, manifest, description=None):
        system = self.empty_directory()
        if description is not None:
            with open(os.path.join(system, "system.yaml"), "w") as f:
                f.write(description)
        with open(os.path.join(system, "fennic-run.manifest"), "w") as f:
            f.write(manifest)
        return system

    def test_bad_systems_and_command_lines_are_refused(self):
        standstill = read_file(os.path.join(STANDSTILL_DIR, "fennic-run.manifest"))
        good_nodes = "".join(line + "\n" for line in standstill.splitlines() if line.startswith("node "))
        cases = [
            # (case, SYSTEM, further arguments, message)
            ("missing directory", lambda: "/nonexistent/standstill", [], "is not a directory"),
            ("no manifest", self.empty_directory, [], "holds no fennic-run.manifest"),
            ("unknown entry", lambda: self.write_system("system x\nprogram Front /bin/true\n"), [],
             "fennic-run.manifest:2: unknown entry 'program'"),
            ("program not built",
             lambda: self.write_system("system x\ndescription system.yaml\nnode Front missing/Front\n"
                                       "node Middle missing/Middle\nnode Back missing/Back\n",
                                       read_file(os.path.join(os.path.dirname(__file__), "standstill",
                                                              "system.yaml"))),
             [], "missing/Front, is missing; build it first"),
            ("description with errors",
             lambda: self.write_system("system x\ndescription system.yaml\n" + good_nodes,
                                       "system: x\nhost: A\nnodes:\n  - name: A\n    taks: []\n"),
             [], "system.yaml:5:5: error: unknown key 'taks'"),
            ("node the description lacks",
             lambda: self.write_system("system x\ndescription system.yaml\n" + good_nodes,
                                       "system: x\nhost: Front\nnodes:\n  - name: Front\n"),
             [], "the manifest names 3 nodes"),
            ("timeout not a number", lambda: STANDSTILL_DIR, ["--timeout", "soon"], "--timeout needs a number"),
            ("no SYSTEM", lambda: "--headless", [], "no SYSTEM directory given"),
        ]
        for case, system, arguments, message in cases:
            with self.subTest(case=case):
                cwd = self.empty_directory()
                runner = self.start(system(), *arguments, cwd=cwd)
                self.assertEqual(runner.finish(), 2, runner.errors())
                self.assertIn(message, runner.errors())
                self.assertEqual(os.listdir(cwd), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
