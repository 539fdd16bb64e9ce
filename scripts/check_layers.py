#!/usr/bin/env python3
"""Checks that dependencies between the source folders point one way, from the build's records.

usage: check_layers.py [--build FOLDER]... [tree]

The rules stand once, in the fenced `layers` table of docs/architecture.md (or the file
--table names): each row is the folders of one place in the order and, after the colon,
what they may use (with everything those may use); `beside` lets the row's folders use
each other, without a cycle; `Qt` is Qt's headers and libraries; the row `tests` says what
a test (a source or a program named ..._test) may use besides. The table also names the
class every window derives from and the mark the database layer puts in the symbol of each
function that runs SQL.

Nothing of the C++ or CMake text is read. What the build did is read from its records:
- CMake's file API (codemodel-v2): each target's folder (the CMakeLists.txt that made it),
  its sources, the targets it depends on and its link line as CMake wrote it (flags, link
  options, libraries, the standard libraries; a target, its file or -l<name> all name it);
- ninja's dependency records (ninja -t deps): every header each object's unit opened,
  through macros, forced includes and precompiled headers alike;
- the objects' symbol tables (readelf -s, what nm prints): every symbol a unit uses and
  does not define must be defined by its own folder or one it may use, and none of Qt's
  libraries' symbols below the frontend; the type information's relocations (readelf -r) give each class's bases,
  so the windows are the classes derived from the window base, and a window's unit (one
  that defines a window's member, outside platform/ and the tests) uses no symbol marked
  as running SQL.

With --build (repeatable), it reads builds already made (scripts/test passes both of its
configurations). Given only a tree, it configures it as scripts/test does into
<tree>/build/layers, through ccache, and compiles its objects there (no link). Prints every
dependency that breaks a rule and exits 1 when any does.
"""
import argparse
import concurrent.futures
import functools
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
QT = "Qt"
# A Qt module's header folder (.../QtWidgets/qwidget.h) and a Qt library however a link
# line names it (-lQt6Widgets, -l:libQt6Widgets.so, .../libQt6Widgets.so.6).
QT_HEADER = re.compile(r'/Qt[A-Z]\w*/')
QT_LIBRARY = re.compile(r'^(-l:?|.*/)?(lib)?Qt\d*[A-Z]\w*(\.so[.\d]*|\.a)?$')
BUILD_FOLDER = re.compile(r'^(build|build-[^/]*|cmake-build-[^/]*)(/|$)')
LINKING = {"EXECUTABLE", "SHARED_LIBRARY", "MODULE_LIBRARY"}


class Table:
    """The layer table: who may use what, the window base and the SQL mark."""

    def __init__(self, text):
        block = re.search(r'^```layers\n(.*?)^```', text, re.S | re.M)
        if not block:
            raise SystemExit("check_layers.py: no ```layers table in the docs")
        self.uses, self.beside, self.keys = {}, set(), {}
        for line in block.group(1).replace("\\\n", " ").splitlines():
            line = line.split("#")[0].strip()
            if not line:
                continue
            head, _, tail = line.partition(":")
            if head in ("window base", "runs SQL"):
                self.keys[head] = tail.strip()
                continue
            folders, used = head.split(), tail.split()
            for folder in folders:
                self.uses[folder] = set(used) - {"beside"} | (
                    set(folders) - {folder} if "beside" in used else set())
            if "beside" in used:
                self.beside.update(folders)
        self.reach = {folder: self._closure(folder) for folder in self.uses}

    def _closure(self, folder):
        seen, todo = set(), [folder]
        while todo:
            for used in self.uses.get(todo.pop(), ()):
                if used not in seen:
                    seen.add(used)
                    todo.append(used)
        return seen

    def folder_of(self, rel):
        """The table's folder a tree path lies in (the longest that holds it), or None."""
        if "/" not in rel:
            return "."
        best = None
        for folder in self.uses:
            if folder != "." and rel.startswith(folder + "/") and len(folder) > len(best or ""):
                best = folder
        return best

    def allowed(self, here, there, is_test):
        return there in (here, None) or there in self.reach.get(here, ()) or (
            is_test and there in self.reach.get("tests", ()))


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


