#!/usr/bin/env python3
"""The programs as a user gets them, outside the build tree: installed with
`cmake --install` into an empty directory, or packed by `cpack -G DEB` and
unpacked with `dpkg-deb -x`. Either way the installation holds what it
should and no path of the build tree; the installed nodes link on a free port
in an empty working directory and write complete trace files with their
entities; the installed Tessary reads them headless; the desktop finds
Tessary as the program for trace files and tells them by their content when
their name does not; every program has its manual page; Debian's checker
finds no error in the packages. The development kit in it builds the
tutorial's project outside the source tree, and the project's system runs
and writes its traces.

Usage: installed_test.py install|deb BUILD_DIR
"""
import glob
import os
import re
import shutil
import gzip
import sqlite3
import subprocess
import sys
import tempfile
import unittest

# The helper modules sit in the source tree: leave no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults"))

from fennic_nodes import START_LIMIT_S, free_port, wait_until
from tutorial_project import PROJECT, RECEIVING, SENDING, SOURCE_DIR, ProjectRun, listed_files

MODE, BUILD_DIR = sys.argv[1], os.path.realpath(sys.argv[2])

# Generous limits for single program runs; each ends in about a second.
RUN_LIMIT_S = 120
# The example loop with its dumps takes a few seconds.
NODES_LIMIT_S = 120

TRACE_TYPE = "application/x-fennic-trace"

EXPECTED_FILES = {
    "bin/Station1",
    "bin/Station2",
    "bin/Tessary",
    "share/fennic/Fennic_Node0.entities",
    "share/fennic/Fennic_Node1.entities",
    "share/tessary/Fennic.qhc",
    "share/tessary/Fennic.qch",
    "share/applications/tessary.desktop",
    "share/mime/packages/fennic-trace.xml",
    "share/icons/hicolor/scalable/apps/tessary.svg",
    "share/icons/hicolor/48x48/apps/tessary.png",
    "share/icons/hicolor/128x128/apps/tessary.png",
    "share/man/man1/Station1.1.gz",
    "share/man/man1/Station2.1.gz",
    "share/man/man1/Tessary.1.gz",
    "share/man/man1/fennic-gen.1.gz",
    "share/man/man1/fennic-run.1.gz",
    "share/doc/fennic/copyright",
    "share/doc/fennic/changelog.gz",
    # The development kit.
    "bin/fennic-gen",
    "bin/fennic-run",
    "lib/libfennic.a",
    "lib/libfennic_win32posix.a",
    "lib/libfennic_node_common.a",
    "lib/libfennic_node_command_line.a",
    "lib/cmake/Fennic/FennicConfig.cmake",
    "lib/cmake/Fennic/FennicConfigVersion.cmake",
    "lib/cmake/Fennic/FennicTargets.cmake",
    "lib/cmake/Fennic/FennicSystem.cmake",
    "lib/cmake/Fennic/CopyEntities.cmake",
    "share/doc/fennic-dev/copyright",
    "share/doc/fennic-dev/changelog.gz",
    "share/doc/fennic-dev/tutorial.md",
}


def build_type():
    """The build's CMAKE_BUILD_TYPE, as CMake names its exported targets' file."""
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
        match = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", f.read(), re.M)
    return match.group(1).strip().lower() if match and match.group(1).strip() else "noconfig"


EXPECTED_FILES.add("lib/cmake/Fennic/FennicTargets-%s.cmake" % build_type())
INSTALLED_PROJECT = "share/doc/fennic-dev/tutorial/project"
# The tutorial's project is installed beside it, as it is in the source tree.
EXPECTED_FILES |= {os.path.join(INSTALLED_PROJECT, name) for name in os.listdir(PROJECT)}
# The API reference, as doxygen wrote it in the build (when it was there).
API_HTML_DIR = os.path.join(BUILD_DIR, "docs", "api", "html")
for directory, _, names in os.walk(API_HTML_DIR):
    EXPECTED_FILES |= {os.path.join("share/doc/fennic-dev/api", os.path.relpath(os.path.join(directory, name), API_HTML_DIR))
                       for name in names}
# Every header of the source tree's include/ is installed, as it is there.
SOURCE_INCLUDE_DIR = os.path.join(SOURCE_DIR, "include")
for directory, _, names in os.walk(SOURCE_INCLUDE_DIR):
    EXPECTED_FILES |= {os.path.join("include", os.path.relpath(os.path.join(directory, name), SOURCE_INCLUDE_DIR))
                       for name in names if name.endswith(".h")}
