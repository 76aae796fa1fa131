"""The tutorial's project as its reader makes it: docs/tutorial.md shows
every file of docs/tutorial/project and the commands that build and run it.
A listing follows a line `<!-- project file: NAME -->`, the commands a line
`<!-- project commands -->`. ProjectRun copies a project directory (the one
installed beside the tutorial) out of where it lies and runs those commands
in the copy against an installed kit, with only the kit's prefix to find it
by."""
import os
import re
import shlex
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.realpath(os.path.join(HERE, "..", ".."))
TUTORIAL = os.path.join(SOURCE_DIR, "docs", "tutorial.md")
PROJECT = os.path.join(SOURCE_DIR, "docs", "tutorial", "project")

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "systems"))
from system_run import RECEIVING, SENDING, read_trace  # noqa: E402

FILE_MARK = re.compile(r"^<!-- project file: (\S+) -->$")
COMMANDS_MARK = "<!-- project commands -->"
FENCE = re.compile(r"^```")
# Configuring, building the three nodes and running them each take seconds;
# a loaded CI machine may take many times that.
STEP_LIMIT_S = 300
# The run ends once all three nodes have written their traces.
RUN_TIMEOUT_S = 120


def marked_listings(text=None):
    """(mark, content) of every code block that directly follows a mark
    line, in the tutorial's order."""
    if text is None:
        with open(TUTORIAL) as f:
            text = f.read()
    listings = []
    lines = text.splitlines(keepends=True)
    k = 0
    while k < len(lines):
        mark = lines[k].strip()
        if (FILE_MARK.match(mark) or mark == COMMANDS_MARK) and k + 1 < len(lines) and FENCE.match(lines[k + 1]):
            end = k + 2
            while end < len(lines) and not FENCE.match(lines[end]):
                end += 1
            listings.append((mark, "".join(lines[k + 2:end])))
            k = end
        k += 1
    return listings


def listed_files():
    """{file name: content} of the listings the tutorial marks as files."""
    return {FILE_MARK.match(mark).group(1): content for mark, content in marked_listings() if mark != COMMANDS_MARK}


def listed_commands():
    """The command lines of the listings the tutorial marks as commands."""
    commands = []
    for mark, content in marked_listings():
        if mark == COMMANDS_MARK:
            commands += [shlex.split(line) for line in content.splitlines() if line.strip()]
    return commands


def kit_environment(prefix, sandbox):
    """This environment with the kit's programs first on the search path, its
    prefix the only one CMake looks in for packages, and no display."""
    hidden = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "CMAKE_PREFIX_PATH", "FENNIC_LINKS",
              "FENNIC_LINK_PORT")
    env = {k: v for k, v in os.environ.items() if k not in hidden}
    env.update(PATH="%s:%s" % (os.path.join(prefix, "bin"), os.environ["PATH"]), CMAKE_PREFIX_PATH=prefix,
               XDG_CONFIG_HOME=os.path.join(sandbox, "config"), XDG_RUNTIME_DIR=sandbox, HOME=sandbox)
    return env


class ProjectRun:
    """A copy of the project directory `project` in sandbox/project, built
    and run there by the tutorial's commands against the kit installed in
    prefix; fennic-run runs headless into sandbox/run.
    steps: (command, completed process) in order, up to the first that
    failed."""

    def __init__(self, prefix, project, sandbox):
        self.dir = os.path.join(sandbox, "project")
        self.run_dir = os.path.join(sandbox, "run")
        shutil.copytree(project, self.dir)
        env = kit_environment(prefix, sandbox)
        self.steps = []
        for command in listed_commands():
            if command[0] == "fennic-run":
                command = command + ["--headless", "--out", self.run_dir, "--timeout", str(RUN_TIMEOUT_S)]
            result = subprocess.run(command, cwd=self.dir, env=env, capture_output=True, timeout=STEP_LIMIT_S)
            self.steps.append((command, result))
            if result.returncode != 0:
                break

    def failure_report(self):
        return "\n".join("$ %s -> %d\n%s%s" % (" ".join(command), result.returncode,
                                                 result.stdout.decode(errors="replace"),
                                                 result.stderr.decode(errors="replace"))
                         for command, result in self.steps)

    def identifiers(self, system, node):
        """{macro: value} of the numeric macros of a node's generated header."""
        with open(os.path.join(self.dir, "build", system, node + "_ids.h")) as f:
            return {m.group(1): int(m.group(2), 0) for m in re.finditer(r"^#define (\w+) (0x[0-9a-fA-F]+|\d+)u$",
                                                                        f.read(), re.M)}

    def trace(self, node_number):
        """(root element, events) of node N's trace file; events as
        system_run.read_trace gives them."""
        path = os.path.join(self.run_dir, "Fennic_Node%d.trace" % node_number)
        return ET.parse(path).getroot(), read_trace(path)


