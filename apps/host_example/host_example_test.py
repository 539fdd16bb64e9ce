#!/usr/bin/env python3
"""Payroll programs built outside this tree against the installed kestrum.

cmake --install into a fresh prefix; then a separate CMake project
(apps/host_example) finds the package with find_package(kestrum) and builds
its hosts. Tier external: every installed header compiles on its own under
-Wall -Wextra -Werror through plain -I (g++ and clang), a program that uses
every declaration they leave to the library links with it, the libraries
export nothing else; a host projects a
demo folder's tax through TDSMain::ShowESSModule, and the hosts also build
with the flags pkg-config gives. Tier display: on a private X server, the
window hosts (host_windows without Qt of its own, qt_host with its own
QApplication and main window) open the projection and income-tax settings
windows, which a clerk preloaded into them works with real clicks and keys.

Run by CTest as
  host_example_test.py --cmake <cmake> --build <build folder> --work <work folder>
      --cxx <c++ compiler> [--launcher <compiler launcher>] [--flags <compiler flags>]
      [--generator <cmake generator>] [--tier external|display]
"""
import argparse
import json
import os
import pathlib
import re
import select
import shlex
import shutil
import signal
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
# Names the library keeps to itself: the statement cache's probes, schema
# scripts, the headless driver's user actions, a private refresh.
HIDDEN_MEMBERS = ("tds::db::Database::CachedStatementCount", "tds::db::Database::HoldsStatement",
                  "tds::db::Database::ExecuteScript", "tds::db::QueryDefs::Create",
                  "tds::vb::Variant::debugText", "tds::ui::Control::click",
                  "tds::ui::Control::dblClick", "tds::ui::Control::pressKey",
                  "tds::ui::Control::mouseDown", "tds::ui::Control::mouseMove",
                  "tds::ui::Control::mouseUp", "tds::ui::Control::userAction",
                  "tds::TDSMain::refreshSettingsCopy")


def run(args, cwd=None, env=None, check=True, timeout=900):
    result = subprocess.run([str(a) for a in args], cwd=cwd, env=env, capture_output=True,
                            text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def rows(database, sql):
    with sqlite3.connect(database) as connection:
        return sorted(connection.execute(sql).fetchall(), key=repr)


def library_names(library):
    """The demangled names a shared library exports."""
    symbols = run(["nm", "-DC", "--defined-only", library]).stdout
    return [line.split(" ", 2)[2] for line in symbols.splitlines() if line.count(" ") >= 2]


def header_declarations(header_root):
    """What the installed headers export for a host, namespace-qualified:
    (exported classes, exported free functions). Declarations the component's
    own build alone sees (#ifdef TDS_COMPONENT_BUILD) are not a host's."""
    classes, functions = set(), set()
    for header in header_root.rglob("*.h"):
        namespace, hidden = "", False
        for line in header.read_text().splitlines():
            stripped = line.strip()
            if stripped == "#ifdef TDS_COMPONENT_BUILD":
                hidden = True
                continue
            if hidden:
                hidden = stripped != "#endif"
                continue
            opened = re.match(r"namespace ([\w:]+) \{", line)
            if opened:
                namespace = opened.group(1)
                continue
            if line.startswith("}  // namespace"):
                namespace = ""
                continue
            marked = re.match(r"(?:class|struct) KESTRUM_EXPORT (\w+)", line)
            if marked:
                classes.add(f"{namespace}::{marked.group(1)}")
                continue
            marked = re.match(r"\s*KESTRUM_EXPORT [^(]*?\b(\w+)\(", line)
            if marked:
                functions.add(f"{namespace}::{marked.group(1)}")
    return classes, functions


# The kinds of declaration a host calls, and the templates, which a header
# defines whole for the host's compiler to make what it uses of them.
FUNCTION_KINDS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl",
                  "CXXConversionDecl"}
TEMPLATE_KINDS = {"FunctionTemplateDecl", "ClassTemplateDecl", "VarTemplateDecl",
                  "ClassTemplatePartialSpecializationDecl", "TypeAliasTemplateDecl"}


