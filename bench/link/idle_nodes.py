#!/usr/bin/env python3
"""Processor time of idle nodes. Runs Station1 and Station2 in a temporary
directory on a free port until both have reached the end of their loops
(Station2 waits for a key, Station1 for Station2's server to take its dump),
then reads how much processor time each process uses over a while, from the
nanosecond counters of all its threads. Target: under 1 ms per second.

Usage: idle_nodes.py STATION1 STATION2 ENTITIES_DIR [seconds, default 10]
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

# Both nodes run 1000 rounds before they dump; on a loaded machine that can take a while.
FINISH_LIMIT_S = 120
POLL_S = 0.1
# Time after the dump for the last hand-overs to settle before measuring.
SETTLE_S = 1.0
DEFAULT_SECONDS = 10.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def processor_seconds(pid):
    """Processor time of all the process's threads so far."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total / 1e9


def contains(path, text):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        return text in f.read()


def wait_until_idle(directory, nodes):
    """Station2 asks for a key once its own trace file is out."""
    trace = os.path.join(directory, "Fennic_Node1.trace")
    console = os.path.join(directory, "station2.console")
    deadline = time.monotonic() + FINISH_LIMIT_S
    while not (contains(trace, b"</node>") and contains(console, b"press enter")):
        if time.monotonic() > deadline or any(node.poll() is not None for node in nodes):
            sys.exit("idle_nodes: the nodes did not reach the end of their loops")
        time.sleep(POLL_S)
    time.sleep(SETTLE_S)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    station1, station2, entities = sys.argv[1:4]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else DEFAULT_SECONDS
    directory = tempfile.mkdtemp(prefix="fennic-idle-")
    nodes = []
    try:
        for name in ("Fennic_Node0.entities", "Fennic_Node1.entities"):
            shutil.copy(os.path.join(entities, name), directory)
        env = dict(os.environ, FENNIC_LINK_PORT=str(free_port()))
        nodes.append(subprocess.Popen([station1], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        with open(os.path.join(directory, "station2.console"), "wb") as console:
            nodes.append(subprocess.Popen([station2], cwd=directory, env=env, stdin=subprocess.PIPE,
                                          stdout=console, stderr=subprocess.DEVNULL))
        wait_until_idle(directory, nodes)
        start = [processor_seconds(node.pid) for node in nodes]
        begun = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - begun
        for name, node, before in zip(("Station1", "Station2"), nodes, start):
            used = processor_seconds(node.pid) - before
            print(f"{name}: {1000 * used / elapsed:.3f} ms of processor time per second idle (target < 1)")
    finally:
        for node in nodes:
            node.kill()
            node.wait()
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
