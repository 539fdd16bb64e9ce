#!/usr/bin/env python3
"""The installed tds runs from anywhere: cmake --install into a fresh prefix,
then the installed program, run from a folder of its own, makes a host
folder and a demo with the templates installed beside it, and still does
after the whole prefix is moved. A payroll program with folders of the same
names as the component's (its own platform/db/database.h) builds against the
installed headers. The README's install commands work on a tree built as
scripts/demo builds it.

Run by CTest as  install_test.py <cmake> <build folder> <work folder> [installed|readme]
(the installed tree's cases, or the README's install alone; both when not said)
"""
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import unittest

CMAKE = ""
BUILD = pathlib.Path()
WORK = pathlib.Path()
CXX = ""
CXX_FLAGS = []


def run(args, cwd):
    return subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True,
                          timeout=600)


class Installed(unittest.TestCase):
    def test_the_installed_tree_runs_from_another_folder_and_moves_whole(self):
        prefix = WORK / "prefix"
        moved = WORK / "moved"
        # An installation of a sanitized build takes most of a gigabyte.
        for tree in (prefix, moved):
            self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        result = run([CMAKE, "--install", BUILD, "--prefix", prefix], WORK)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        templates = prefix / "share/kestrum/templates"
        for name in ("FormatQ4.ss7", "rptPROJECTION1.rpt", "newRPTForm16_2017.rpt"):
            self.assertTrue((templates / name).is_file(), name)
        self.assertFalse((templates / "make_format_q4.py").exists())

        for tree in (prefix, moved):
            with self.subTest(tree=tree.name):
                if tree == moved:
                    shutil.move(str(prefix), str(moved))
                elsewhere = WORK / ("elsewhere-" + tree.name)
                elsewhere.mkdir()
                tds = tree / "bin/tds"
                shipped = tree / "share/kestrum/templates"

                result = run([tds, "init", "host"], elsewhere)
                self.assertEqual(result.returncode, 0, result.stderr)
                # It points at the host's guide installed beside it.
                guide = tree / "share/doc/kestrum/host.md"
                self.assertTrue(guide.is_file())
                self.assertIn(f"({guide} tells how", result.stdout)
                self.assertEqual((elsewhere / "host/FormatQ4.ss7").read_bytes(),
                                 (shipped / "FormatQ4.ss7").read_bytes())

                result = run([tds, "demo", "demo", "--employees", "3"], elsewhere)
                self.assertEqual(result.returncode, 0, result.stderr)
                # The report templates it hands the component are its own.
                templates_line = next(line for line in result.stdout.splitlines()
                                      if line.startswith("Templates:"))
                self.assertEqual(templates_line.split(None, 1)[1], str(shipped))
                for name in ("FormatQ4.ss7", "tds.ini", "db201504.mdb", "db201512.mdb"):
                    self.assertTrue((elsewhere / "demo" / name).is_file(), name)

    def test_a_host_with_its_own_platform_folder_builds_against_the_headers(self):
        prefix = WORK / "own-platform-prefix"
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        result = run([CMAKE, "--install", BUILD, "--prefix", prefix], WORK)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The payroll program's own header of the same path as one of the
        # component's, and a source file in a folder of its own.
        host = WORK / "payroll"
        (host / "include/platform/db").mkdir(parents=True, exist_ok=True)
        (host / "include/platform/db/database.h").write_text(
            "#pragma once\n"
            "namespace payroll {\n"
            "struct Ledger { const char* name() const { return \"payroll ledger\"; } };\n"
            "}  // namespace payroll\n")
        (host / "src").mkdir(exist_ok=True)
        (host / "src/main.cpp").write_text(
            "#include <iostream>\n"
            "#include <kestrum/host/tds_main.h>\n"
            "#include <kestrum/platform/db/database.h>\n"
            "#include <kestrum/platform/os/component_folder.h>\n"
            "#include \"platform/db/database.h\"\n"
            "int main(int, char** argv) {\n"
            "    tds::os::setComponentFolder(argv[1]);\n"
            "    tds::TDSMain tdsMain;\n"
            "    tds::db::Durability durability = tds::db::Durability::Durable;\n"
            "    std::cout << payroll::Ledger().name() << ' '\n"
            "              << (durability == tds::db::Durability::Durable) << std::endl;\n"
            "}\n")
        env = dict(os.environ, PKG_CONFIG_PATH=str(prefix / "lib/pkgconfig"))
        pkg_config = subprocess.run(["pkg-config", "--cflags", "--libs", "kestrum"], env=env,
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(pkg_config.returncode, 0, pkg_config.stderr)
        own = f"-I{host / 'include'}"
        plain = [f"-I{prefix / 'include'}", f"-L{prefix / 'lib'}", "-lkestrum"]
        for name, flags in (("pkg-config flags, then its own", pkg_config.stdout.split() + [own]),
                            ("its own, then plain -I", [own] + plain)):
            with self.subTest(name):
                program = WORK / ("payroll-" + str(len(flags)))
                built = run([CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", *CXX_FLAGS,
                             host / "src/main.cpp", *flags, f"-Wl,-rpath,{prefix / 'lib'}",
                             "-o", program], WORK)
                self.assertEqual(built.returncode, 0, built.stderr)
                folder = WORK / ("component-" + str(len(flags)))
                folder.mkdir(exist_ok=True)
                ran = run([program, folder], WORK)
                self.assertEqual(ran.returncode, 0, ran.stderr)
                self.assertEqual(ran.stdout, "payroll ledger 1\n")
        # Everything the headers include of the component is under kestrum/.
        for header in (prefix / "include/kestrum").rglob("*.h"):
            for included in re.findall(r'#\s*include\s+"([^"]+)"', header.read_text()):
                self.fail(f"{header} includes \"{included}\"")

    def test_the_guides_commands_run_from_the_installation(self):
        # Each shell block of the installed host.md, as it stands but for the
        # prefix it names, run in a folder of its own.
        prefix = WORK / "guide-prefix"
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        result = run([CMAKE, "--install", BUILD, "--prefix", prefix], WORK)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        guide = (prefix / "share/doc/kestrum/host.md").read_text()
        blocks = re.findall(r"^```sh\n(.*?)^```", guide, re.M | re.S)
        self.assertEqual(len(blocks), 2)
        here = WORK / "guide"
        here.mkdir()
        # A sanitized library needs its sanitizers in the program that links it.
        env = dict(os.environ, CXXFLAGS=" ".join(CXX_FLAGS), CXX=CXX)
        outputs = []
        for block in blocks:
            self.assertTrue(block.startswith("prefix=/opt/kestrum\n"), block)
            script = f"prefix={prefix}\n" + block.split("\n", 1)[1]
            script = script.replace("c++ -std=c++20", '"$CXX" $CXXFLAGS -std=c++20')
            ran = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=here, env=env,
                                 capture_output=True, text=True, timeout=900)
            self.assertEqual(ran.returncode, 0, script + ran.stdout + ran.stderr)
            outputs.append(ran.stdout)
        # The worked example prints the table the guide shows.
        shown = [line for line in guide.splitlines() if line.startswith("  K00")]
        self.assertEqual(len(shown), 2)
        for line in shown:
            self.assertIn(line, "".join(outputs))
        # The hosts built both ways find their library where it is installed.
        for program in (here / "host-build/host_example", here / "host-build/host_windows",
                        here / "host_windows"):
            with self.subTest(program=program.relative_to(here)):
                ran = run([program], here)
                self.assertEqual(ran.returncode, 2, ran.stderr)
                self.assertIn("usage:", ran.stderr)