def callable_declarations(include_dirs, headers, work):
    """The link names of everything the headers let a host call or use that
    they do not define themselves: functions, members of a public part of a
    class, constructors, destructors and static data, declared in namespace
    tds and defined in no header. Read from clang's syntax tree of a file that
    includes every header, as a host's compiler sees them."""
    source = work / "all_headers.cpp"
    source.write_text("".join(f"#include <{h}>\n" for h in headers))
    dump = run(["clang++", "-std=c++20", "-fsyntax-only", *[f"-I{d}" for d in include_dirs],
                "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=tds", source]).stdout
    declared, defined_here = set(), set()

    def walk(node, reachable, member):
        kind = node.get("kind")
        if kind in TEMPLATE_KINDS or node.get("isImplicit"):
            return
        if kind in FUNCTION_KINDS or kind == "VarDecl":
            name = node.get("mangledName")
            if not name:
                return
            body = any(c.get("kind") == "CompoundStmt" for c in node.get("inner", []))
            storage = member or node.get("storageClass") == "extern"
            if (body or node.get("explicitlyDefaulted") or node.get("explicitlyDeleted")
                    or node.get("pure") or node.get("constexpr") or node.get("inline")
                    or (kind == "VarDecl" and ("init" in node or not storage))):
                defined_here.add(name)
            elif reachable:
                declared.add(name)
            return
        if kind == "CXXRecordDecl":
            access = "public" if node.get("tagUsed") in ("struct", "union") else "private"
            for child in node.get("inner", []):
                if child.get("kind") == "AccessSpecDecl":
                    access = child["access"]
                else:
                    walk(child, reachable and access == "public", True)
            return
        for child in node.get("inner", []):
            walk(child, reachable, member)

    # The dump is one JSON object per declaration the filter names.
    decoder, at = json.JSONDecoder(), 0
    while True:
        while at < len(dump) and dump[at].isspace():
            at += 1
        if at >= len(dump):
            break
        node, at = decoder.raw_decode(dump, at)
        walk(node, True, False)
    return sorted(declared - defined_here)


def link_every_declaration(names, libraries, library_dir, work):
    """Links (and runs) a program that takes the address of every name,
    against the libraries alone, every name bound when the program starts.
    Gives the linker's or the program's complaint, "" when all is well."""
    source = work / "every_declaration.cpp"
    program = work / "every_declaration"
    refs = "".join(f'extern "C" void every_declaration_{i}() __asm__("{name}");\n'
                   for i, name in enumerate(names))
    table = "".join(f"    &every_declaration_{i},\n" for i in range(len(names)))
    source.write_text(f"{refs}void (*const volatile every_declaration[])() = {{\n{table}}};\n"
                      "int main() { return every_declaration[0] == nullptr; }\n")
    built = run([ARGS.cxx, *shlex.split(ARGS.flags), source, "-o", program, f"-L{library_dir}",
                 *[f"-l{library}" for library in libraries], f"-Wl,-rpath,{library_dir}",
                 "-Wl,-z,now"], check=False)
    if built.returncode != 0:
        return subprocess.run(["c++filt"], input=built.stderr, text=True, capture_output=True,
                              timeout=60).stdout
    ran = run([program], check=False)
    return "" if ran.returncode == 0 else ran.stderr or f"ended with {ran.returncode}"


def defined(names, function):
    return any(re.match(re.escape(function) + r"(?:\(|\[abi)", n) for n in names)


