#!/usr/bin/env python3
"""A payroll program built outside this tree against the installed kestrum.

cmake --install into a fresh prefix; then a separate CMake project
(apps/host_example) finds the package with find_package(kestrum), compiles
every installed header on its own and builds a small host that projects a
demo folder's tax through TDSMain::ShowESSModule. The same host also builds
with the flags pkg-config gives. The shared library shows a host the names its
installed headers mark for export and nothing else.

Run by CTest as
  host_example_test.py --cmake <cmake> --build <build folder> --work <work folder>
      --cxx <c++ compiler> [--launcher <compiler launcher>] [--flags <compiler flags>]
      [--generator <cmake generator>]
"""
import argparse
import os
import pathlib
import re
import shlex
import shutil
import sqlite3
import subprocess
import sys
import unittest

ARGS = argparse.Namespace()
SOURCE = pathlib.Path(__file__).resolve().parent
PREFIX = pathlib.Path()
YEAR = "20162017"
# The tables a projection run writes its results to.
RESULT_TABLES = ("ProjectionReport", "ProjDetail", "NewProjection1")


def run(args, cwd=None, env=None, check=True):
    result = subprocess.run([str(a) for a in args], cwd=cwd, env=env, capture_output=True,
                            text=True, timeout=900)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def rows(database, sql):
    with sqlite3.connect(database) as connection:
        return sorted(connection.execute(sql).fetchall(), key=repr)


def exported_names(header_root):
    """The names the installed headers mark KESTRUM_EXPORT, namespace-qualified:
    (classes, functions)."""
    classes, functions = set(), set()
    for header in header_root.rglob("*.h"):
        namespace = ""
        for line in header.read_text().splitlines():
            opened = re.match(r"namespace ([\w:]+) \{", line)
            if opened:
                namespace = opened.group(1)
            elif line.startswith("}  // namespace"):
                namespace = ""
            marked = re.search(r"\b(?:class|struct) KESTRUM_EXPORT (\w+)", line)
            if marked:
                classes.add(f"{namespace}::{marked.group(1)}")
                continue
            marked = re.match(r"\s*KESTRUM_EXPORT [^(]*?\b(\w+)\(", line)
            if marked:
                functions.add(f"{namespace}::{marked.group(1)}")
    return classes, functions


class InstalledPackage(unittest.TestCase):
    def test_the_library_its_links_and_the_package_files(self):
        lib = PREFIX / "lib"
        self.assertEqual(os.readlink(lib / "libkestrum.so"), "libkestrum.so.1")
        self.assertEqual(os.readlink(lib / "libkestrum.so.1"), "libkestrum.so.1.0.0")
        dynamic = run(["readelf", "-d", lib / "libkestrum.so.1.0.0"]).stdout
        self.assertIn("Library soname: [libkestrum.so.1]", dynamic)
        for name in ("kestrumConfig.cmake", "kestrumConfigVersion.cmake", "kestrumTargets.cmake"):
            self.assertTrue((lib / "cmake/kestrum" / name).is_file(), name)
        for header in ("host/tds_main.h", "platform/db/database.h", "platform/ui/label.h",
                       "platform/vb/variant.h"):
            self.assertTrue((PREFIX / "include/kestrum" / header).is_file(), header)

        env = dict(os.environ, PKG_CONFIG_PATH=str(lib / "pkgconfig"))
        self.assertEqual(run(["pkg-config", "--modversion", "kestrum"], env=env).stdout.strip(),
                         "1.0.0")

    def test_the_library_exports_only_what_its_headers_mark(self):
        symbols = run(["nm", "-DC", "--defined-only", PREFIX / "lib/libkestrum.so"]).stdout
        names = [line.split(" ", 2)[2] for line in symbols.splitlines() if line.count(" ") >= 2]
        print(f"\n{len(names)} exported symbols", file=sys.stderr)
        classes, functions = exported_names(PREFIX / "include/kestrum")
        self.assertIn("tds::TDSMain", classes)
        self.assertIn("tds::ui::Label", classes)

        def shown(name):
            name = re.sub(r"^(?:typeinfo name for |typeinfo for |vtable for |VTT for |"
                          r"(?:non-)?virtual thunk to )", "", name)
            # The library's version, and in a sanitized build the leaks its
            # sanitizer is not to count.
            return (name in ("kestrum_version", "__lsan_default_suppressions")
                    or any(re.match(re.escape(c) + r"(?:::|<|$)", name) for c in classes)
                    or any(re.match(re.escape(f) + r"(?:\(|\[abi)", name) for f in functions))

        self.assertEqual([n for n in names if not shown(n)], [])
        # The stand-in host's table builders, its demo and the test fixtures stay out.
        for hidden in ("tds::schema::", "tds::testing::", "tds::app::", "sampleEmployee"):
            self.assertEqual([n for n in names if hidden in n], [], hidden)
        # Each function a header declares for a host is there to link.
        for function in functions:
            self.assertTrue(any(re.match(re.escape(function) + r"(?:\(|\[abi)", n) for n in names),
                            function)