def cache_value(build, name):
    """A value of the build's CMake cache, "" when it has none."""
    found = re.search(rf"^{name}:\w+=(.*)$", (build / "CMakeCache.txt").read_text(), re.M)
    return found.group(1) if found else ""


# Where compile_from notes, in the tree it serves, the source of each object
# it had to compile for want of the same one in the build.
COMPILED_ANEW = "compiled-anew.txt"


def compile_from(build, command):
    """The compiler launcher of the tree ReadmeInstall builds: an object that
    `build` made by the very same compile command is taken from it (a hard
    link, else a copy) with a dependency file naming its source; any other
    compile runs. Returns the compile's exit status."""
    out = command[command.index("-o") + 1]
    # The compile database leaves out the dependency file's flags.
    flags, depfile, at = [], None, 0
    while at < len(command):
        if command[at] in ("-MT", "-MF"):
            depfile = command[at + 1] if command[at] == "-MF" else depfile
            at += 2
            continue
        if command[at] != "-MD":
            flags.append(command[at])
        at += 1
    same = any(shlex.split(entry["command"]) == flags
               for entry in json.loads((build / "compile_commands.json").read_text())
               if f" -o {out} " in entry["command"])
    if same and (build / out).is_file():
        pathlib.Path(out).parent.mkdir(parents=True, exist_ok=True)
        pathlib.Path(out).unlink(missing_ok=True)
        try:
            os.link(build / out, out)
        except OSError:
            shutil.copyfile(build / out, out)
        if depfile:
            pathlib.Path(depfile).write_text(f"{out}: {command[command.index('-c') + 1]}\n")
        return 0
    with open(COMPILED_ANEW, "a") as compiled:
        compiled.write(os.path.abspath(command[command.index("-c") + 1]) + "\n")
    return subprocess.run(command).returncode