class InstalledPackage(unittest.TestCase):
    def test_the_libraries_their_links_and_the_package_files(self):
        lib = PREFIX / "lib"
        for name in ("kestrum", "kestrum-desktop"):
            with self.subTest(library=name):
                self.assertEqual(os.readlink(lib / f"lib{name}.so"), f"lib{name}.so.1")
                self.assertEqual(os.readlink(lib / f"lib{name}.so.1"), f"lib{name}.so.1.0.0")
                dynamic = run(["readelf", "-d", lib / f"lib{name}.so.1.0.0"]).stdout
                self.assertIn(f"Library soname: [lib{name}.so.1]", dynamic)
                env = dict(os.environ, PKG_CONFIG_PATH=str(lib / "pkgconfig"))
                self.assertEqual(run(["pkg-config", "--modversion", name], env=env).stdout.strip(),
                                 "1.0.0")
                # Qt is loaded by the library with the windows, and by it alone.
                loads_qt = "libQt6Widgets" in run(["ldd", lib / f"lib{name}.so"]).stdout
                self.assertEqual(loads_qt, name == "kestrum-desktop")
        for name in ("kestrumConfig.cmake", "kestrumConfigVersion.cmake", "kestrumTargets.cmake"):
            self.assertTrue((lib / "cmake/kestrum" / name).is_file(), name)
        for header in ("host/tds_main.h", "platform/db/database.h", "platform/ui/label.h",
                       "platform/vb/variant.h", "platform/ui/qt/desktop.h"):
            self.assertTrue((PREFIX / "include/kestrum" / header).is_file(), header)
        # The program's messages point a developer at the host's guide.
        self.assertTrue((PREFIX / "share/doc/kestrum/host.md").is_file())

    def test_every_installed_header_compiles_alone_without_a_warning(self):
        flags = ["-std=c++20", "-Wall", "-Wextra", "-Werror", "-fsyntax-only",
                 f"-I{PREFIX / 'include'}"]
        headers = sorted((PREFIX / "include/kestrum").rglob("*.h"))
        self.assertTrue(headers)
        for compiler in ("g++", "clang++"):
            for header in headers:
                relative = header.relative_to(PREFIX / "include")
                with self.subTest(compiler=compiler, header=str(relative)):
                    result = subprocess.run([compiler, *flags, "-x", "c++", "-"],
                                            input=f"#include <{relative}>\n", text=True,
                                            capture_output=True, timeout=300)
                    self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_libraries_export_what_their_headers_declare_and_nothing_else(self):
        classes, functions = header_declarations(PREFIX / "include/kestrum")
        self.assertIn("tds::TDSMain", classes)
        self.assertIn("tds::db::RowView", classes)
        self.assertIn("tds::ui::qt::ShowWindowsOnDesktop", functions)
        for library in ("libkestrum.so", "libkestrum-desktop.so"):
            names = library_names(PREFIX / "lib" / library)
            print(f"\n{library}: {len(names)} exported symbols", file=sys.stderr)

            def shown(name):
                name = re.sub(r"^(?:typeinfo name for |typeinfo for |vtable for |VTT for |"
                              r"(?:non-)?virtual thunk to )", "", name)
                # The library's version, and in a sanitized build the leaks its
                # sanitizer is not to count.
                return (name in ("kestrum_version", "__lsan_default_suppressions")
                        or any(re.match(re.escape(c) + r"(?:::|<|$)", name) for c in classes)
                        or any(defined([name], f) for f in functions))

            with self.subTest(library=library):
                self.assertEqual([n for n in names if not shown(n)], [])
                # The stand-in host's table builders, its demo and the test
                # fixtures stay out, and so do the members only the
                # component's own build declares.
                for hidden in ("tds::schema::", "tds::testing::", "tds::app::", "sampleEmployee"):
                    self.assertEqual([n for n in names if hidden in n], [], hidden)
                for member in HIDDEN_MEMBERS:
                    self.assertFalse(defined(names, member), member)

    def test_a_program_using_every_declaration_of_the_headers_links(self):
        root = PREFIX / "include"
        headers = sorted(str(h.relative_to(root)) for h in (root / "kestrum").rglob("*.h"))
        work = ARGS.work / "every_declaration"
        work.mkdir(exist_ok=True)
        names = callable_declarations([root], headers, work)
        readable = subprocess.run(["c++filt"], input="\n".join(names), text=True,
                                  capture_output=True, timeout=60).stdout
        readable = readable.replace("[abi:cxx11]", "").splitlines()
        print(f"\n{len(names)} declarations a host can call", file=sys.stderr)
        self.assertIn("tds::db::RowView::Text(int) const", readable)
        self.assertIn("tds::db::RowInserter::Flush()", readable)
        self.assertIn("tds::ui::qt::ShowWindowsOnDesktop()", readable)
        self.assertFalse([n for n in readable if "refreshSettingsCopy" in n or "::click(" in n])
        # A host that shows no window links kestrum alone; one that does
        # links both.
        windows = [n for n in names if n.startswith("_ZN3tds2ui2qt")]
        without_windows = [n for n in names if n not in windows]
        self.assertEqual(link_every_declaration(without_windows, ["kestrum"], PREFIX / "lib", work),
                         "")
        self.assertEqual(link_every_declaration(names, ["kestrum-desktop", "kestrum"],
                                                PREFIX / "lib", work), "")

    def test_the_link_check_names_a_declaration_its_library_keeps_to_itself(self):
        work = ARGS.work / "kept_to_itself"
        (work / "include").mkdir(parents=True, exist_ok=True)
        (work / "include/kept.h").write_text(
            "namespace tds {\n"
            "__attribute__((visibility(\"default\"))) int Shown(int);\n"
            "int Kept(int);\n"
            "}  // namespace tds\n")
        (work / "kept.cpp").write_text('#include "kept.h"\n'
                                      "int tds::Shown(int v) { return Kept(v); }\n"
                                      "int tds::Kept(int v) { return v + 1; }\n")
        run([ARGS.cxx, *shlex.split(ARGS.flags), "-shared", "-fPIC", "-fvisibility=hidden",
             f"-I{work / 'include'}", work / "kept.cpp", "-o", work / "libkept.so"])
        names = callable_declarations([work / "include"], ["kept.h"], work)
        self.assertEqual(len(names), 2)
        complaint = link_every_declaration(names, ["kept"], work, work)
        self.assertIn("undefined reference to `tds::Kept(int)'", complaint)
        self.assertNotIn("tds::Shown", complaint)