# The programs and their packages, and what each package depends on: found
# by dpkg-shlibdeps for what the programs link, named for the rest (Qt's
# platform plugins, which it loads at run time; what building a system takes).
PACKAGES = {
    "fennic": {"Depends": ("libc6", "libqt6widgets6", "libqt6core6", "libexpat1", "qt6-qpa-plugins"),
               "Recommends": ("assistant-qt6",)},
    "fennic-dev": {"Depends": ("libc6", "libyaml-cpp0.7", "cmake", "g++"), "Recommends": ("fennic",)},
}


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=RUN_LIMIT_S, **kwargs)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def install(root):
    """Installs the build into root/usr; returns that prefix."""
    prefix = os.path.join(root, "usr")
    result = run(["cmake", "--install", BUILD_DIR, "--prefix", prefix])
    check(result.returncode == 0, result.stderr.decode())
    return prefix


def package_names(field):
    """The package names of a Depends or Recommends field, without versions."""
    return [d.strip().split(" ")[0] for d in field.split(",") if d.strip()]


def build_and_unpack_packages(root):
    """Builds the Debian packages into a directory of their own, checks their
    control fields and unpacks them together into root; returns root/usr and
    the package files."""
    packages = os.path.join(root, "package")
    result = run(["cpack", "-G", "DEB", "-B", packages, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake")],
                 cwd=BUILD_DIR)
    check(result.returncode == 0, result.stdout.decode() + result.stderr.decode())
    debs = sorted(glob.glob(os.path.join(packages, "*.deb")))
    names = [run(["dpkg-deb", "-f", deb, "Package"]).stdout.decode().strip() for deb in debs]
    check(sorted(names) == sorted(PACKAGES), names)
    unpacked = os.path.join(root, "unpacked")
    for deb, name in zip(debs, names):
        for field, needed in PACKAGES[name].items():
            value = run(["dpkg-deb", "-f", deb, field]).stdout.decode().strip()
            missing = set(needed) - set(package_names(value))
            check(not missing, "%s: %s not in %s: %s" % (name, sorted(missing), field, value))
        result = run(["dpkg-deb", "-x", deb, unpacked])
        check(result.returncode == 0, result.stderr.decode())
    return os.path.join(unpacked, "usr"), debs


def headless_environment(sandbox, **variables):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(XDG_CONFIG_HOME=os.path.join(sandbox, "config"), XDG_RUNTIME_DIR=sandbox)
    env.update(variables)
    return env


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="fennic-installed-")
        os.chmod(cls.root, 0o700)   # it is also the programs' runtime directory
        if MODE == "deb":
            cls.prefix, cls.packages = build_and_unpack_packages(cls.root)
        else:
            cls.prefix = install(cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def program(self, name):
        return os.path.join(self.prefix, "bin", name)

    def installed_files(self):
        files = set()
        for directory, _, names in os.walk(self.prefix):
            for name in names:
                files.add(os.path.relpath(os.path.join(directory, name), self.prefix))
        return files

    def test_holds_what_it_should_and_no_build_path(self):
        self.assertEqual(self.installed_files(), EXPECTED_FILES)
        for name in EXPECTED_FILES:
            with open(os.path.join(self.prefix, name), "rb") as f:
                self.assertNotIn(BUILD_DIR.encode(), f.read(), name)
        for name in ("Station1", "Station2", "Tessary", "fennic-gen", "fennic-run"):
            dynamic = run(["readelf", "-d", self.program(name)]).stdout.decode()
            self.assertNotIn("RPATH", dynamic, name)
            self.assertNotIn("RUNPATH", dynamic, name)

    def test_every_program_has_its_manual_page(self):
        for name in os.listdir(os.path.join(self.prefix, "bin")):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share/man/man1", name + ".1.gz")), name)

    def test_debian_checker_finds_no_error(self):
        if MODE != "deb":
            self.skipTest("a check of the Debian package")
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (scripts/install-deps.sh all installs it)")
        # Warnings are shown, errors fail; each package is checked as built,
        # with no overrides.
        for package in self.packages:
            name = run(["dpkg-deb", "-f", package, "Package"]).stdout.decode().strip()
            with self.subTest(package=name):
                result = run(["lintian", "--fail-on", "error", package])
                self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
                self.assertNotRegex(result.stdout.decode(), r"(?m)^E: ")
                print(result.stdout.decode(), end="")
                # The latest changelog entry is the packages' version.
                version = run(["dpkg-deb", "-f", package, "Version"]).stdout.decode().strip()
                with gzip.open(os.path.join(self.prefix, "share/doc", name, "changelog.gz"), "rt") as f:
                    self.assertRegex(f.readline(), r"^fennic \(%s\) " % re.escape(version))

    def test_manual_names_its_pages_relative_to_itself(self):
        # The help viewer opens the collection where it is installed; it
        # must find the pages there too, not in the build tree.
        connection = sqlite3.connect("file:%s?mode=ro" % os.path.join(self.prefix, "share/tessary/Fennic.qhc"),
                                     uri=True)
        try:
            paths = [row[0] for row in connection.execute("SELECT FilePath FROM NamespaceTable")]
        finally:
            connection.close()
        self.assertEqual(paths, ["Fennic.qch"])

    def test_tessary_answers_help_and_version(self):
        env = headless_environment(self.root)
        version = run([self.program("Tessary"), "--version"], env=env)
        self.assertEqual((version.returncode, version.stdout), (0, b"Tessary 3.5.3.2\n"))
        usage = run([self.program("Tessary"), "--help"], env=env)
        self.assertEqual(usage.returncode, 0)
        self.assertIn(b"--export OUT", usage.stdout)

    def test_nodes_write_traces_that_tessary_reads(self):
        # An empty working directory: the entities come from the installation.
        workdir = tempfile.mkdtemp(dir=self.root)
        env = dict(os.environ, FENNIC_LINK_PORT=str(free_port()))
        logs = {name: open(os.path.join(self.root, name + ".log"), "wb") for name in ("Station1", "Station2")}
        station1 = subprocess.Popen([self.program("Station1")], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                    stdout=logs["Station1"], stderr=subprocess.STDOUT)
        station2 = subprocess.Popen([self.program("Station2")], cwd=workdir, env=env, stdin=subprocess.PIPE,
                                    stdout=logs["Station2"], stderr=subprocess.STDOUT)
        traces = [os.path.join(workdir, "Fennic_Node%d.trace" % node) for node in (0, 1)]

        def complete(path):
            if not os.path.exists(path):
                return False
            with open(path, "rb") as f:
                return f.read().rstrip().endswith(b"</node>")

        try:
            # Station2 dumps first, then waits for a key before it serves
            # Station1's dump.
            self.assertTrue(wait_until(lambda: complete(traces[1]), NODES_LIMIT_S), self.logs())
            station2.stdin.write(b"\n")
            station2.stdin.flush()
            self.assertTrue(wait_until(lambda: complete(traces[0]), NODES_LIMIT_S), self.logs())
        finally:
            for process in (station1, station2):
                process.kill()
                process.wait()
            station2.stdin.close()
            for log in logs.values():
                log.close()
        for node, name in ((0, "Station1"), (1, "Station2")):
            with open(traces[node], "rb") as f:
                self.assertIn(b'<node id="%d" name="%s">' % (node, name.encode()), f.read())

        env = headless_environment(self.root)
        exported = run([self.program("Tessary"), "--export", "-"] + traces, env=env, cwd=workdir)
        self.assertEqual(exported.returncode, 0, exported.stderr.decode())
        self.assertIn(b'"title":"[0] Station1"', exported.stdout)
        self.assertIn(b'"title":"[1] Station2"', exported.stdout)
        snapshot = os.path.join(workdir, "two_nodes.png")
        drawn = run([self.program("Tessary"), "--snapshot", snapshot] + traces, env=env, cwd=workdir)
        self.assertEqual(drawn.returncode, 0, drawn.stderr.decode())
        with open(snapshot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def logs(self):
        text = ""
        for name in ("Station1", "Station2"):
            with open(os.path.join(self.root, name + ".log"), "rb") as f:
                text += "%s:\n%s\n" % (name, f.read().decode(errors="replace"))
        return text

    def test_desktop_opens_trace_files_with_tessary(self):
        desktop = os.path.join(self.prefix, "share/applications/tessary.desktop")
        validation = run(["desktop-file-validate", desktop])
        self.assertEqual(validation.returncode, 0, validation.stdout.decode() + validation.stderr.decode())

        # What the system's package triggers do on installation, on a copy.
        share = os.path.join(tempfile.mkdtemp(dir=self.root), "share")
        shutil.copytree(os.path.join(self.prefix, "share"), share)
        for command in (["update-mime-database", os.path.join(share, "mime")],
                        ["update-desktop-database", os.path.join(share, "applications")]):
            result = run(command)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(os.path.join(share, "mime", "XMLnamespaces")) as f:
            self.assertIn(" node %s" % TRACE_TYPE, f.read())

        # A file manager (GIO here) sees the file's type by its name and
        # offers Tessary, found on the search path, first for it.
        empty = tempfile.mkdtemp(dir=self.root)
        env = dict(os.environ, XDG_DATA_DIRS="%s:/usr/share" % share, XDG_DATA_HOME=empty, XDG_CONFIG_HOME=empty,
                   XDG_CONFIG_DIRS=empty, PATH="%s:%s" % (os.path.join(self.prefix, "bin"), os.environ["PATH"]))
        trace = os.path.join(empty, "Fennic_Node1.trace")
        shutil.copy(os.path.join(self.prefix, "share/fennic/Fennic_Node1.entities"), trace)
        info = run(["gio", "info", "-a", "standard::content-type", trace], env=env).stdout.decode()
        self.assertIn("standard::content-type: %s" % TRACE_TYPE, info)
        handlers = run(["gio", "mime", TRACE_TYPE], env=env).stdout.decode()
        self.assertRegex(handlers, r"Default application for .%s.: tessary\.desktop" % re.escape(TRACE_TYPE))

        # Without such a name, the content tells: a trace as the host server
        # writes it (the declaration, then the entities file, whose first
        # line is the generator's comment), or as a Windows node writes it,
        # but not another XML document that holds a node element.
        declaration = b'<?xml version="1.0" encoding="utf-8" ?>'
        with open(os.path.join(self.prefix, "share/fennic/Fennic_Node1.entities"), "rb") as f:
            written = declaration + b"\n" + f.read()
        windows = declaration + b'\r\n<node id="0" name="Station1">\r\n</node>\r\n'
        graph = declaration + b'\n<graph>\n<node id="n0"/>\n</graph>\n'
        for name, content, expected in (("Fennic_Node1", written, TRACE_TYPE), ("Fennic_Node0", windows, TRACE_TYPE),
                                        ("graph", graph, "application/xml")):
            path = os.path.join(empty, name)
            with open(path, "wb") as f:
                f.write(content)
            for tool in (["gio", "info", "-a", "standard::content-type"], ["mimetype", "--brief"]):
                with self.subTest(name=name, tool=tool[0]):
                    typed = run(tool + [path], env=env)
                    self.assertEqual(typed.returncode, 0, typed.stderr.decode())
                    self.assertEqual(typed.stdout.decode().split()[-1], expected)

    def test_tutorial_lists_its_project_as_it_is(self):
        if MODE != "install":
            self.skipTest("a check of the source tree, made once")
        project = {name for name in os.listdir(PROJECT)}
        listed = listed_files()
        self.assertEqual(set(listed), project)
        for name, content in listed.items():
            with open(os.path.join(PROJECT, name)) as f:
                self.assertEqual(content, f.read(), name)

    def test_tutorial_project_builds_and_runs_against_the_kit(self):
        # The three nodes' console lines, and their traces: each complete,
        # with its node's events; Sensor's requests to Controller's Reading
        # leave Sensor and arrive at Controller over the link.
        # The project as installed beside the tutorial.
        sandbox = tempfile.mkdtemp(dir=self.root)
        project = ProjectRun(self.prefix, os.path.join(self.prefix, INSTALLED_PROJECT), sandbox)
        self.assertTrue(project.steps, "the tutorial lists no commands")
        self.assertEqual(project.steps[-1][1].returncode, 0, project.failure_report())
        self.assertEqual(project.steps[-1][0][0], "fennic-run", project.failure_report())
        console = project.steps[-1][1].stdout.decode(errors="replace")
        for line in ("Sensor: all readings handled", "Controller: all readings regulated",
                     "Valve: opened for every reading"):
            self.assertIn(line, console)

        nodes = {name: project.identifiers("greenhouse", name)["%s_NODE" % name.upper()]
                 for name in ("Sensor", "Controller", "Valve")}
        traces = {}
        for name, number in nodes.items():
            with self.subTest(node=name):
                root, events = project.trace(number)
                self.assertEqual((root.tag, root.get("id"), root.get("name")), ("node", str(number), name))
                self.assertTrue(events, name)
                traces[name] = events
        measure = project.identifiers("greenhouse", "Sensor")["SENSOR_TASK_MEASURE"]
        self.assertIn(measure, {p1 for kind, p1, _ in traces["Sensor"] if kind == SENDING})
        self.assertIn(measure, {p1 for kind, p1, _ in traces["Controller"] if kind == RECEIVING})
        with open(os.path.join(project.run_dir, "greenhouse.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
