#!/usr/bin/env python3
"""Runs the node benchmarks of several builds side by side: round after round,
each build's programs in turn, so that a change in the machine's load hits
every build alike. Prints, per build, the median of every figure over the
rounds; every program measures its own floor in the same run.

Usage: compare_builds.py [--rounds N] NAME=BUILD_DIR [NAME=BUILD_DIR ...]

A build directory is a configured and built tree of this repository with the
benchmark targets (see bench/README.md), for example one with the default
direct hand-over and one with -DFENNIC_MEDIATED_HANDOVER=ON. Figures a
build's programs do not print show as "-".
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

ROUND_TRIPS = "50000"
SUITE_RUNS = "1"
SUITE_INTERVAL_MS = "1000"
DUMP_RUNS = "3"
LINK_RUNS = "1"
# The suite prints its table with these column widths (rtos_suite_main.cpp).
SUITE_NAME_WIDTH = 24
SUITE_OPERATION_WIDTH = 28
SUITE_TESTS = ("cooperative scheduling", "preemptive scheduling", "interrupt processing",
               "interrupt preemption", "message processing", "synchronization", "memory allocation")


def run(arguments):
    result = subprocess.run(arguments, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"compare_builds: {' '.join(arguments)} failed:\n{result.stderr}")
    return result.stdout


def number_after(pattern, text):
    match = re.search(pattern, text)
    return float(match.group(1)) if match else None


def round_trip(build):
    out = run([os.path.join(build, "bench/kernel/fennic_bench_roundtrip"), ROUND_TRIPS])
    return {
        "request: floor hand-overs": number_after(r"ratio:\s+([\d.]+)", out),
        "request: host switches": number_after(r"host thread switches:\s+([\d.]+)", out),
        "request: processor, floor hand-overs": number_after(r"ns per request, ([\d.]+) floor", out),
    }


def suite(build):
    out = run([os.path.join(build, "bench/kernel/fennic_bench_rtos"), SUITE_RUNS, SUITE_INTERVAL_MS])
    figures = {}
    for line in out.splitlines():
        name = line[:SUITE_NAME_WIDTH].strip()
        if name not in SUITE_TESTS:
            continue
        columns = line[SUITE_NAME_WIDTH + SUITE_OPERATION_WIDTH + 2:].split()
        figures[f"{name}: ops/s"] = float(columns[0])
        figures[f"{name}: floor hand-overs"] = float(columns[4])
        figures[f"{name}: host switches"] = float(columns[5])
    return figures


def link_loop(build):
    stations = os.path.join(build, "nodes")
    out = run([os.path.join(build, "bench/link/fennic_bench_link_loop"), LINK_RUNS,
               os.path.join(stations, "station1/Station1"), os.path.join(stations, "station2/Station2"),
               os.path.join(stations, "station2")])
    return {"loop: floor round trips": number_after(r"ratio ([\d.]+) round trips", out)}


def trace_dump(build):
    out = run([os.path.join(build, "bench/link/fennic_bench_trace_dump"), DUMP_RUNS])
    return {
        "dump: events/s": number_after(r"median: (\d+) events/s", out),
        "dump: floor hand-overs per event": number_after(r"= ([\d.]+) floor hand-overs", out),
        "dump: host switches per event": number_after(r"([\d.]+) host thread switches per event", out),
        "dump: events per processor second": number_after(r"(\d+) events per second of processor time", out),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("builds", nargs="+", metavar="NAME=BUILD_DIR")
    options = parser.parse_args()
    builds = [(name, os.path.abspath(build)) for name, build in (entry.split("=", 1) for entry in options.builds)]
    figures = {name: {} for name, _ in builds}
    for round_number in range(1, options.rounds + 1):
        for name, build in builds:
            for measure in (round_trip, suite, link_loop, trace_dump):
                for figure, value in measure(build).items():
                    if value is not None:
                        figures[name].setdefault(figure, []).append(value)
        print(f"round {round_number} of {options.rounds} done", file=sys.stderr)
    names = [name for name, _ in builds]
    rows = list(dict.fromkeys(figure for name in names for figure in figures[name]))
    print(f"median of {options.rounds} rounds, builds run in turn")
    print(f"{'figure':44s}" + "".join(f"{name:>14s}" for name in names))
    for figure in rows:
        cells = []
        for name in names:
            values = figures[name].get(figure)
            cells.append(f"{statistics.median(values):14.2f}" if values else f"{'-':>14s}")
        print(f"{figure:44s}" + "".join(cells))


if __name__ == "__main__":
    main()