def demo_before_its_run(folder):
    """A three-employee demo folder with its projection's results emptied, as
    before that run, their counters too; returns what that run wrote."""
    run([PREFIX / "bin/tds", "demo", folder, "--employees", "3"], cwd=ARGS.work)
    temp = folder / "temp.db"
    expected = {table: rows(temp, f"SELECT * FROM {table}") for table in RESULT_TABLES}
    with sqlite3.connect(temp) as connection:
        for table in RESULT_TABLES:
            connection.execute(f"DELETE FROM {table}")
            connection.execute("DELETE FROM sqlite_sequence WHERE name = ?", (table,))
    return expected


def build_hosts(clerk=False):
    """The example hosts built from the installed package with CMake; the build folder."""
    build = ARGS.work / ("host-build-clerk" if clerk else "host-build")
    if (build / "CMakeCache.txt").is_file():
        return build
    configure = [ARGS.cmake, "-S", SOURCE, "-B", build, "-G", ARGS.generator,
                 f"-DCMAKE_PREFIX_PATH={PREFIX}", f"-DCMAKE_CXX_COMPILER={ARGS.cxx}",
                 f"-DCMAKE_CXX_FLAGS={ARGS.flags}", "-DCMAKE_BUILD_TYPE=Debug",
                 f"-DHOST_EXAMPLE_CLERK={'ON' if clerk else 'OFF'}"]
    if ARGS.launcher:
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={ARGS.launcher}")
    run(configure)
    run([ARGS.cmake, "--build", build])
    return build


class OutsideHost(unittest.TestCase):
    def test_a_host_built_with_find_package_projects_a_demo_folder(self):
        demo = ARGS.work / "demo"
        expected = demo_before_its_run(demo)
        self.assertTrue(expected["ProjectionReport"])
        build = build_hosts()
        cache = (build / "CMakeCache.txt").read_text()
        self.assertIn(f"kestrum_DIR:PATH={PREFIX / 'lib/cmake/kestrum'}", cache)
        # Every installed header compiles on its own, and the hosts link.
        self.assertTrue(list((build / "CMakeFiles/installed_headers.dir").rglob("*.o")))
        for program in ("host_example", "host_windows", "qt_host"):
            self.assertTrue((build / program).is_file(), program)

        temp = demo / "temp.db"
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

    def test_the_hosts_built_with_the_pkg_config_flags_run(self):
        env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / "lib/pkgconfig"))
        library_path = dict(os.environ, LD_LIBRARY_PATH=str(PREFIX / "lib"))
        for display in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            library_path.pop(display, None)
        for package, source, refusal in (
                ("kestrum", "host_example.cpp", "usage: host_example"),
                ("kestrum-desktop", "host_windows.cpp", "no display to show the windows on")):
            with self.subTest(package=package):
                flags = run(["pkg-config", "--cflags", "--libs", package], env=env).stdout.split()
                program = ARGS.work / f"{package}_pc"
                run([ARGS.cxx, "-std=c++20", "-Wall", "-Wextra", "-Werror",
                     *shlex.split(ARGS.flags), SOURCE / source, *flags, "-o", program])
                args = [program] if package == "kestrum" else [program, ARGS.work]
                result = run(args, env=library_path, check=False)
                self.assertEqual(result.returncode, 2 if package == "kestrum" else 1,
                                 result.stderr)
                self.assertIn(refusal, result.stderr)


def dead_display():
    """A display number no X server on this machine serves."""
    for number in range(150, 400):
        if not (pathlib.Path(f"/tmp/.X11-unix/X{number}").exists()
                or pathlib.Path(f"/tmp/.X{number}-lock").exists()):
            return f":{number}"
    raise AssertionError("every display number is taken")


# A payroll program that shows the component's windows when it can and goes
# on without them when it cannot.
CARRIES_ON = r"""
#include <iostream>

#include <kestrum/platform/ui/qt/desktop.h>

int main() {
    const bool shown = tds::ui::qt::ShowWindowsOnDesktop();
    std::cout << (shown ? "windows" : "no windows") << "\n"
              << "why: " << tds::ui::qt::WhyNoDesktop() << "\n"
              << "the payroll goes on" << std::endl;
    return 0;
}
"""