class ReadmeInstall(unittest.TestCase):
    def test_the_readmes_install_commands_work_after_the_demos_build(self):
        # The tree as scripts/demo builds it, by its own two cmake lines, beside
        # this build: to them are added this build's compiler, build type with
        # its flags, sanitizers, warnings and linker, so that each compile is
        # one this build has made already, whose object the tree takes from it
        # (compile_from), and it links as fast.
        # The targets it builds, links and installs are scripts/demo's.
        source = pathlib.Path(__file__).resolve().parents[2]
        demo = (source / "scripts/demo").read_text().splitlines()
        lines = [line for line in demo if line.startswith("cmake ")]
        self.assertEqual(len(lines), 2, lines)
        configure, build = lines
        self.assertTrue(configure.startswith("cmake -S . -B \"$build\""), configure)
        self.assertTrue(build.startswith("cmake --build \"$build\""), build)
        tree = BUILD.parent / (BUILD.name + "-as-demo-builds")
        prefix, home = WORK / "readme-prefix", WORK / "readme-home"
        shutil.rmtree(tree, ignore_errors=True)
        # A tree and an installation of a sanitized build take a gigabyte.
        self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        launcher = ";".join([sys.executable, str(pathlib.Path(__file__).resolve()),
                             "--compile-from", str(BUILD)])
        build_type = cache_value(BUILD, "CMAKE_BUILD_TYPE")
        same = " ".join([*(f"-D{name}={shlex.quote(cache_value(BUILD, name))}"
                           for name in ("CMAKE_BUILD_TYPE", "CMAKE_CXX_COMPILER",
                                        "CMAKE_CXX_FLAGS", f"CMAKE_CXX_FLAGS_{build_type.upper()}",
                                        "TDS_SANITIZE", "TDS_WERROR", "CMAKE_EXE_LINKER_FLAGS",
                                        "CMAKE_SHARED_LINKER_FLAGS", "CMAKE_MODULE_LINKER_FLAGS")),
                         f"-DCMAKE_CXX_COMPILER_LAUNCHER={shlex.quote(launcher)}"])
        for line in (f"{configure} {same}", build):
            ran = subprocess.run(["bash", "-euo", "pipefail", "-c", f"build={tree}\n{line}"],
                                 cwd=source, capture_output=True, text=True, timeout=1800)
            self.assertEqual(ran.returncode, 0, line + ran.stdout[-3000:] + ran.stderr[-3000:])
        # The tree compiled none of the project's sources anew, only those it
        # generates itself: a flag of the build left out above would have it
        # compile them all, the work of a whole build.
        anew = tree / COMPILED_ANEW
        compiled = anew.read_text().splitlines() if anew.is_file() else []
        self.assertEqual([c for c in compiled if not c.startswith(f"{tree}/")], [])

        # The README's install commands as they stand, in a folder whose
        # build/release is that tree, but for the prefix they name and the
        # home folder.
        readme = (source / "README.md").read_text()
        installing = readme[readme.index("### Installing"):]
        block = re.search(r"^```sh\n(.*?)^```", installing, re.M | re.S).group(1)
        self.assertIn("cmake --install build/release --prefix /opt/kestrum", block)
        here = WORK / "readme"
        (here / "build").mkdir(parents=True)
        (here / "build/release").symlink_to(tree)
        home.mkdir()
        script = block.replace("/opt/kestrum", str(prefix))
        env = dict(os.environ, HOME=str(home))
        ran = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=here, env=env,
                             capture_output=True, text=True, timeout=900)
        self.assertEqual(ran.returncode, 0, script + ran.stdout + ran.stderr)
        for installed in ("bin/tds", "lib/libkestrum.so.1", "lib/libkestrum-desktop.so.1",
                          "include/kestrum/host/tds_main.h", "lib/pkgconfig/kestrum.pc",
                          "lib/cmake/kestrum/kestrumConfig.cmake",
                          "share/kestrum/templates/FormatQ4.ss7"):
            self.assertTrue((prefix / installed).exists(), installed)
        self.assertTrue((home / "demo-data/temp.db").is_file())
        self.assertIn("Total  200 employees", ran.stdout)


def compiler_of(build):
    """The build's C++ compiler and, when it is sanitized, the sanitizers a
    program linking its library needs."""
    cache = (build / "CMakeCache.txt").read_text()
    compiler = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", cache, re.M).group(1)
    sanitized = re.search(r"^TDS_SANITIZE:BOOL=(ON|TRUE|1)$", cache, re.M | re.I)
    flags = "-fsanitize=address,undefined -fno-omit-frame-pointer" if sanitized else ""
    return compiler, shlex.split(flags)


if __name__ == "__main__":
    if sys.argv[1] == "--compile-from":
        sys.exit(compile_from(pathlib.Path(sys.argv[2]), sys.argv[3:]))
    CMAKE, BUILD, WORK = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    CXX, CXX_FLAGS = compiler_of(BUILD)
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    chosen = sys.argv[4] if len(sys.argv) > 4 else ""
    cases = {"installed": (Installed,), "readme": (ReadmeInstall,)}.get(
        chosen, (Installed, ReadmeInstall))
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                               for case in cases)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
