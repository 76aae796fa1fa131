#!/usr/bin/env python3
"""Streaming benchmark: source nodes write markers at a given rate and stream
their traces to one host node's server; afterwards every file is checked
against what its node recorded (events in the file + losses reported ==
recorded, counted at the node) and the rates are set against the floor, the
server's file writing alone, measured in the same run.

Usage:
  stream_bench.py BUILD_DIR sweep [--rates R,R,...] [--seconds S] [--runs N]
      Source1 at each rate, the other sources idle: where loss begins.
  stream_bench.py BUILD_DIR four [--rate R] [--seconds S] [--runs N]
      all four sources at rate R each into the one server.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# The fault tests' helpers: free ports and polling. Leave no compiled copies.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "faults"))
from fennic_nodes import free_port, wait_until  # noqa: E402

SOURCES = 4
# Beyond the emitting time: start-up, the stream's open and the final drain.
SLACK_S = 120
# Time the four streams have to open; a start that takes longer is an error.
OPEN_LIMIT_S = 20
LOSS_LINE = re.compile(rb'<event type="7" [^>]*param1="0x([0-9a-f]+)"')
CLOSING = b"</node>\n"
RESULT_LINE = re.compile(r"recorded (\d+) emitted (\d+) seconds ([\d.]+) streamed (\d) ended (\d)")


def file_counts(path):
    """(event lines other than losses, losses reported, complete)."""
    with open(path, "rb") as f:
        data = f.read()
    losses = LOSS_LINE.findall(data)
    return data.count(b"<event ") - len(losses), sum(int(x, 16) for x in losses), data.endswith(CLOSING)


def has_closing_lines(path):
    """Whether the file has its closing lines; reads only its end."""
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        f.seek(max(0, f.tell() - len(CLOSING)))
        return f.read() == CLOSING


def floor_rate(programs, workdir):
    out = subprocess.run([os.path.join(programs["floor"]), os.path.join(workdir, "floor.trace")],
                         capture_output=True, text=True, check=True).stdout
    os.remove(os.path.join(workdir, "floor.trace"))
    return float(out.split()[1])


def run_once(programs, rates, seconds):
    """One run: the host and four sources; per source its figures."""
    workdir = tempfile.mkdtemp(prefix="fennic-stream-bench-")
    ports = [free_port() for _ in range(SOURCES)]
    stream_server = "127.0.0.1:%d" % free_port()
    processes = []
    try:
        for name in os.listdir(programs["dir"]):
            if name.endswith(".entities"):
                shutil.copy(os.path.join(programs["dir"], name), workdir)
        floor = floor_rate(programs, workdir)
        links = []
        for i, port in enumerate(ports):
            links += ["--link", "Source%d=127.0.0.1:%d" % (i + 1, port)]
        host_out = open(os.path.join(workdir, "host.out"), "w")
        host_env = dict(os.environ, FENNIC_TRACE_STREAM_SERVER=stream_server)
        processes.append(subprocess.Popen([os.path.join(programs["dir"], "Host")] + links, cwd=workdir, env=host_env,
                                          stdin=subprocess.PIPE, stdout=host_out, stderr=subprocess.STDOUT))
        outputs = []
        for i, port in enumerate(ports):
            env = dict(os.environ, FENNIC_BENCH_RATE=str(rates[i]), FENNIC_BENCH_SECONDS=str(seconds),
                       FENNIC_TRACE_STREAM_SERVER=stream_server)
            env.pop("FENNIC_TRACE_STREAM", None)
            path = os.path.join(workdir, "source%d.out" % (i + 1))
            outputs.append(path)
            processes.append(subprocess.Popen(
                [os.path.join(programs["dir"], "Source%d" % (i + 1)), "--link", "Host=127.0.0.1:%d" % port],
                cwd=workdir, env=env, stdin=subprocess.PIPE, stdout=open(path, "w"), stderr=subprocess.STDOUT))

        # All four nodes start at once; every stream must open.
        traces = [os.path.join(workdir, "Fennic_Node%d.trace" % (i + 1)) for i in range(SOURCES)]
        if not wait_until(lambda: all(os.path.exists(t) for t in traces), OPEN_LIMIT_S):
            raise RuntimeError("the streams did not all open within %d s" % OPEN_LIMIT_S)

        def results():
            found = []
            for path in outputs:
                with open(path) as f:
                    match = RESULT_LINE.search(f.read())
                if match is None:
                    return None
                found.append(match)
            return found

        if not wait_until(lambda: results() is not None, seconds + SLACK_S):
            raise RuntimeError("sources gave no result:\n" + "\n".join(open(p).read() for p in outputs))
        wait_until(lambda: all(os.path.exists(t) and has_closing_lines(t) for t in traces), SLACK_S)
        figures = []
        for match, trace in zip(results(), traces):
            recorded, emitted, took, streamed, ended = match.groups()
            events, losses, complete = file_counts(trace)
            figures.append({"recorded": int(recorded), "emitted": int(emitted), "seconds": float(took),
                            "events": events, "losses": losses, "complete": complete,
                            "streamed": streamed == "1", "ended": ended == "1"})
        return floor, figures
    finally:
        for process in processes:
            process.kill()
            process.wait()
        shutil.rmtree(workdir, ignore_errors=True)


def report(label, runs):
    floors = [floor for floor, _ in runs]
    print("%s: floor (file writing alone) median %.0f events/s" % (label, statistics.median(floors)))
    for i in range(SOURCES):
        node = [figures[i] for _, figures in runs]
        if all(f["emitted"] == 0 for f in node):
            continue
        rate = statistics.median(f["emitted"] / f["seconds"] for f in node)
        exact = all(f["events"] + f["losses"] == f["recorded"] for f in node)
        print("  Source%d: emitted %.0f events/s (median), %.2f of the floor; losses %s; files + losses == "
              "recorded: %s; complete: %s" % (
                  i + 1, rate, rate / statistics.median(floors), [f["losses"] for f in node],
                  "yes" if exact else "NO " + str([(f["events"], f["losses"], f["recorded"]) for f in node]),
                  all(f["complete"] and f["streamed"] and f["ended"] for f in node)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("mode", choices=["sweep", "four"])
    parser.add_argument("--rates", default="250000,500000,1000000,2000000,4000000")
    parser.add_argument("--rate", type=float, default=250000)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    programs = {"dir": os.path.join(args.build, "bench", "stream", "stream-bench"),
                "floor": os.path.join(args.build, "bench", "stream", "fennic_bench_stream_floor")}
    if args.mode == "sweep":
        for rate in [float(r) for r in args.rates.split(",")]:
            runs = [run_once(programs, [rate, 0, 0, 0], args.seconds) for _ in range(args.runs)]
            report("one node at %.0f events/s for %g s" % (rate, args.seconds), runs)
            sys.stdout.flush()
    else:
        runs = [run_once(programs, [args.rate] * SOURCES, args.seconds) for _ in range(args.runs)]
        report("four nodes at %.0f events/s each for %g s" % (args.rate, args.seconds), runs)


if __name__ == "__main__":
    main()
