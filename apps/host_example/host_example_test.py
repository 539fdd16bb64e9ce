#!/usr/bin/env python3
"""Payroll programs built outside this tree against the installed kestrum.

cmake --install into a fresh prefix; then a separate CMake project
(apps/host_example) finds the package with find_package(kestrum) and builds
its hosts. Tier external: every installed header compiles on its own under
-Wall -Wextra -Werror through plain -I (g++ and clang), a program that uses
every declaration they leave to the library links with it, the libraries
export nothing else; a host projects a
demo folder's tax through TDSMain::ShowESSModule, and the hosts also build
with the flags pkg-config gives; a payroll program's calls hear every failure
the component reports and the cause of a host's first mistakes, and the
desktop answers every environment without ending the program. Tier display: on a private X server, the
window hosts (host_windows without Qt of its own, qt_host with its own
QApplication and main window) open the projection and income-tax settings
windows, which a clerk preloaded into them works with real clicks and keys.

Run by CTest as
  host_example_test.py --cmake <cmake> --build <build folder> --work <work folder>
      --cxx <c++ compiler> [--launcher <compiler launcher>] [--flags <compiler flags>]
      [--generator <cmake generator>] --group <one TestCase class below>
one test of CTest per group (kestrum_host_example_<group> in the external
tier, kestrum_host_windows_<group> in the display tier), each in a work folder
of its own, so that the groups run side by side.
"""
import argparse
import concurrent.futures
import contextlib
import json
import os
import pathlib
import re
import select
import shlex
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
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


def run(args, cwd=None, env=None, check=True, timeout=900, **more):
    result = subprocess.run([str(a) for a in args], cwd=cwd, env=env, capture_output=True,
                            text=True, timeout=timeout, **more)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def every_table(database):
    """Every row of every table of `database`, table by table."""
    with contextlib.closing(sqlite3.connect(database)) as connection:
        names = [n for (n,) in connection.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        return {n: connection.execute(f'SELECT * FROM "{n}" ORDER BY rowid').fetchall()
                for n in names}


def rows(database, sql):
    with sqlite3.connect(database) as connection:
        return sorted(connection.execute(sql).fetchall(), key=repr)


# The tags the compiler adds to a demangled name: the standard library's
# "[abi:cxx11]" and the database layer's mark of what runs SQL, "[abi:sql]".
ABI_TAG = re.compile(r"\[abi:[A-Za-z0-9_]+\]")


def library_names(library):
    """The demangled names a shared library exports, as the headers write
    them: without the ABI tags ("[abi:sql]", "[abi:cxx11]") the compiler adds."""
    symbols = run(["nm", "-DC", "--defined-only", library]).stdout
    return [ABI_TAG.sub("", line.split(" ", 2)[2]) for line in symbols.splitlines()
            if line.count(" ") >= 2]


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
            # Other marks may stand beside the export's (TDS_RUNS_SQL).
            marked = re.match(r"(?:class|struct) (?:[A-Z_]+ )*KESTRUM_EXPORT (?:[A-Z_]+ )*(\w+)",
                              line)
            if marked:
                classes.add(f"{namespace}::{marked.group(1)}")
                continue
            marked = re.match(r"\s*(?:[A-Z_]+ )*KESTRUM_EXPORT [^(]*?\b(\w+)\(", line)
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
        # The program the libraries read workbooks in, where they look for it.
        reader = PREFIX / "libexec/kestrum/kestrum-xls-read"
        self.assertTrue(os.access(reader, os.X_OK), reader)
        not_a_workbook = ARGS.work / "not-a-workbook.xls"
        not_a_workbook.write_text("Emp Code,Amount\n")
        refused = run([reader, not_a_workbook], check=False)
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("cannot be read as an Excel workbook", refused.stdout)

    def test_every_installed_header_compiles_alone_without_a_warning(self):
        flags = ["-Wall", "-Wextra", "-Werror", "-fsyntax-only", f"-I{PREFIX / 'include'}"]
        headers = sorted((PREFIX / "include/kestrum").rglob("*.h"))
        self.assertTrue(headers)
        installed = {str(h.relative_to(PREFIX / "include/kestrum")) for h in headers}

        def compile_alone(compiler, standard, header):
            relative = header.relative_to(PREFIX / "include")
            return subprocess.run([compiler, *standard, *flags, "-x", "c++", "-"],
                                  input=f"#include <{relative}>\n", text=True,
                                  capture_output=True, timeout=300)

        # Under C++20 with g++ and clang, and under g++'s own default (C++17
        # on Debian), where the first thing it says is what the headers need;
        # the compilers run side by side.
        runs = [(compiler, standard, header) for header in headers
                for compiler, standard in (("g++", ["-std=c++20"]), ("clang++", ["-std=c++20"]),
                                           ("g++", []))]
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            results = list(pool.map(lambda r: compile_alone(*r), runs))
        for (compiler, standard, header), result in zip(runs, results):
            with self.subTest(compiler=compiler, standard=standard,
                              header=str(header.relative_to(PREFIX / "include"))):
                if standard:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    continue
                first = next(line for line in result.stderr.splitlines() if "error:" in line)
                self.assertIn("the headers of kestrum need C++20", first)
        # A header names, in its comments too, only headers installed with it.
        for header in headers:
            for named in re.findall(r"[\w/]+\.h\b", header.read_text()):
                named = named.removeprefix("kestrum/")
                self.assertTrue(named in installed or any(i.endswith("/" + named)
                                                          for i in installed),
                                f"{header.name} names {named}")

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
        readable = ABI_TAG.sub("", readable).splitlines()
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
                # The flags carry the standard the headers need.
                flags = run(["pkg-config", "--cflags", "--libs", package], env=env).stdout.split()
                templates = run(["pkg-config", "--variable=templatesdir", package],
                                env=env).stdout.strip()
                self.assertTrue((pathlib.Path(templates) / "Declaration_1617.rpt").is_file())
                program = ARGS.work / f"{package}_pc"
                run([ARGS.cxx, "-Wall", "-Wextra", "-Werror", *shlex.split(ARGS.flags),
                     f'-DKESTRUM_TEMPLATES="{templates}"', SOURCE / source, *flags, "-o", program])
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
# on without them when it cannot: it asks first, as a Qt program must, then
# installs the windows; where there are none, a window it asks for all the
# same says why.
CARRIES_ON = r"""
#include <iostream>
#include <stdexcept>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/os/component_folder.h>
#include <kestrum/platform/ui/qt/desktop.h>

int main(int, char** argv) {
    const bool can = tds::ui::qt::CanShowWindowsOnDesktop();
    const bool shown = tds::ui::qt::ShowWindowsOnDesktop();
    std::cout << "can " << can << "\n"
              << (shown ? "windows" : "no windows") << "\n"
              << "why: " << tds::ui::qt::WhyNoDesktop() << std::endl;
    if (!shown) {
        tds::os::setComponentFolder(argv[1]);
        tds::TDSMain tdsMain;
        try {
            tdsMain.ShowRptDeclaration();
        } catch (const std::exception& e) {
            std::cout << "window: " << e.what() << std::endl;
        }
    }
    std::cout << "the payroll goes on" << std::endl;
    return 0;
}
"""


class NoDesktop(unittest.TestCase):
    def test_every_environment_is_answered_and_the_host_goes_on(self):
        # A stale DISPLAY (an ssh session's, its server gone), an empty one, a
        # Wayland session's leftover, and platforms Qt cannot start on or has
        # no plugin for: the check and the call agree, answer false with the
        # reason, a window asked for all the same says it, and the host goes
        # on (Qt would end it, exit 134, on every one but the first two).
        program = build_with_pkg_config("carries_on", CARRIES_ON, "kestrum-desktop")
        bare = without_display()
        display = dead_display()
        runtime = ARGS.work / "runtime"
        runtime.mkdir()
        folder = ARGS.work / "carries-on-folder"
        folder.mkdir()
        # A WAYLAND_DISPLAY that names no compositor (a session's, gone), with
        # no X display or a dead one: Qt would end the program on it.
        wayland = "the Wayland display 'nothing' that WAYLAND_DISPLAY names: no compositor"
        platform = "the platform '{}' that QT_QPA_PLATFORM names: "
        missing = platform + "the toolkit has no platform of that name"
        elsewhere = platform + "the component's windows are shown on X (xcb), Wayland"
        for given, reason in (
                ({"DISPLAY": display}, f"the display '{display}' that DISPLAY "
                                       "names: no X server answers there"),
                ({"DISPLAY": ""}, "DISPLAY is not set"),
                ({"WAYLAND_DISPLAY": "nothing"}, wayland),
                ({"WAYLAND_DISPLAY": "nothing", "DISPLAY": display}, wayland),
                ({"QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": str(runtime)},
                 "the Wayland display 'wayland-0' (the default one: WAYLAND_DISPLAY is not "
                 "set): no compositor answers there"),
                ({"QT_QPA_PLATFORM": "bogus", "DISPLAY": display}, missing.format("bogus")),
                ({"QT_QPA_PLATFORM": "bogus"}, missing.format("bogus")),
                ({"QT_QPA_PLATFORM": "xcb ", "DISPLAY": display}, missing.format("xcb ")),
                ({"QT_QPA_PLATFORM": "eglfs", "DISPLAY": display}, elsewhere.format("eglfs")),
                ({"QT_QPA_PLATFORM": "minimalegl", "DISPLAY": display},
                 elsewhere.format("minimalegl")),
                ({"QT_QPA_PLATFORM": f"linuxfb:fb={ARGS.work}/no-fb", "DISPLAY": display},
                 f"the framebuffer '{ARGS.work}/no-fb' of the platform linuxfb"),
                ({"QT_QPA_PLATFORM": "offscreen"}, None)):
            with self.subTest(**given):
                result = run([program, folder], env=dict(bare, **given), check=False)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[-1], "the payroll goes on")
                if reason is None:  # windows drawn for nobody, as tests want them
                    self.assertEqual(lines[:2], ["can 1", "windows"])
                    continue
                self.assertEqual(lines[:2], ["can 0", "no windows"])
                self.assertIn(reason, lines[2])
                why = lines[2][len("why: "):]
                self.assertEqual(lines[3], "window: no user interface installed: cannot show "
                                           "modal window FrmCrystalReportPreview, as there is no "
                                           f"display to show it on ({why})")