class Build:
    """One build folder's records."""

    def __init__(self, tree, build, table):
        self.tree, self.build, self.table = tree, os.path.realpath(build), table
        self.targets = self.code_model()

    @functools.lru_cache(maxsize=None)
    def place(self, path):
        """(tree path, folder) of a file: (its real path, QT) for Qt's, (None, None) for
        another outside the tree or one the build generates."""
        real = os.path.realpath(os.path.join(self.build, path))
        rel = os.path.relpath(real, self.tree)
        if real.startswith(self.build + os.sep) or rel.startswith("..") or BUILD_FOLDER.match(rel):
            return (real, QT) if QT_HEADER.search(real) else (None, None)
        return rel, self.table.folder_of(rel) or "?" + os.path.dirname(rel)

    def code_model(self):
        reply = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        if not glob.glob(os.path.join(reply, "index-*.json")):  # configured without the query
            query = os.path.join(self.build, ".cmake", "api", "v1", "query")
            os.makedirs(query, exist_ok=True)
            open(os.path.join(query, "codemodel-v2"), "w").close()
            run(["cmake", self.build])
        load = lambda name: json.load(open(os.path.join(reply, name)))  # noqa: E731
        index = load(sorted(glob.glob(os.path.join(reply, "index-*.json")))[-1])
        model = load(index["reply"]["codemodel-v2"]["jsonFile"])
        targets = {}
        for entry in model["configurations"][0]["targets"]:
            t = load(entry["jsonFile"])
            rel = os.path.join(t["paths"]["source"], "x")
            t["folder"] = self.table.folder_of(os.path.normpath(rel)) or "?" + rel
            t["is_test"] = t["type"] == "EXECUTABLE" and t["name"].endswith("_test")
            targets[t["id"]] = t
        return targets

    def objects(self):
        """Each object ninja built: (object, its target, its source, the headers it opened)."""
        by_dir = {f"CMakeFiles/{t['name']}.dir/": t for t in self.targets.values()}
        found, current = [], None
        for line in run(["ninja", "-C", self.build, "-t", "deps"]).splitlines():
            if line and not line.startswith(" "):
                name = line.split(": #deps")[0]
                target = next((t for d, t in by_dir.items() if d in name), None)
                current = [name, target, None, []] if target and name.endswith(
                    (".o", ".gch", ".pch")) else None
                if current:
                    found.append(current)
            elif current and line.strip():
                if current[2] is None:
                    current[2] = line.strip()
                else:
                    current[3].append(line.strip())
        return [c for c in found if c[2] and os.path.exists(os.path.join(self.build, c[0]))]


def symbols(path, dynamic=False):
    """(defined symbols, strongly defined, undefined) of an object or shared library, from its
    symbol table (readelf prints what nm does, in a seventh of the time)."""
    defined, strong, undefined = set(), set(), set()
    table = run(["readelf", "-W", "-C", "--dyn-syms" if dynamic else "-s", path])
    for line in table.splitlines():
        fields = line.split(None, 7)
        if len(fields) < 8 or fields[4] not in ("GLOBAL", "WEAK", "UNIQUE"):
            continue
        name = fields[7].split("@")[0] if dynamic else fields[7]
        if fields[6] == "UND":
            undefined.add(name)
        else:
            defined.add(name)
            if fields[4] != "WEAK":
                strong.add(name)
    return defined, strong, undefined


TYPEINFO = re.compile(r'^([0-9a-f]+)\s+\S+\s+\S+\s+[0-9a-f]+\s+(.*?) [+-] \w+$')


def bases(path):
    """class -> its direct bases, from the relocations of the type information an object
    defines: a class's type information points at its name, then at each base's."""
    found, start, kind, current = {}, 0, None, None
    for line in run(["readelf", "-rW", "-C", path]).splitlines():
        match = TYPEINFO.match(line)
        if not match:
            kind = current = None  # a new relocation section
            continue
        offset, name = int(match.group(1), 16), match.group(2)
        if name.startswith("vtable for __cxxabiv1::"):
            start, kind, current = offset, name[23:], None
        elif kind and name.startswith("typeinfo name for ") and offset == start + 8:
            current = name[18:]
        elif current and name.startswith("typeinfo for ") and (
                offset == start + 16 if kind == "__si_class_type_info" else
                kind == "__vmi_class_type_info" and offset >= start + 24 and
                (offset - start - 24) % 16 == 0):  # one base, or each of several
            found.setdefault(current, set()).add(name[13:])
        else:
            current = None
    return found