class OutsideHost(unittest.TestCase):
    def test_a_host_built_with_find_package_projects_a_demo_folder(self):
        demo = ARGS.work / "demo"
        run([PREFIX / "bin/tds", "demo", demo, "--employees", "3"], cwd=ARGS.work)
        # What the demo's own projection wrote; the host's run must write the same.
        temp = demo / "temp.db"
        expected = {table: rows(temp, f"SELECT * FROM {table}") for table in RESULT_TABLES}
        self.assertTrue(expected["ProjectionReport"])
        # Back to the tables as they were before that run, their counters too.
        with sqlite3.connect(temp) as connection:
            for table in RESULT_TABLES:
                connection.execute(f"DELETE FROM {table}")
                connection.execute("DELETE FROM sqlite_sequence WHERE name = ?", (table,))

        build = ARGS.work / "host-build"
        configure = [ARGS.cmake, "-S", SOURCE, "-B", build, "-G", ARGS.generator,
                     f"-DCMAKE_PREFIX_PATH={PREFIX}", f"-DCMAKE_CXX_COMPILER={ARGS.cxx}",
                     f"-DCMAKE_CXX_FLAGS={ARGS.flags}", "-DCMAKE_BUILD_TYPE=Debug"]
        if ARGS.launcher:
            configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={ARGS.launcher}")
        run(configure)
        cache = (build / "CMakeCache.txt").read_text()
        self.assertIn(f"kestrum_DIR:PATH={PREFIX / 'lib/cmake/kestrum'}", cache)
        # Every installed header compiles on its own, and the host links.
        run([ARGS.cmake, "--build", build])
        self.assertTrue(list((build / "CMakeFiles/installed_headers.dir").rglob("*.o")))

        result = run([build / "host_example", demo, YEAR], cwd=ARGS.work)
        lines = result.stdout.splitlines()
        progress = [line[len("progress "):] for line in lines if line.startswith("progress ")]
        self.assertIn("Calculating 3/3. Empid - E0003", progress)
        self.assertEqual(progress[-1], "Finishing Process...")
        self.assertIn("employees 3", lines)
        for table in RESULT_TABLES:
            self.assertEqual(rows(temp, f"SELECT * FROM {table}"), expected[table], table)
        taxed = [line.split()[1] for line in lines if line.startswith("tax ")]
        self.assertEqual(taxed, ["E0001", "E0002", "E0003"])

    def test_a_host_built_with_the_pkg_config_flags_runs(self):
        env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / "lib/pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "kestrum"], env=env).stdout.split()
        program = ARGS.work / "host_example_pc"
        run([ARGS.cxx, "-std=c++20", *shlex.split(ARGS.flags), SOURCE / "host_example.cpp",
             *flags, "-o", program])
        env = dict(os.environ, LD_LIBRARY_PATH=str(PREFIX / "lib"))
        result = run([program], env=env, check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("usage: host_example", result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--launcher", default="")
    parser.add_argument("--flags", default="")
    parser.add_argument("--generator", default="Ninja")
    ARGS = parser.parse_args()
    shutil.rmtree(ARGS.work, ignore_errors=True)
    ARGS.work.mkdir(parents=True)
    PREFIX = ARGS.work / "prefix"
    run([ARGS.cmake, "--install", ARGS.build, "--prefix", PREFIX])
    suite = unittest.TestSuite()
    for case in (InstalledPackage, OutsideHost):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