class SilentListener:
    """A port of the loopback that takes connections and never says a word,
    at a display's TCP port (6000 and its number): its DISPLAY is
    127.0.0.1:<number>."""

    def __enter__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        for number in range(20, 100):
            try:
                self.socket.bind(("127.0.0.1", 6000 + number))
            except OSError:
                continue
            self.socket.listen(16)
            self.display = f"127.0.0.1:{number}"
            return self
        raise AssertionError("no display port of 127.0.0.1 is free")

    def __exit__(self, *exc):
        self.socket.close()


class DisplayThatNeverAnswers(unittest.TestCase):
    def test_each_host_is_answered_in_seconds_and_goes_on(self):
        # An X server stopped with kill -STOP and another program at a
        # display's TCP port take the connection and never answer, where Qt
        # would wait for good; QT_QPA_PLATFORM of separators alone names no
        # platform, where Qt would end the program (exit 134). The host
        # without Qt of its own, the shipped window hosts and tds gui are each
        # answered within seconds with the reason, and the question and the
        # call agree.
        carries_on = build_with_pkg_config("carries_on", CARRIES_ON, "kestrum-desktop")
        build = build_hosts()
        folder = ARGS.work / "silent-demo"
        run([PREFIX / "bin/tds", "demo", folder, "--employees", "3"], cwd=ARGS.work)
        silent = ("that DISPLAY names: something takes the connection there but does not "
                  "answer within 5 seconds")
        with PrivateDisplay(stopped=True) as stopped, SilentListener() as listener:
            environments = (
                ({"DISPLAY": stopped.display}, f"the display '{stopped.display}' {silent}"),
                ({"DISPLAY": listener.display}, f"the display '{listener.display}' {silent}"),
                ({"QT_QPA_PLATFORM": ";"}, 'QT_QPA_PLATFORM is set to ";", which names no '
                                           "platform"),
                ({"QT_QPA_PLATFORM": ";;", "DISPLAY": stopped.display},
                 'QT_QPA_PLATFORM is set to ";;", which names no platform'))
            for given, reason in environments:
                env = dict(without_display(), **given)
                with self.subTest(host="carries_on", **given):
                    result = run([carries_on, folder], env=env, check=False, timeout=60)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    lines = result.stdout.splitlines()
                    self.assertEqual(lines[:2], ["can 0", "no windows"])
                    self.assertIn(reason, lines[2])
                    self.assertEqual(lines[-1], "the payroll goes on")
                for host, args in (("host_windows", [build / "host_windows", folder, YEAR]),
                                   ("qt_host", [build / "qt_host", folder, YEAR]),
                                   ("tds gui", [PREFIX / "bin/tds", "gui", folder])):
                    with self.subTest(host=host, **given):
                        result = run(args, cwd=ARGS.work, env=env, check=False, timeout=60)
                        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                        self.assertIn(reason, result.stderr)