class NoDesktop(unittest.TestCase):
    def test_a_display_nobody_serves_leaves_the_host_running(self):
        # A stale DISPLAY (an ssh session's, its server gone) and an empty
        # one: the call answers false with the reason and the host goes on.
        source = ARGS.work / "carries_on.cpp"
        source.write_text(CARRIES_ON)
        program = ARGS.work / "carries_on"
        env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / "lib/pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "kestrum-desktop"], env=env).stdout
        run([ARGS.cxx, "-std=c++20", *shlex.split(ARGS.flags), source, *flags.split(),
             f"-Wl,-rpath,{PREFIX / 'lib'}", "-o", program])
        bare = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        display = dead_display()
        # A WAYLAND_DISPLAY that names no compositor (a session's, gone), with
        # no X display or a dead one: Qt would end the program on it.
        wayland = "the Wayland display 'nothing' that WAYLAND_DISPLAY names: no compositor"
        for given, reason in (({"DISPLAY": display}, f"the display '{display}' that DISPLAY "
                                                     "names: no X server answers there"),
                              ({"DISPLAY": ""}, "DISPLAY is not set"),
                              ({"WAYLAND_DISPLAY": "nothing"}, wayland),
                              ({"WAYLAND_DISPLAY": "nothing", "DISPLAY": display}, wayland)):
            with self.subTest(**given):
                result = run([program], env=dict(bare, **given), check=False)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[0], "no windows")
                self.assertIn(reason, lines[1])
                self.assertEqual(lines[2], "the payroll goes on")


class PrivateDisplay:
    """Xvfb on a display number it picks itself."""

    def __enter__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-dpi", "96", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while select.select([read], [], [], 30)[0]:
            c = os.read(read, 1)
            if not c or c == b"\n":
                break
            number += c
        os.close(read)
        if not number:
            self.server.kill()
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number.decode()
        return self

    def __exit__(self, *exc):
        self.server.send_signal(signal.SIGTERM)
        self.server.wait(timeout=30)


class WindowHosts(unittest.TestCase):
    def test_each_host_opens_the_windows_and_a_clerk_projects_by_clicks(self):
        build = build_hosts(clerk=True)
        with PrivateDisplay() as display:
            for program in ("host_windows", "qt_host"):
                with self.subTest(host=program):
                    demo = ARGS.work / f"demo-{program}"
                    demo_before_its_run(demo)
                    env = dict(os.environ, DISPLAY=display.display, QT_QPA_PLATFORM="xcb",
                               LD_PRELOAD=str(build / "libclerk.so"))
                    env.pop("WAYLAND_DISPLAY", None)
                    # The clerk is preloaded ahead of the sanitizer's runtime.
                    env["ASAN_OPTIONS"] = ":".join(
                        filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
                    result = run([build / program, demo, YEAR], cwd=ARGS.work, env=env,
                                 check=False, timeout=600)
                    clerk = [line[len("clerk: "):] for line in result.stderr.splitlines()
                             if line.startswith("clerk: ")]
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual([c for c in clerk if c.startswith(("message", "gave up"))],
                                     [])
                    host_steps = ["the host opens the projection window",
                                  "the host opens the settings window", "the host window closed"]
                    steps = ["the host opens the projection window", "Process Projection",
                             "Enter in the constraint dialog", "All Employees ticked",
                             "OK in the employee dialog", "the summary closed",
                             "the projection window closed", "the host opens the settings window",
                             "the settings window closed", "the host window closed"]
                    if program == "host_windows":
                        steps = [step for step in steps if step not in host_steps]
                    self.assertEqual([c for c in clerk if c in steps], steps)
                    lines = result.stdout.splitlines()
                    returned = [line for line in lines if line.startswith("returned ")]
                    self.assertEqual(returned, ["returned ShowProjectionWindow",
                                                "returned ShowIncomeTaxSettings"])
                    # The window's run wrote every employee's projection.
                    taxed = [line.split()[1] for line in lines if line.startswith("tax ")]
                    self.assertEqual(taxed, ["E0001", "E0002", "E0003"])
                    employees = rows(demo / "temp.db",
                                     "SELECT DISTINCT EmpId FROM ProjectionReport")
                    self.assertEqual(employees, [("E0001",), ("E0002",), ("E0003",)])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--launcher", default="")
    parser.add_argument("--flags", default="")
    parser.add_argument("--generator", default="Ninja")
    parser.add_argument("--tier", default="external", choices=("external", "display"))
    ARGS = parser.parse_args()
    shutil.rmtree(ARGS.work, ignore_errors=True)
    ARGS.work.mkdir(parents=True)
    PREFIX = ARGS.work / "prefix"
    run([ARGS.cmake, "--install", ARGS.build, "--prefix", PREFIX])
    suite = unittest.TestSuite()
    cases = ((InstalledPackage, OutsideHost, NoDesktop) if ARGS.tier == "external"
             else (WindowHosts,))
    for case in cases:
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