def cycles(graph):
    found, state = [], {}

    def walk(node, trail):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                found.append(trail[trail.index(nxt):] + [nxt])
            elif nxt not in state:
                walk(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            walk(node, [node])
    return found


class Check:
    def __init__(self, table):
        self.table, self.faults, self.edges = table, set(), {}

    def judge(self, here, there, is_test, what):
        if here and here.startswith("?"):
            self.faults.add(f"{here[1:]} has no row in the layer table")
        elif there and there.startswith("?"):
            self.faults.add(f"{there[1:]} has no row in the layer table")
        elif not self.table.allowed(here, there, is_test):
            self.faults.add(f"{what}: {there} is out of reach of {here}")
        elif here != there and not is_test and here in self.table.beside and \
                there in self.table.beside:
            self.edges.setdefault(here, {}).setdefault(there, what)

    def links(self, b):
        """What each target depends on and links, by the file API."""
        files = {}
        for t in b.targets.values():
            for artifact in t.get("artifacts", ()):
                files[os.path.realpath(os.path.join(b.build, artifact["path"]))] = t
            if t.get("nameOnDisk"):
                files["-l:" + t["nameOnDisk"]] = t
                files["-l" + re.sub(r'^lib|\.(a|so)$', "", t["nameOnDisk"])] = t
        qt_files = set()
        for t in b.targets.values():
            here = t["folder"]
            for dependency in t.get("dependencies", ()):
                there = b.targets[dependency["id"]]
                self.judge(here, there["folder"], t["is_test"],
                           f"{t['name']} depends on {there['name']}")
            for source in t.get("sources", ()):
                rel, there = b.place(source["path"])
                if rel:
                    self.judge(here, there, t["is_test"], f"{t['name']} builds {rel}")
            for fragment in t.get("link", {}).get("commandFragments", ()):
                for word in shlex.split(fragment["fragment"]):
                    for part in word[4:].split(",") if word.startswith("-Wl,") else [word]:
                        if QT_LIBRARY.match(part):
                            self.judge(here, QT, t["is_test"], f"{t['name']} links {part}")
                            qt_files.add(part)
                        linked = files.get(part) or files.get(
                            os.path.realpath(os.path.join(b.build, part)))
                        if linked and linked is not t:
                            self.judge(here, linked["folder"], t["is_test"],
                                       f"{t['name']} links {part} ({linked['name']})")
        return qt_files

    def qt_symbols(self, qt_files):
        """The symbols Qt's libraries on the link lines define."""
        defined = set()
        for name in qt_files:
            if name.startswith("-l"):
                name = run(["c++", "-print-file-name=" + (
                    name[3:] if name.startswith("-l:") else f"lib{name[2:]}.so")]).strip()
            if os.path.isfile(name):
                defined |= symbols(name, dynamic=True)[0]
        return defined

    def read(self, b, jobs):
        qt = self.qt_symbols(self.links(b))
        units = []
        for obj, target, source, headers in b.objects():
            rel, folder = b.place(source)
            folder = folder if rel else target["folder"]
            is_test = target["is_test"] or bool(rel and re.search(r'_test\.\w+$', rel))
            units.append((obj, target, rel or source, folder, is_test, headers))
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            tables = list(pool.map(lambda u: symbols(os.path.join(b.build, u[0])) if u[0].endswith(
                ".o") else (set(), set(), set()), units))
            typed = [u for u, s in zip(units, tables) if not u[4] and any(
                n.startswith("typeinfo for ") for n in s[0])]
            graph = {}
            for found in pool.map(lambda u: bases(os.path.join(b.build, u[0])), typed):
                for cls, parents in found.items():
                    graph.setdefault(cls, set()).update(parents)
        defined_by, strong_by = {}, {}
        for (_, _, _, folder, _, _), (defined, strong, _) in zip(units, tables):
            for name in defined:
                defined_by.setdefault(name, set()).add(folder)
            for name in strong:
                strong_by.setdefault(name, set()).add(folder)
        windows = self.windows(graph)
        mark = self.table.keys["runs SQL"]
        for (obj, target, rel, folder, is_test, headers), (defined, strong, undefined) in \
                zip(units, tables):
            for header in headers:
                hrel, there = b.place(header)
                if there != folder:
                    self.judge(folder, there, is_test, f"{rel}: includes {hrel}")
            for name in sorted(undefined):
                homes = defined_by.get(name, set())
                reached = {h for h in homes if self.table.allowed(folder, h, is_test)}
                if folder not in homes:  # judged by where it is defined, strongly if it may be
                    firm = strong_by.get(name, set()) & reached
                    for home in sorted(firm or reached or homes)[:1]:
                        self.judge(folder, home, is_test, f"{rel}: uses {name}")
                if name in qt:
                    self.judge(folder, QT, is_test, f"{rel}: uses Qt's {name}")
            if is_test or folder.startswith("platform/"):
                continue
            heads = {name.split("(")[0] for name in strong}
            owners = {head[:at] for head in heads for at in range(len(head))
                      if head.startswith("::", at) and head[:at] in windows}
            runs = sorted(name for name in defined | undefined if mark in name)
            if owners and runs:
                self.faults.add(f"{rel}: the unit of window {sorted(owners)[0]} runs a statement "
                                f"({runs[0]}); name it in the module beside the window")

    def windows(self, graph):
        base, found, grew = self.table.keys["window base"], set(), True
        while grew:
            grew = False
            for cls, parents in graph.items():
                if cls not in found and parents & (found | {base}):
                    found.add(cls)
                    grew = True
        return found


def fresh_build(tree, jobs):
    """Configures the tree as scripts/test does into <tree>/build/layers and compiles its
    objects (no link)."""
    build = os.path.join(tree, "build", "layers")
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    env = dict(os.environ, CCACHE_BASEDIR=tree, CCACHE_NOHASHDIR="1")
    options = ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-g1", "-DTDS_SANITIZE=ON",
               "-DTDS_TESTS=ON", "-DTDS_WERROR=ON", "-DTDS_BENCH=ON"]
    if shutil.which("ccache"):
        options.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    said = subprocess.run(["cmake", "-S", tree, "-B", build, "-G", "Ninja", "--no-warn-unused-cli",
                           *options], env=env, capture_output=True, text=True)
    if said.returncode == 0:
        objects = [line.rpartition(": ")[0] for line in
                   run(["ninja", "-C", build, "-t", "targets", "all"]).splitlines()
                   if line.rpartition(": ")[2].startswith(("CXX_COMPILER__", "C_COMPILER__"))]
        said = subprocess.run(["ninja", "-C", build, f"-j{jobs}", *objects], env=env,
                              capture_output=True, text=True)
    if said.returncode != 0:
        raise SystemExit(f"check_layers.py: the tree's build failed:\n{said.stdout}{said.stderr}")
    return build


def main():
    parser = argparse.ArgumentParser(description="Checks that the tree's dependencies "
                                                 "point one way, from the build's records.")
    parser.add_argument("tree", nargs="?", default=".")
    parser.add_argument("--build", action="append", help="a build folder already built")
    parser.add_argument("--table", help="the docs holding the layers table "
                                        "(default: <tree>/docs/architecture.md)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()
    tree = os.path.realpath(arguments.tree)
    with open(arguments.table or os.path.join(tree, "docs", "architecture.md")) as f:
        check = Check(Table(f.read()))
    for build in arguments.build or [fresh_build(tree, arguments.jobs)]:
        check.read(Build(tree, build, check.table), arguments.jobs)
    for cycle in cycles(check.edges):
        check.faults.add("cycle between folders beside each other: " + " -> ".join(cycle) + "".join(
            f"\n  {check.edges[a][b]}" for a, b in zip(cycle, cycle[1:])))
    for fault in sorted(check.faults):
        print(fault)
    return 1 if check.faults else 0


if __name__ == "__main__":
    sys.exit(main())