def build_with_pkg_config(name, text, package, *defines, also=()):
    """A program of one source file built with `package`'s pkg-config flags
    alone (and those of the system's packages `also`), once."""
    program = ARGS.work / name
    if program.is_file():
        return program
    source = ARGS.work / f"{name}.cpp"
    source.write_text(text)
    env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / "lib/pkgconfig"))
    flags = run(["pkg-config", "--cflags", "--libs", package, *also], env=env).stdout
    run([ARGS.cxx, *shlex.split(ARGS.flags), *defines, source, *flags.split(),
         f"-Wl,-rpath,{PREFIX / 'lib'}", "-o", program])
    return program


def closed_port():
    """A port of the loopback nobody listens on (taken and given back)."""
    import socket
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        return taken.getsockname()[1]


def mail_to_port(folder, port):
    """Has the folder's mail runs go to `port` of its mail server."""
    settings = folder / "Qelvarpayvalues.ini"
    text = re.sub(r"(?m)^SMTPPORT=.*$", f"SMTPPORT={port}", settings.read_text())
    settings.write_text(text)


def without_display():
    """This environment without any display of its own."""
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR",
                         "XDG_SESSION_TYPE", "QT_QPA_FB_DRM")}


# A payroll program's calls, one step after another, each told as it ends:
#   <step> returned | <step> failed <number> [(shown|unseen)]: <description>
#   | <step> stopped: <what the exception says>
# Steps: open (the component on the folder: TDSMain, the three databases, the
# context, SetFinancialYear), open-without-year (SetFinancialYear not called),
# open-no-year (nor AssignAssessmentYear), tds=<file of the folder>
# (handed as the TDS database), none=company|tds|temp (that database handed
# over as none, as after an open that failed), year=<assessment year>
# (AssignAssessmentYear and SetFinancialYear), filter=<where clause>
# (PassedEmps), lbl=empty|number|nothing (ShowESSModule handed that in place
# of a label), templates=<folder> (mReportPath), handler (a
# handler that prints each message, "heard failure|message: <text>", and
# leaves it to the component), sql=<statement> (the host's own change to its
# TDS database), project (ShowTDSAdjustment and ShowESSModule, then "tax
# <employee> <amount>" for each), declarations (ShowRptDeclaration), mail
# (MailRptDeclaration), call=<method> (that method of TDSMain alone, told by
# its name; ShowESSModule with a label), and built with PAYROLL_DESKTOP against
# kestrum-desktop, desktop (ShowWindowsOnDesktop) and can
# (CanShowWindowsOnDesktop), and with PAYROLL_QT_CORE and Qt's core and GUI
# libraries too, coreapp and guiapp (the program's own QCoreApplication or
# QGuiApplication).
PAYROLL_STEPS = r"""
#include <iostream>
#include <memory>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/db/database.h>
#include <kestrum/platform/os/component_folder.h>
#include <kestrum/platform/ui/label.h>
#ifdef PAYROLL_DESKTOP
#include <stdexcept>

#include <kestrum/platform/ui/qt/desktop.h>
#endif
#ifdef PAYROLL_QT_CORE
#include <QCoreApplication>
#include <QGuiApplication>
#endif

namespace {
std::string text(const tds::vb::Variant& v) { return v.isNull() ? "" : v.toString(); }
}

int main(int argc, char** argv) {
    const std::string folder = argv[1];
    std::unique_ptr<tds::TDSMain> tdsMain;
    std::shared_ptr<tds::db::Database> company, tdsDb, temp;
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string name = step.substr(0, step.find('='));
        const std::string value = step.find('=') == std::string::npos ? "" : step.substr(step.find('=') + 1);
        const std::string said = name == "call" ? value : name;
        try {
            if (name == "open" || name == "open-without-year" || name == "open-no-year") {
                tds::os::setComponentFolder(folder);
                tdsMain = std::make_unique<tds::TDSMain>();
                company = tds::db::Database::Open(folder + "/company.db");
                tdsDb = tds::db::Database::Open(folder + "/tds20162017.db");
                temp = tds::db::Database::Open(folder + "/temp.db", tds::db::Durability::Working);
                tdsMain->AssignCompanyDB(company);
                tdsMain->AssignTDSDB(tdsDb);
                tdsMain->AssignTempDB(temp);
                if (name != "open-no-year") tdsMain->AssignAssessmentYear("20162017");
                tdsMain->DirWithDataPath(folder);
                tdsMain->AssignSortKeys(" order by EmpId");
                tdsMain->AssignSortKeysOnlyEmpIdName(" order by Employee.EmpId");
                if (name == "open") tdsMain->SetFinancialYear();
            } else if (name == "tds") {
                tdsMain->AssignTDSDB(tds::db::Database::Open(folder + "/" + value));
            } else if (name == "none") {
                if (value == "company") tdsMain->AssignCompanyDB(nullptr);
                if (value == "tds") tdsMain->AssignTDSDB(nullptr);
                if (value == "temp") tdsMain->AssignTempDB(nullptr);
            } else if (name == "year") {
                tdsMain->AssignAssessmentYear(value);
                tdsMain->SetFinancialYear();
            } else if (name == "filter") {
                tdsMain->PassedEmps(value);
            } else if (name == "lbl") {
                tds::vb::Variant lbl;
                if (value == "number") lbl = tds::vb::Variant(7);
                if (value == "nothing") lbl = tds::vb::Variant(std::shared_ptr<tds::vb::Object>());
                bool isprojected = true;
                tdsMain->ShowESSModule(lbl, isprojected);
            } else if (name == "templates") {
                tdsMain->mReportPath(value);
            } else if (name == "handler") {
                tdsMain->SetMessageHandler([](const tds::TDSMain::Message& m) {
                    std::cout << "heard " << (m.reportsFailure ? "failure" : "message") << ": "
                              << m.text.substr(0, m.text.find('\n')) << std::endl;
                    return 0;
                });
            } else if (name == "sql") {
                tdsDb->Execute(value);
            } else if (name == "project") {
                auto label = std::make_shared<tds::ui::Label>(nullptr, "lblProgress");
                tds::vb::Variant lbl(std::static_pointer_cast<tds::vb::Object>(label));
                bool isprojected = true;
                tdsMain->ShowTDSAdjustment();
                tdsMain->ShowESSModule(lbl, isprojected);
                for (auto rs = temp->OpenRecordset(
                         "SELECT EmpId, Taxable FROM ProjectionReport WHERE Tbl = 'T17' "
                         "ORDER BY EmpId");
                     !rs.Eof(); rs.MoveNext())
                    std::cout << "tax " << text(rs["EmpId"]) << " " << text(rs["Taxable"]) << "\n";
            } else if (name == "call") {
                auto label = std::make_shared<tds::ui::Label>(nullptr, "lblProgress");
                tds::vb::Variant lbl(std::static_pointer_cast<tds::vb::Object>(label));
                bool isprojected = true;
                tds::TDSMain& m = *tdsMain;
                if (value == "ShowProjectionWindow") m.ShowProjectionWindow();
                else if (value == "ShowHardCopyReturn") m.ShowHardCopyReturn();
                else if (value == "ShowComputationWindow") m.ShowComputationWindow();
                else if (value == "ShowDeclartionWindow") m.ShowDeclartionWindow();
                else if (value == "ShowRptDeclaration") m.ShowRptDeclaration();
                else if (value == "MailRptDeclaration") m.MailRptDeclaration();
                else if (value == "ShowChallanWindow") m.ShowChallanWindow();
                else if (value == "ShowIncomeTaxSettings") m.ShowIncomeTaxSettings();
                else if (value == "ShowReturnWindow") m.ShowReturnWindow();
                else if (value == "ShowCertificateWindow") m.ShowCertificateWindow();
                else if (value == "ShowESSModule") m.ShowESSModule(lbl, isprojected);
                else if (value == "ShowTDSAdjustment") m.ShowTDSAdjustment();
                else if (value == "SetFinancialYear") m.SetFinancialYear();
                else if (value == "SetT30Definition") m.SetT30Definition();
                else {
                    std::cout << "no call " << value << std::endl;
                    return 2;
                }
            } else if (name == "declarations") {
                tdsMain->ShowRptDeclaration();
            } else if (name == "mail") {
                tdsMain->MailRptDeclaration();
#ifdef PAYROLL_QT_CORE
            } else if (name == "coreapp") {
                static int qtArgc = 1;
                static char* qtArgv[] = {argv[0], nullptr};
                static QCoreApplication application(qtArgc, qtArgv);
            } else if (name == "guiapp") {
                static int qtArgc = 1;
                static char* qtArgv[] = {argv[0], nullptr};
                static QGuiApplication application(qtArgc, qtArgv);
#endif
#ifdef PAYROLL_DESKTOP
            } else if (name == "desktop") {
                if (!tds::ui::qt::ShowWindowsOnDesktop())
                    throw std::runtime_error(tds::ui::qt::WhyNoDesktop());
            } else if (name == "can") {
                if (!tds::ui::qt::CanShowWindowsOnDesktop())
                    throw std::runtime_error(tds::ui::qt::WhyNoDesktop());
#endif
            } else {
                std::cout << "no step " << step << std::endl;
                return 2;
            }
            std::cout << said << " returned" << std::endl;
        } catch (const tds::ReportedFailure& e) {
            std::cout << said << " failed " << e.number() << " ("
                      << (e.shownToPerson() ? "shown" : "unseen") << "): " << e.description()
                      << std::endl;
        } catch (const tds::vb::VbError& e) {
            std::cout << said << " failed " << e.number() << ": " << e.description() << std::endl;
        } catch (const std::exception& e) {
            std::cout << said << " stopped: " << e.what() << std::endl;
        }
    }
    return 0;
}
"""


class HostHearsWhy(unittest.TestCase):
    """A payroll program that links kestrum alone (no user interface), built
    with the pkg-config flags alone, on a three-employee demo folder."""

    @classmethod
    def setUpClass(cls):
        cls.program = build_with_pkg_config("payroll_steps", PAYROLL_STEPS, "kestrum")
        cls.demo = ARGS.work / "steps-demo"
        run([PREFIX / "bin/tds", "demo", cls.demo, "--employees", "3"], cwd=ARGS.work)

    def folder(self, name, sql=None):
        """A copy of the demo folder, the Temp DB changed by `sql`."""
        copy = ARGS.work / name
        shutil.copytree(self.demo, copy)
        if sql:
            with contextlib.closing(sqlite3.connect(copy / "temp.db")) as connection:
                connection.executescript(sql)
        return copy

    def steps(self, folder, *steps, **kwargs):
        return run([self.program, folder, *steps], cwd=ARGS.work, **kwargs).stdout.splitlines()

    def test_what_the_person_would_have_been_told_fails_the_call(self):
        # Each failure the component reports while a call does its work: the
        # work goes on as it does after that failure, and the call fails with
        # the message's text.
        templates = str(PREFIX / "share/kestrum/templates")
        refused = self.folder("refused", "CREATE TRIGGER refused BEFORE INSERT ON "
                                         "ProjectionMaster WHEN NEW.EmpId = 'E0002' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        # A run the Temp DB refused a row of keeps nothing: the demo's results
        # and the tax information the payroll deducts from stay as they were,
        # and the call names the employee, the months and the reason, once.
        kept = [rows(refused / "temp.db", f"SELECT * FROM {table}") for table in RESULT_TABLES]
        kept.append(rows(refused / "company.db", "SELECT * FROM tblTdsInformation"))
        lines = self.steps(refused, "open", "handler", "project")
        months = ", ".join(f"{month} 2015" for month in (
            "April", "May", "June", "July", "August", "September", "October", "November"))
        named = (f"The Temp DB refused the ProjectionMaster rows of E0002 for {months} and "
                 "December 2015: One or more values are prohibited (refused).")
        self.assertEqual(lines[-3:], [
            f"project failed -2147220991 (unseen): {named}",
            f"The Temp DB is the file {refused / 'temp.db'}.",
            "Nothing of this projection run was saved: the projected figures and the tax "
            "information kept for the payroll are those of the last run that went through."])
        self.assertEqual(lines.count(f"heard failure: {named}"), 1)
        now = [rows(refused / "temp.db", f"SELECT * FROM {table}") for table in RESULT_TABLES]
        now.append(rows(refused / "company.db", "SELECT * FROM tblTdsInformation"))
        self.assertEqual(now, kept)
        self.assertTrue(kept[0])

        # Whatever the Temp DB refuses in the run, in any month and any table,
        # the run keeps nothing of the three databases and names who, when,
        # which table and why, once.
        refusals = (
            ("later-month", "ProjectionMaster", "NEW.EmpId = 'E0002' AND NEW.[8] IS NOT NULL",
             "The Temp DB refused the ProjectionMaster rows of E0002 for August 2015: One or "
             "more values are prohibited (refused)."),
            ("notes", "tblTemp_ProjectionNotes", "NEW.Emp_fid = 'E0002'",
             "The Temp DB refused the tblTemp_ProjectionNotes row of E0002: One or more values "
             "are prohibited (refused)."))
        for name, table, when, line in refusals:
            with self.subTest(name):
                folder = self.folder(f"refused-{name}", "".join(
                    f"CREATE TRIGGER refuse{verb} BEFORE {verb} ON {table} WHEN {when} "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;" for verb in ("INSERT", "UPDATE")))
                before = {db.name: every_table(db) for db in folder.glob("*.db")}
                lines = self.steps(folder, "open", "handler", "project")
                # The handler heard it once, and the call failed with it once.
                for start in ("heard failure: ", "project failed -2147220991 (unseen): "):
                    self.assertEqual(len([x for x in lines if x.startswith(start)]), 1, lines)
                failed = next(i for i, x in enumerate(lines) if x.startswith("project failed"))
                self.assertEqual("\n".join(lines[failed:]).count(line), 1, lines)
                self.assertEqual({db.name: every_table(db) for db in folder.glob("*.db")}, before)

        # The demo's mail server not running: the first employee's line names
        # it and its port, the others say their mails were not sent, and the
        # host hears the run's report once.
        mails = self.folder("mails")
        port = closed_port()
        mail_to_port(mails, port)
        lines = self.steps(mails, "open", "handler", f"templates={templates}", "mail")
        failed = "\n".join(lines[next(i for i, line in enumerate(lines)
                                      if line.startswith("mail failed")):])
        self.assertTrue(failed.startswith("mail failed -2147220991 (unseen): Mail Report on "),
                        lines)
        server = f"the SMTP server 127.0.0.1 on port {port}"
        self.assertRegex(failed, "EmpId : E0001, Name : [^ ]+ failed because Connection refused "
                                 f"\\(no connection to {server}\\)")
        for employee in ("E0002", "E0003"):
            self.assertRegex(failed, f"EmpId : {employee}, Name : [^ ]+ not sent: {server} failed "
                                     "on an earlier mail of this run and was not tried again")
        self.assertEqual(len([line for line in lines if line.startswith("heard failure")]), 1)
        self.assertEqual(len(list((mails / "Mails").glob("Declaration *.rtf"))), 3)
        # An employer without a sender address: the run stops at the first mail.
        with sqlite3.connect(mails / "company.db") as connection:
            connection.execute("UPDATE Company SET SenderEmail = NULL")
        lines = self.steps(mails, "open", f"templates={templates}", "mail")
        self.assertIn("The sender's address \"\" was refused, so no mail of the run can be sent",
                      "\n".join(lines))

        no_templates = ARGS.work / "no-templates"
        for steps, last in (
                (["mail"], "mail failed -2147220991 (unseen): Report template "),
                # No window without a user interface: an error like any other.
                (["declarations"], "declarations failed 5: no user interface installed: cannot "
                                   "show modal window FrmCrystalReportPreview"),
                ([f"templates={templates}", "declarations"],
                 "declarations failed 5: no user interface installed")):
            with self.subTest(steps=steps):
                lines = self.steps(mails, "open", f"templates={no_templates}", *steps)
                self.assertTrue(lines[-1].startswith(last), lines)

    def test_on_windows_drawn_for_nobody_a_failure_fails_the_call_unseen(self):
        # Qt's offscreen platform, which scripted runs use: the component's
        # windows are installed, but nobody can answer a message box there,
        # so a failure is answered as without a desktop (a box waiting for
        # an answer would hang the run) and the call fails unseen; the mail
        # run's report comes as that failure, not in a window.
        program = build_with_pkg_config("payroll_steps_desktop", PAYROLL_STEPS,
                                        "kestrum-desktop", "-DPAYROLL_DESKTOP")
        refused = self.folder("refused-offscreen",
                              "CREATE TRIGGER refused BEFORE INSERT ON ProjectionMaster WHEN "
                              "NEW.EmpId = 'E0002' BEGIN SELECT RAISE(ABORT, 'refused'); END")
        mail_to_port(refused, closed_port())
        templates = str(PREFIX / "share/kestrum/templates")
        env = dict(without_display(), QT_QPA_PLATFORM="offscreen")
        lines = run([program, refused, "desktop", "open", f"templates={templates}", "project",
                     "mail"], cwd=ARGS.work, env=env).stdout.splitlines()
        self.assertIn("desktop returned", lines)
        self.assertIn("project failed -2147220991 (unseen): The Temp DB refused the "
                      "ProjectionMaster rows of E0002 for April 2015, May 2015, June 2015, July "
                      "2015, August 2015, September 2015, October 2015, November 2015 and "
                      "December 2015: One or more values are prohibited (refused).", lines)
        self.assertTrue(any(line.startswith("mail failed -2147220991 (unseen): ")
                            for line in lines), lines)

    def test_a_program_without_widgets_is_told_why_and_its_window_calls_raise(self):
        # A QCoreApplication or QGuiApplication cannot show the component's
        # windows: the question and the call that installs them both answer
        # false with the reason, and a call that opens a window raises a
        # VbError carrying it, which a host catches as it catches every
        # failure of the component.
        program = build_with_pkg_config("payroll_steps_core", PAYROLL_STEPS, "kestrum-desktop",
                                        "-DPAYROLL_DESKTOP", "-DPAYROLL_QT_CORE",
                                        also=("Qt6Core", "Qt6Gui"))
        without_widgets = ("the program runs a Qt application without widgets "
                           "(QCoreApplication or QGuiApplication): the component's windows "
                           "need a QApplication")
        for application in ("coreapp", "guiapp"):
            with self.subTest(application=application):
                lines = run([program, self.folder(f"{application}-application"), application,
                             "can", "desktop", "open", "declarations"], cwd=ARGS.work,
                            env=dict(without_display(), QT_QPA_PLATFORM="offscreen"),
                            timeout=120).stdout.splitlines()
                self.assertIn(f"can stopped: {without_widgets}", lines)
                self.assertIn(f"desktop stopped: {without_widgets}", lines)
                declarations = next(line for line in lines if line.startswith("declarations "))
                self.assertTrue(declarations.startswith("declarations failed 5: no user "
                                                        "interface installed: cannot show modal "
                                                        "window"), declarations)
                self.assertIn(without_widgets, declarations)

    def test_every_call_without_each_database_is_error_91_naming_it(self):
        # Each method of TDSMain, with each database not handed over in turn,
        # through the installed libraries, without and with the desktop (Qt's
        # offscreen platform): a call whose route reaches the database fails
        # with error 91 naming it before it does anything; one whose route
        # does not goes on as it does with it. The program never crashes.
        everything = ("company", "tds", "temp")
        reaches = {call: everything for call in (
            "ShowProjectionWindow", "ShowHardCopyReturn", "ShowComputationWindow",
            "ShowDeclartionWindow", "MailRptDeclaration", "ShowChallanWindow",
            "ShowIncomeTaxSettings", "ShowReturnWindow", "ShowCertificateWindow",
            "ShowESSModule")}
        reaches.update({"ShowRptDeclaration": ("company", "temp"),
                        "ShowTDSAdjustment": ("tds", "temp"), "SetFinancialYear": (),
                        "SetT30Definition": ()})
        named = {"company": "company database: TDSMain::AssignCompanyDB",
                 "tds": "TDS database: TDSMain::AssignTDSDB",
                 "temp": "Temp DB: TDSMain::AssignTempDB"}
        # What a call that does not reach the database does without a window
        # (the preview says first that it has nothing to show it in).
        no_window = "ShowRptDeclaration failed 5: no user interface installed"
        works = {"ShowRptDeclaration": no_window,
                 "ShowTDSAdjustment": "ShowTDSAdjustment returned",
                 "SetFinancialYear": "SetFinancialYear returned",
                 "SetT30Definition": "SetT30Definition returned"}
        desktop = build_with_pkg_config("payroll_steps_desktop", PAYROLL_STEPS,
                                        "kestrum-desktop", "-DPAYROLL_DESKTOP")
        offscreen = dict(without_display(), QT_QPA_PLATFORM="offscreen")
        folder = self.folder("every-call")
        for library, program, first, env in (
                ("kestrum", self.program, [], None),
                ("kestrum-desktop", desktop, ["desktop"], offscreen)):
            for role in everything:
                # On the desktop a call that works opens its window for
                # nobody: only the calls that open none are made there.
                calls = [call for call in reaches
                         if library == "kestrum" or role in reaches[call]
                         or call != "ShowRptDeclaration"]
                with self.subTest(library=library, missing=role):
                    result = run([program, folder, *first, "open", f"none={role}",
                                  *[f"call={call}" for call in calls]], cwd=ARGS.work, env=env,
                                 check=False)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    told = {line.split(" ", 1)[0]: line for line in result.stdout.splitlines()}
                    for call in calls:
                        if call == "ShowRptDeclaration" and library == "kestrum":
                            self.assertTrue(told.get(call, "").startswith(no_window))
                        elif role in reaches[call]:
                            self.assertEqual(told.get(call),
                                             f"{call} failed 91: Object variable or With block "
                                             f"variable not set (no {named[role]} was not "
                                             "called, or was handed no open database)")
                        else:
                            self.assertTrue(told.get(call, "").startswith(works[call]),
                                            told.get(call))
        # Nothing was mailed or exported by a call that failed.
        self.assertFalse(list((folder / "Mails").glob("*.rtf")))

    def test_a_hosts_first_mistakes_get_their_cause(self):
        demo = self.folder("mistakes")
        form = "eight digits: 20162017 for 2016-17"
        with self.subTest("a year written in another form is refused where it is handed over"):
            lines = self.steps(demo, "open", "year=2016-17", "project")
            self.assertEqual(next(line for line in lines if line.startswith("year ")),
                             "year failed 380: Invalid property value "
                                        "(TDSMain::AssignAssessmentYear takes the assessment "
                                        f"year as {form}, not '2016-17')")
            # The year handed over before stays, and the projection runs on it.
            self.assertEqual(lines[-1], "project returned")
        with self.subTest("a year never handed over is named with its call"):
            lines = self.steps(demo, "open-no-year", "call=SetFinancialYear", "project")
            self.assertEqual(lines[-2], "SetFinancialYear failed 13: Type mismatch "
                                        "(TDSMain::SetFinancialYear reads the assessment year, "
                                        "and none was handed over: the payroll program calls "
                                        f"TDSMain::AssignAssessmentYear first, with {form})")
            self.assertEqual(lines[-1], "project failed 5: The assessment year is not set: the "
                                        "payroll program hands it over with "
                                        f"TDSMain::AssignAssessmentYear, as {form} "
                                        "(share/doc/kestrum/host.md).")
        with self.subTest("a filter without its leading blank is taken as one with it"):
            lines = self.steps(demo, "open", "filter=where EmpId in ('E0002')", "project")
            self.assertEqual([line.split()[1] for line in lines if line.startswith("tax ")],
                             ["E0002"])
        with self.subTest("SetFinancialYear forgotten: the projection refuses, naming it"):
            lines = self.steps(demo, "open-without-year", "project")
            self.assertTrue(lines[-1].startswith("project failed 5: The financial year is not "
                                                 "set: the payroll program calls "
                                                 "TDSMain::SetFinancialYear"), lines)
        for database in ("tds20162017.db", "temp.db"):
            with self.subTest(f"a table missing from {database} names it"):
                folder = self.folder("missing-" + database)
                with sqlite3.connect(folder / database) as connection:
                    connection.execute("DROP TABLE TDSSettings20162017")
                lines = self.steps(folder, "open", "project")
                self.assertEqual(lines[-1], "project failed 3078: Cannot find the input table or "
                                            "query 'TDSSettings20162017' in the database "
                                            f"'{folder / database}'. Make sure it exists and that "
                                            "its name is spelled correctly.")
        for role, named in (("company", "company database: TDSMain::AssignCompanyDB"),
                            ("tds", "TDS database: TDSMain::AssignTDSDB"),
                            ("temp", "Temp DB: TDSMain::AssignTempDB")):
            with self.subTest(f"the {role} database not handed over is named"):
                lines = self.steps(demo, "open", f"none={role}", "project")
                self.assertEqual(lines[-1], "project failed 91: Object variable or With block "
                                            f"variable not set (no {named} was not called, or "
                                            "was handed no open database)")
        with self.subTest("a year the databases hold no tables of is named"):
            lines = self.steps(demo, "open", "year=20172018", "project")
            self.assertEqual(lines[-1], "project failed 3078: Cannot find the input table or "
                                        "query 'TDSSettings20172018' in the database "
                                        f"'{demo / 'temp.db'}'. Make sure it exists and that its "
                                        "name is spelled correctly. The assessment year handed "
                                        "over (TDSMain::AssignAssessmentYear) is 20172018, and "
                                        "the TDS database holds no tables of it (it holds those "
                                        "of 20162017).")
        with self.subTest("anything but a label in lbl: the error says a label is wanted"):
            for held, number, said in (("empty", 13, "Type mismatch (ShowESSModule's lbl holds "
                                                     "nothing (an empty Variant)"),
                                       ("number", 13, "Type mismatch (ShowESSModule's lbl holds "
                                                      "a number"),
                                       ("nothing", 91, "Object variable or With block variable "
                                                       "not set (ShowESSModule's lbl holds "
                                                       "Nothing")):
                lines = self.steps(demo, "open", f"lbl={held}")
                self.assertEqual(lines[-1], f"lbl failed {number}: {said}: it takes the label "
                                            "of the host's window that shows the run's progress, "
                                            "a tds::ui::Label, in the Variant)")
        with self.subTest("a filter that matches nobody keeps the last results and says so"):
            kept = rows(demo / "temp.db", "SELECT EmpId, Tbl, Taxable FROM ProjectionReport")
            lines = self.steps(demo, "open", "filter= where EmpId='NOPE'", "project")
            self.assertEqual(lines[-2:], [
                "project failed -2147220991 (unseen): No employee of the employee filter (where "
                "EmpId='NOPE') is in a payroll month processed in the financial year 2015-16, so "
                "nobody was projected.",
                "Nothing of this projection run was saved: the projected figures and the tax "
                "information kept for the payroll are those of the last run that went through."])
            self.assertEqual(rows(demo / "temp.db",
                                  "SELECT EmpId, Tbl, Taxable FROM ProjectionReport"), kept)
            self.assertTrue(kept)
        for given, named in (("company.db", "The company database and the TDS database"),
                             ("temp.db", "The TDS database and the Temp DB")):
            with self.subTest(f"{given} handed as the TDS database too is named as such"):
                folder = self.folder("one-file-" + given)
                lines = self.steps(folder, "open", f"tds={given}", "project", timeout=300)
                self.assertEqual(lines[-1], f"project failed 5: {named} handed to TDSMain are "
                                            f"one file, '{folder}/{given}': a payroll program hands "
                                            "over three databases, each a file of its own "
                                            "(share/doc/kestrum/host.md).")
        with self.subTest("a TDSMain kept open projects with the settings as they are"):
            # The program maps the special allowance to no head code itself
            # and projects again: the tax is what a program started afresh on
            # the changed settings projects.
            remap = "sql=UPDATE TDSSettings20162017 SET TDSCode = '0' WHERE EarningHead = '105'"
            lines = self.steps(demo, "open", "project", remap, "project")
            done = lines.index("project returned")
            first = [line for line in lines[:done] if line.startswith("tax")]
            second = [line for line in lines[done + 1:] if line.startswith("tax")]
            afresh = [line for line in self.steps(demo, "open", "project")
                      if line.startswith("tax")]
            self.assertEqual(len(first), 3)
            self.assertNotEqual(first, afresh)
            self.assertEqual(second, afresh)

    def test_a_folder_the_user_may_not_write_names_its_file(self):
        demo = self.folder("read-only")
        for file in demo.iterdir():
            file.chmod(0o666)
        demo.chmod(0o555)
        try:
            as_other = {"user": 65534, "group": 65534} if os.geteuid() == 0 else {}
            if as_other:
                # The other user reaches the folder and the installation.
                for folder in (ARGS.work, *ARGS.work.parents):
                    if folder.stat().st_mode & 0o001 == 0:
                        self.skipTest(f"{folder} is closed to other users")
            lines = self.steps(demo, "open", "project", **as_other)
        finally:
            demo.chmod(0o755)
        self.assertEqual(lines[0], f"open failed 3051: Cannot open the file '{demo}/company.db': "
                                   "permission denied (you need permission to read and write the "
                                   "file and its folder).")


class PrivateDisplay:
    """Xvfb on a display number it picks itself; `stopped`: stopped as with
    kill -STOP once it has started, so that it takes connections and never
    answers them."""

    def __init__(self, stopped=False):
        self.stopped = stopped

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
        self.manager = None
        if self.stopped:
            self.server.send_signal(signal.SIGSTOP)
        else:
            self.start_window_manager()
        return self

    def start_window_manager(self):
        """openbox on the display when TDS_WINDOW_MANAGER names it (as the
        test kit starts it for the display tests), waited for until it has
        taken the screen."""
        wanted = os.environ.get("TDS_WINDOW_MANAGER", "")
        if not wanted:
            return
        if wanted != "openbox":
            raise AssertionError(f"TDS_WINDOW_MANAGER names {wanted!r}: openbox or none")
        self.config = tempfile.TemporaryDirectory()
        rc = pathlib.Path(self.config.name) / "rc.xml"
        rc.write_text('<?xml version="1.0" encoding="UTF-8"?>\n'
                      '<openbox_config xmlns="http://openbox.org/3.4/rc">'
                      "<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>"
                      "<desktops><number>1</number></desktops>"
                      "<keyboard></keyboard><mouse></mouse></openbox_config>\n")
        env = dict(os.environ, DISPLAY=self.display)
        self.manager = subprocess.Popen(["openbox", "--config-file", str(rc), "--sm-disable"],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 180
        while time.monotonic() < deadline:
            shown = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                   capture_output=True, text=True, check=False).stdout
            if "window id #" in shown:
                return
            if self.manager.poll() is not None:
                raise AssertionError("openbox ended as it started")
            time.sleep(0.05)
        raise AssertionError("openbox did not take the screen")

    def __exit__(self, *exc):
        if self.manager:
            self.manager.terminate()
            self.manager.wait(timeout=30)
            self.config.cleanup()
        self.server.send_signal(signal.SIGTERM)
        self.server.send_signal(signal.SIGCONT)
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


class EveryPlatformList(unittest.TestCase):
    def test_a_list_is_answered_by_the_platform_qt_starts_on(self):
        # With X live on a private display, QT_QPA_PLATFORM lists whose first
        # platform Qt has is one the windows are not shown on: Qt starts on
        # it whatever follows, and would end the host (exit 134), leave its
        # window on no screen for ever, or serve it on the VNC port 5900. The
        # host without Qt of its own, the shipped qt_host and tds gui each
        # refuse, naming that platform, and go no further; the lists that
        # reach X open there.
        carries_on = build_with_pkg_config("carries_on", CARRIES_ON, "kestrum-desktop")
        qt_host = build_hosts(clerk=True) / "qt_host"
        folder = ARGS.work / "lists-demo"
        run([PREFIX / "bin/tds", "demo", folder, "--employees", "3"], cwd=ARGS.work)
        missing = ARGS.work / "no-fb"
        refused = "the platform '{}' that QT_QPA_PLATFORM names: the component's windows are"
        lists = [("eglfs;xcb", refused.format("eglfs")),
                 ("minimalegl;xcb", refused.format("minimalegl")),
                 ("vkkhrdisplay;xcb", refused.format("vkkhrdisplay")),
                 ("minimal;xcb", refused.format("minimal")),
                 ("vnc;xcb", refused.format("vnc")),
                 ("linuxfb:fb=/dev/null", "the framebuffer '/dev/null' of the platform linuxfb "
                                          "that QT_QPA_PLATFORM names: it is not a framebuffer"),
                 (f"linuxfb:fb={missing};xcb", f"the framebuffer '{missing}' of the platform "
                                              "linuxfb"),
                 ("xcb;eglfs", None), ("bogus;xcb", None)]
        if not any(pathlib.Path(p).exists() for p in ("/dev/fb0", "/dev/graphics/fb0")):
            lists.append(("linuxfb;xcb", "the platform linuxfb that QT_QPA_PLATFORM names: this "
                                         "machine has no framebuffer"))
        with PrivateDisplay() as display:
            for platforms, reason in lists:
                env = dict(without_display(), DISPLAY=display.display, QT_QPA_PLATFORM=platforms)
                with self.subTest(platforms=platforms, host="carries_on"):
                    result = run([carries_on, folder], env=env, check=False)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertNotIn("QVncServer", result.stderr)
                    lines = result.stdout.splitlines()
                    if reason is None:
                        self.assertEqual(lines[:2], ["can 1", "windows"])
                    else:
                        self.assertEqual(lines[:2], ["can 0", "no windows"])
                        self.assertIn(reason, lines[2])
                    self.assertEqual(lines[-1], "the payroll goes on")
                if reason is None:
                    continue
                for host, args, said in (
                        ("qt_host", [qt_host, folder, YEAR], "qt_host: cannot open the window on "),
                        ("tds gui", [PREFIX / "bin/tds", "gui", folder],
                         "tds: cannot open the window on ")):
                    with self.subTest(platforms=platforms, host=host):
                        result = run(args, cwd=ARGS.work, env=env, check=False)
                        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                        self.assertIn(said, result.stderr)
                        self.assertIn(reason, result.stderr)
                        self.assertNotIn("QVncServer", result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--launcher", default="")
    parser.add_argument("--flags", default="")
    parser.add_argument("--generator", default="Ninja")
    groups = {case.__name__: case for case in (
        InstalledPackage, OutsideHost, NoDesktop, DisplayThatNeverAnswers, HostHearsWhy,
        WindowHosts, EveryPlatformList)}
    parser.add_argument("--group", required=True, choices=sorted(groups))
    ARGS = parser.parse_args()
    shutil.rmtree(ARGS.work, ignore_errors=True)
    ARGS.work.mkdir(parents=True)
    PREFIX = ARGS.work / "prefix"
    run([ARGS.cmake, "--install", ARGS.build, "--prefix", PREFIX])
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(groups[ARGS.group])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
