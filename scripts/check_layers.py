#!/usr/bin/env python3
"""Checks that dependencies between the source folders point one way.

usage: check_layers.py [--build-dir FOLDER] [--jobs N] [tree]

The layers, from the top: the top CMakeLists.txt's own targets (the shared libraries, the
test aggregates) -> bench and fuzz -> apps -> host -> subsystems -> core -> platform.
schema/ (the host's tables) sits beside core/, and testing/ (the shared fixtures, built on
core/ and schema/) just above them, below every subsystem; only tests use it. A folder
depends on its own files and those of any lower layer; subsystems may use each other's
public names, but the dependency graph between them has no cycle. Inside platform/ every
folder has its place (PLATFORM_ORDER) and depends only on itself and the folders below it;
a platform folder without a place is a fault of its own. The desktop frontend
(platform/ui/qt) and Qt, which it draws with, are reached only from the frontend and the
programs above the host (apps, bench, fuzz, the top CMakeLists.txt's targets). A window
runs no statement of its own in any of its files (its header and every file that defines
its members): no call of the database layer that runs SQL (Execute, OpenRecordset,
ForEachRow, a recordset's AddNew/Edit/Update/Delete, a stored query's new SQL, a
transaction, ...), nor such a function named to be called elsewhere (&Database::Execute).
Its reads and writes are named functions of the module beside it.

What is read: what the build resolved in every configuration it makes (Debug, Release,
RelWithDebInfo), not how the CMake files and sources are written. The tree is configured
once into a folder of its own (--build-dir, by default <tree>/build/layers, reused from one
run to the next) with CMake's multi-configuration Ninja generator, clang++, and TDS_TESTS,
TDS_QT, TDS_BENCH, TDS_FUZZ and TDS_WERROR on, so every target the tree can make exists in
every configuration (the desktop frontend's when Qt 6 is installed). A configure that fails
fails the check with CMake's own message. Then:
- the targets: what each depends on in CMake's own graph of the targets (cmake --graphviz,
  the links of every configuration at once), each node by its target's name (an ALIAS only
  adds names to its label), whatever wrote the link (a function or macro given the target,
  a helper of the top CMakeLists.txt, a variable another folder set, link_libraries, a
  property, a generator expression, $<TARGET_OBJECTS:...>, add_dependencies), read
  through imported targets and the library files they wrap (IMPORTED_LOCATION and
  IMPORTED_IMPLIB of every configuration); the link options each target and imported
  target sets (read by a script the configure runs after the tree's own CMake files, an
  imported target's at the end of the folder that made it); and the source files
  each builds in any configuration, by their real paths, from the code model of CMake's
  file API. A link counts however it names what it links: a target, the file a target
  makes ($<TARGET_FILE:...>, a path) or a flag (-l<name>, in the links or the link
  options) count as that target; a Qt library is Qt (Qt6::Widgets, Qt6Widgets,
  -lQt6Widgets, .../libQt6Widgets.so.6), directly or through imported targets (one
  reached through another of the tree's targets is that target's). Each target belongs to
  the folder whose CMakeLists.txt made it. A test program (an executable named ..._test)
  may use testing/.
- includes: every unit of the compile database runs through clang's preprocessor with its
  own flags (-H -fshow-skipped-includes), which reports each #include it meets with the
  file it opened, also one it skips because the file was read before; a forced include
  (-include, -imacros) counts as an include of the unit's source, and a precompiled
  header as the header forced in, not the .pch the build makes. A unit is read in the
  Debug configuration, and again in another only where its flags there differ in a way
  its files can see: a macro they name is set otherwise (NDEBUG, QT_NO_DEBUG,
  __OPTIMIZE__ by -O, ...), or any other flag differs. Each file counts by its real path
  (symlinks resolved), in the folder it really lies in; a file outside the tree is Qt's
  when it lies in a Qt module's folder (QtWidgets/...), else the system's, outside the
  order. A file the build generates (in a build folder) counts as the file that included
  it; a unit the build generates, as its target's folder. A test source (a file named
  ..._test) may include testing/.
- the text of the sources, only where the build keeps no fact: which classes are windows
  (a class derived from tds::ui::Form however the base is written: through aliases,
  typedefs, using-declarations and -directives, namespace aliases, a template that derives
  from its parameter (Recorded<ui::Form>) or from a parameter's default, or from another
  window), the files that define a window's members (also through an alias of the
  window), the statements a window's files run, and a class only declared (class
  TDSMain;, friend class TDSMain;, void keep(class TDSMain*), std::unique_ptr<class
  TDSMain>) or a function only declared at namespace scope (namespace tds::ui::qt { bool
  ShowWindowsOnDesktop(); }), which depends on the folders that define it (a function by
  its qualified name) and passes when one of them may be reached. This text is the
  preprocessor's output for each file in the first unit (of those that are no test) that
  opens it, and in each configuration that reads it otherwise, so a macro of any header is
  seen as it expands; a file no such unit opens is not read.

Each reading of a unit is kept in the build folder with the state of every file and
folder it read; a later run reads again only the units whose files changed.
clang_warnings.py reads the units in the same pass as it parses them, so the check that
follows it runs no clang. The check prints every dependency that breaks a rule and exits 1
when any does; on standard error it says how many units clang read.
"""
import argparse
import concurrent.futures
import fcntl
import functools
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

SUBSYSTEMS = ["heads", "projection", "selection", "projection_windows", "declarations",
              "challans", "return_workbook", "return_support", "certificates", "mail"]
# The platform's folders from the bottom: one rank per step, folders of one
# rank side by side (neither depends on the other). The sockets, the Excel file
# format and the report engine need no window; the grid and the report
# viewer are controls of the window model; the Qt frontend draws them all.
PLATFORM_ORDER = [
    ["platform/vb"],
    ["platform/os"],
    ["platform/db"],
    ["platform/net", "platform/xls", "platform/report"],
    ["platform/ui"],
    ["platform/grid", "platform/report/viewer"],
    ["platform/automation"],
    ["platform/ui/qt"],
]
PLATFORM_RANK = {folder: rank for rank, folders in enumerate(PLATFORM_ORDER) for folder in folders}
QT_FRONTEND = "platform/ui/qt"
# The folder of the top CMakeLists.txt's own targets, and Qt (its headers and libraries).
TOP = "."
QT = "Qt"
TESTING = "testing"
# The projection engine works apart from windows: its headers (test helpers
# aside) neither include the window model nor name it; the windows over it
# live in projection_windows.
ENGINE_FOLDERS = ("projection",)
COMPILED_SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".c++"}
# A header of a Qt module (.../qt6/QtWidgets/qwidget.h), and a Qt library
# however a link names it (Qt6::Widgets, Qt6Widgets, -lQt6Widgets, -l:libQt6Widgets.so,
# .../libQt6Widgets.so.6).
QT_HEADER = re.compile(r'/Qt[A-Z][A-Za-z0-9]*/')
QT_LIBRARY = re.compile(r'^Qt\d*::|^(-l:?|.*/)?(lib)?Qt\d*[A-Z][A-Za-z0-9]*(\.so[.\d]*|\.a)?$')
# Build folders inside a tree, as git ignores them (and an IDE's).
BUILD_FOLDER = re.compile(r'^(build|build-[^/]*|cmake-build-[^/]*)(/|$)')


def folder_of(rel: str) -> str:
    parts = rel.split("/")
    if len(parts) == 1:
        return TOP
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:-1])  # platform/ui/qt is a folder of its own
    return parts[0]


def layer(folder: str) -> float:
    if folder.startswith("platform/"):
        return 0
    if folder in ("core", "schema"):
        return 1
    if folder == TESTING:
        return 1.5  # the fixtures stand on core/ and schema/, under every subsystem
    if folder in SUBSYSTEMS:
        return 2
    if folder == "host":
        return 3
    if folder in ("bench", "fuzz"):
        return 5  # they time and feed whatever lies below, the stand-in host's demo included
    if folder == TOP:
        return 6  # the shared libraries and the targets that gather the tests
    return 4  # apps


def wrong_way(here: str, there: str, is_test: bool):
    """Why a dependency of folder `here` on folder `there` breaks the order, or None."""
    if there == here:
        return None
    if there == QT:
        if here == QT_FRONTEND or wrong_way(here, QT_FRONTEND, is_test) is None:
            return None
        return "outside the desktop frontend and the programs above the host"
    if is_test and there == TESTING:
        return None
    if there == TESTING and layer(here) < 4:
        return "only tests use the fixtures of testing/"
    if layer(there) > layer(here) or (layer(there) == layer(here) and layer(here) != 2
                                      and not here.startswith("platform/")):
        return "from a higher layer"
    if there == QT_FRONTEND and not here.startswith("platform/") and layer(here) < 4:
        return "from the desktop frontend, which only the programs above the host use"
    if here.startswith("platform/") and not there.startswith("platform/"):
        return "platform code depends on a system folder"
    if here in PLATFORM_RANK and there.startswith("platform/"):
        if there not in PLATFORM_RANK:
            return f"{there} has no place in the platform's order"
        if PLATFORM_RANK[there] >= PLATFORM_RANK[here]:
            side = "beside" if PLATFORM_RANK[there] == PLATFORM_RANK[here] else "above"
            return f"from {there}, {side} {here}"
    return None


def is_test_file(rel: str) -> bool:
    return os.path.splitext(os.path.basename(rel))[0].endswith("_test")


class Tree:
    """Where a file really lies: its tree path (symlinks resolved) and folder, Qt, the
    system, or a file the build generates."""

    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)

    @functools.lru_cache(maxsize=None)
    def place(self, path):
        """(tree path or None, folder or QT or None, generated) of a file."""
        real = os.path.realpath(path)
        inside = real.startswith(self.root + os.sep)
        rel = os.path.relpath(real, self.root) if inside else None
        if real.startswith(self.build + os.sep) or (rel and BUILD_FOLDER.match(rel)):
            return None, None, True
        if rel is not None:
            return rel, folder_of(rel), False
        if QT_HEADER.search(real):
            return None, QT, False
        return None, None, False




# --- Configuring the tree ---------------------------------------------------------------------
# The configurations the project builds: scripts/test builds Debug (and the
# display tier again in RelWithDebInfo), the demo and the installed package are
# Release. Every unit is read in the first; see `rereadings`.
CONFIGURATIONS = ["Debug", "Release", "RelWithDebInfo"]
# CMake's graph of the targets: every kind of target, outside libraries too,
# in one file (a tree's own options file is not read: this one comes first).
GRAPHVIZ_OPTIONS = """\
set(GRAPHVIZ_EXECUTABLES TRUE)
set(GRAPHVIZ_STATIC_LIBS TRUE)
set(GRAPHVIZ_SHARED_LIBS TRUE)
set(GRAPHVIZ_MODULE_LIBS TRUE)
set(GRAPHVIZ_INTERFACE_LIBS TRUE)
set(GRAPHVIZ_OBJECT_LIBS TRUE)
set(GRAPHVIZ_UNKNOWN_LIBS TRUE)
set(GRAPHVIZ_EXTERNAL_LIBS TRUE)
set(GRAPHVIZ_CUSTOM_TARGETS TRUE)
set(GRAPHVIZ_IGNORE_TARGETS "")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
"""
# CMake's graph leaves out link options and the files imported targets wrap:
# this script, which the configure runs after the tree's top CMakeLists.txt
# (CMAKE_PROJECT_INCLUDE), writes them, one line a property: the target, a tab,
# the property as the CMake files set it. The link options of the tree's own
# targets are written at the end of the top CMakeLists.txt (DEFER). An imported
# target is seen only by the folder that made it and those below (unless it is
# GLOBAL), so add_library writes one at the end of its folder: its link options
# and the files it stands for in every configuration (IMPORTED_LOCATION and
# IMPORTED_IMPLIB, bare, of each configuration the tree builds, of each it lists
# in IMPORTED_CONFIGURATIONS and of each a configuration maps to).
LINK_OPTIONS_SCRIPT = """\
if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR AND NOT TDS_LAYERS_LINK_OPTIONS)
  set(TDS_LAYERS_LINK_OPTIONS TRUE)
  set(TDS_LAYERS_FILE "${CMAKE_BINARY_DIR}/link_options.txt")
  file(WRITE "${TDS_LAYERS_FILE}" "")
  function(tds_layers_write_target target)
    set(properties LINK_OPTIONS INTERFACE_LINK_OPTIONS)
    get_property(imported TARGET "${target}" PROPERTY IMPORTED)
    if(imported)
      get_property(configurations TARGET "${target}" PROPERTY IMPORTED_CONFIGURATIONS)
      foreach(configuration IN LISTS CMAKE_CONFIGURATION_TYPES)
        string(TOUPPER "${configuration}" upper)
        get_property(mapped TARGET "${target}" PROPERTY MAP_IMPORTED_CONFIG_${upper})
        list(APPEND configurations ${configuration} ${mapped})
      endforeach()
      list(APPEND properties IMPORTED_LOCATION IMPORTED_IMPLIB)
      foreach(configuration IN LISTS configurations)
        string(TOUPPER "${configuration}" upper)
        list(APPEND properties IMPORTED_LOCATION_${upper} IMPORTED_IMPLIB_${upper})
      endforeach()
      list(REMOVE_DUPLICATES properties)
    endif()
    set(lines "")
    foreach(property IN LISTS properties)
      get_property(value TARGET "${target}" PROPERTY ${property})
      if(value)
        string(REPLACE "\\n" " " value "${value}")
        string(APPEND lines "${target}\\t${value}\\n")
      endif()
    endforeach()
    file(APPEND "${TDS_LAYERS_FILE}" "${lines}")
  endfunction()
  function(tds_layers_write_targets)
    set(folders "${CMAKE_SOURCE_DIR}")
    while(folders)
      list(POP_FRONT folders folder)
      get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
      list(APPEND folders ${below})
      get_property(made DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS made)
        tds_layers_write_target("${target}")
      endforeach()
    endwhile()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tds_layers_write_targets)
  function(add_library name)
    _add_library(${ARGV})
    if("IMPORTED" IN_LIST ARGN)
      # (a deferred call's arguments are read when it runs: the name goes in now)
      cmake_language(EVAL CODE "cmake_language(DEFER CALL tds_layers_write_target [==[${name}]==])")
    endif()
  endfunction()
endif()
"""
CONFIGURE_OPTIONS = ["-G", "Ninja Multi-Config",
                     "-DCMAKE_CONFIGURATION_TYPES=" + ";".join(CONFIGURATIONS),
                     "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                     "-DTDS_TESTS=ON", "-DTDS_QT=ON", "-DTDS_BENCH=ON", "-DTDS_FUZZ=ON",
                     "-DTDS_WERROR=ON"]


def configure(root, build):
    """Configures the tree into `build`; on failure, CMake's message (else None). A build
    folder that fails is made afresh once (a cache another version of the check left)."""
    for fresh in (False, True):
        if fresh:
            shutil.rmtree(build, ignore_errors=True)
        query = os.path.join(build, ".cmake", "api", "v1", "query")
        os.makedirs(query, exist_ok=True)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w") as options:
            options.write(GRAPHVIZ_OPTIONS)
        script = os.path.join(build, "link_options.cmake")
        with open(script, "w") as f:
            f.write(LINK_OPTIONS_SCRIPT)
        if os.path.exists(os.path.join(build, "link_options.txt")):
            os.remove(os.path.join(build, "link_options.txt"))
        done = subprocess.run(["cmake", "-S", root, "-B", build, *CONFIGURE_OPTIONS,
                               f"-DCMAKE_PROJECT_INCLUDE={script}",
                               f"--graphviz={os.path.join(build, 'links.dot')}"],
                              capture_output=True, text=True)
        if done.returncode == 0:
            return None
    return done.stdout + done.stderr


class Target:
    """One of the tree's targets, over every configuration: its kind, its folder, the
    sources it builds (real path -> whether the build generates it) and the files it
    makes (real paths)."""

    def __init__(self, name, kind, source_dir):
        self.name, self.kind = name, kind
        self.folder = folder_of(os.path.join(source_dir, "x"))
        self.is_test = kind == "EXECUTABLE" and name.endswith("_test")
        self.sources, self.compiled, self.files = {}, set(), set()


def code_model(root, build):
    """The tree's targets as the code model of CMake's file API has them: name -> Target."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    with open(max(glob.glob(os.path.join(reply, "index-*.json")))) as f:
        index = json.load(f)
    with open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])) as f:
        model = json.load(f)
    targets = {}
    for configuration in model["configurations"]:
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"])) as f:
                data = json.load(f)
            target = targets.get(entry["name"]) or Target(entry["name"], data["type"],
                                                          data["paths"]["source"])
            targets[entry["name"]] = target
            for source in data.get("sources", []):
                path = os.path.realpath(os.path.join(root, source["path"]))
                target.sources[path] = bool(source.get("isGenerated"))
                if "compileGroupIndex" in source:
                    target.compiled.add(path)
            for artifact in data.get("artifacts", []):
                target.files.add(os.path.realpath(os.path.join(build, artifact["path"])))
    return targets


GRAPH_NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"((?:[^"\\]|\\.)*)"', re.M)
GRAPH_EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.M)


def link_graph(build):
    """CMake's link graph: name -> the names it links (targets, outside libraries, files
    and flags). A node's label is its target's name, and below it, on a line of its own,
    the ALIAS names it also has (tds_mail\\n(tds::mail)): a node is its first line."""
    with open(os.path.join(build, "links.dot")) as f:
        text = f.read()
    names = {node: re.sub(r'\\(.)', r'\1', label.split("\\n")[0])
             for node, label in GRAPH_NODE.findall(text)}
    graph = {}
    for source, target in GRAPH_EDGE.findall(text):
        if source in names and target in names:
            graph.setdefault(names[source], set()).add(names[target])
    return graph


# What in a link option names a library: a flag (-lQt6Widgets, -l:libtds_mail.a,
# also inside -Wl,...), a library's file, or the file of a target.
LINK_OPTION_WORD = re.compile(r'-l:?[^\s;,<>$]+|[^\s;,<>$:=]*\.(?:so(?:\.\d+)*|a)(?![\w.])'
                              r'|\$<TARGET_(?:LINKER_)?FILE:([^<>]+)>')


def link_options(build):
    """The libraries each target's and imported target's link options name: name -> words,
    or None when the configure ran no link-option script."""
    path = os.path.join(build, "link_options.txt")
    if not os.path.exists(path):
        return None
    words = {}
    with open(path) as f:
        for line in f:
            name, _, value = line.rstrip("\n").partition("\t")
            for match in LINK_OPTION_WORD.finditer(value):
                words.setdefault(name, []).append(match.group(1) or match.group(0))
    return words


class Links:
    """What each of the tree's targets links, however the link names it."""

    def __init__(self, targets, graph, options):
        self.targets, self.graph, self.options = targets, graph, options
        self.by_file, self.by_library = {}, {}
        for name, target in targets.items():
            for path in target.files:
                self.by_file[path] = name
                base = os.path.basename(path)
                self.by_library[":" + base] = name
                stem = re.match(r'lib(.+?)\.(?:so|a)\b', base)
                if stem:
                    self.by_library[stem.group(1)] = name

    def target_named(self, item):
        """The tree's target an item of a link names (its name, a flag, its file), or None."""
        if item in self.targets:
            return item
        if item.startswith("-l"):
            return self.by_library.get(item[2:])
        if "/" in item:
            return self.by_file.get(os.path.realpath(item))
        return None

    def of(self, name):
        """(the tree's targets `name` depends on, directly or through imported targets; the
        Qt libraries it so links)."""
        direct, qt, seen, todo = set(), set(), {name}, [name]
        while todo:
            here = todo.pop()
            for there in [*self.graph.get(here, ()), *self.options.get(here, ())]:
                if there in seen:
                    continue
                seen.add(there)
                target = self.target_named(there)
                if target is not None:
                    if target != name:
                        direct.add(target)
                elif QT_LIBRARY.search(there):
                    qt.add(there)
                else:
                    todo.append(there)
        return direct, qt


# --- Reading each unit ------------------------------------------------------------------------
# The build's flags that write something (an object, a dependency file) or that
# a reading needs no part of.
DROPPED = {"-c", "-MD", "-MMD"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
# Flags that have the preprocessor open a file before the unit's own first
# line; -H reports neither that file nor what it includes.
FORCED_INCLUDE = {"-include", "--include", "-imacros", "--imacros"}
# A precompiled header (target_precompile_headers): the units read the header
# itself, which is also forced in, instead of the .pch its target builds (which
# no reading has), and the unit that builds it is read as a header.
PRECOMPILED_WITH_VALUE = {"-include-pch"}
PRECOMPILED = {"-emit-pch"}
# Flags that add a folder where includes are looked up.
INCLUDE_FOLDER = re.compile(r'^(-I|-isystem|-iquote|-idirafter|--include-directory=?)(.*)$')
HEADER_LINE = re.compile(r'^(\.+) (.*)$', re.M)
# What clang is asked for: the includes (the files opened, on standard error),
# with the preprocessed text (on standard output), or with the diagnostics of a
# parse (clang_warnings.py's).
MODE_FLAGS = {
    "includes": ["-M", "-MF", os.devnull, "-H", "-fshow-skipped-includes"],
    "text": ["-E", "-H", "-fshow-skipped-includes"],
    "parse": ["-fsyntax-only", "-H", "-fshow-skipped-includes", "-Wno-unknown-warning-option"],
}


SHELL_WORD = re.compile(r'(?:[^\s\\\'"]+|\\.|"(?:[^"\\]|\\.)*"|\'[^\']*\')+')
SHELL_QUOTED = re.compile(r'\\(.)|"((?:[^"\\]|\\.)*)"|\'([^\']*)\'')


def shell_words(command):
    """The words of a command as a POSIX shell splits them (what shlex.split gives, faster
    on a compile database's thousands of commands)."""
    def unquoted(match):
        escaped, double, single = match.groups()
        if escaped is not None:
            return escaped
        if double is not None:
            return re.sub(r'\\([\\"$`])', r'\1', double)
        return single
    return [SHELL_QUOTED.sub(unquoted, word) for word in SHELL_WORD.findall(command)]


class Unit:
    """One entry of the compile database: a source compiled with its flags in one
    configuration, and `home`, the folder of the target that compiles it (a unit the
    build generates counts as that folder). `flags` are the compiler and its flags, less
    those that write something, the source and the forced includes (`forced`)."""

    def __init__(self, entry, home):
        self.directory = entry["directory"]
        self.source = os.path.join(self.directory, entry["file"])
        self.home = home
        words = entry["arguments"] if "arguments" in entry else shell_words(entry["command"])
        self.flags, self.forced, output = [words[0]], [], ""
        source = os.path.realpath(self.source)
        i = 1
        while i < len(words):
            word = words[i]
            if word in DROPPED_WITH_VALUE:
                output = words[i + 1] if word == "-o" and i + 1 < len(words) else output
                i += 1
            elif word == "-Xclang" and words[i + 1:i + 2] and words[i + 1] in PRECOMPILED:
                i += 1
            elif word == "-Xclang" and words[i + 1:i + 2] and \
                    words[i + 1] in PRECOMPILED_WITH_VALUE:
                i += 3 if words[i + 2:i + 3] == ["-Xclang"] else 2
            elif word in PRECOMPILED_WITH_VALUE:
                i += 1
            elif word == "-Xclang" and words[i + 1:i + 2] and words[i + 1] in FORCED_INCLUDE:
                self.forced.append(words[i + 3] if words[i + 2:i + 3] == ["-Xclang"] else "")
                i += 3
            elif word in FORCED_INCLUDE:
                self.forced.append(words[i + 1] if i + 1 < len(words) else "")
                i += 1
            elif word.startswith(("--include=", "--imacros=")):
                self.forced.append(word.partition("=")[2])
            elif word not in DROPPED and not (os.path.basename(word) == os.path.basename(
                    source) and os.path.realpath(os.path.join(self.directory, word)) == source):
                self.flags.append(word)
            i += 1
        self.forced = [path for path in self.forced if path]
        intdir = next((word for word in self.flags if word.startswith("-DCMAKE_INTDIR=")), "")
        self.configuration = intdir.partition("=")[2].strip('"') or None
        # The same unit in each configuration: the object it makes, less the
        # configuration's folder.
        self.identity = (source, output.replace(f"/{self.configuration}/", "/"))

    def command(self, mode):
        """(the command that reads the unit so, the text it reads from standard input).
        With forced includes the unit is read through a first file of its own that
        includes them and then the source, so -H reports them, by the same lookup."""
        if not self.forced:
            return self.flags + MODE_FLAGS[mode] + [self.source], None
        language = "c" if self.source.endswith(".c") else "c++"
        first = "".join(f'#include "{path}"\n' for path in self.forced + [self.source])
        return self.flags + MODE_FLAGS[mode] + ["-x", language, "-"], first

    def key(self, mode):
        return hashlib.sha1(json.dumps([mode, self.directory, self.command(mode)]).encode()
                            ).hexdigest()

    def folders(self):
        """The folders the unit's flags add to the include lookup."""
        found, words = [], iter(self.flags)
        for word in words:
            match = INCLUDE_FOLDER.match(word)
            if match:
                path = match.group(2) or next(words, "")
                found.append(os.path.join(self.directory, path))
        return found


def compile_units(tree, build, targets):
    """Every entry of the compile database, sorted by its source."""
    homes = {}
    for target in targets.values():
        for path in target.compiled:
            homes.setdefault(path, target.folder)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    units = [Unit(entry, homes.get(os.path.realpath(os.path.join(entry["directory"],
                                                                 entry["file"])), TOP))
             for entry in entries]
    return sorted(units, key=lambda unit: (unit.source, unit.identity))


def read_includes(tree, unit, report):
    """The includes of a unit from -H's report: (includer's tree path, its folder, whether
    it is a test's, the file included: tree path or Qt header, its folder), and the files
    it opened. Who includes what: a file opened at depth n was included by the last one
    opened at depth n - 1. A file the build generated stands for the file that included
    it; the unit's source, read through a first file of its own, for that file."""
    source = os.path.realpath(unit.source)
    rel, folder, _ = tree.place(unit.source)
    top = (rel, folder) if rel else (os.path.relpath(unit.source, tree.root), unit.home)
    includers, includes, opened = [top], [], []
    for dots, path in HEADER_LINE.findall(report):
        depth, path = len(dots), os.path.join(unit.directory, path)
        opened.append(path)
        del includers[depth:]
        if unit.forced and depth == 1 and os.path.realpath(path) == source:
            includers.append(top)
            continue
        includer = includers[-1]
        included_rel, included_folder, generated = tree.place(path)
        if includer is not None and included_folder is not None:
            shown = included_rel or path.split("/qt6/")[-1].split("/qt5/")[-1]
            includes.append((includer[0], includer[1], is_test_file(includer[0]), shown,
                             included_folder))
        # What a Qt or system header includes is none of the tree's doing.
        includers.append(includer if generated else
                         (included_rel, included_folder) if included_rel else None)
    return includes, opened


def unit_texts(tree, directory, output):
    """The preprocessed text of each tree file in a unit's output, each line at the line it
    stands on in its file (the line markers say which)."""
    lines, places = {}, {}
    # Each piece opens with a line marker: # <line> "<file>" <flags>.
    for piece in ("\n" + output).split("\n# ")[1:]:
        marker, _, body = piece.partition("\n")
        number, _, name = marker.partition(' "')
        name = name[:name.rfind('"')]
        if name not in places:
            places[name] = None if name.startswith("<") or not number.isdigit() else \
                tree.place(os.path.join(directory, name.replace('\\"', '"')))[0]
        rel = places[name]
        if rel is not None:
            into, first = lines.setdefault(rel, {}), int(number)
            for offset, line in enumerate(body.split("\n")):
                into[first + offset] = line
    return {rel: "\n".join(numbered.get(n, "") for n in range(1, max(numbered, default=0) + 1))
            for rel, numbered in lines.items()}


# An error of a parse that is no warning made an error (-Werror).
OWN_ERROR = re.compile(r'^.*\b(?:fatal )?error: (?!.*\[-Werror[,\]]).*$', re.M)


def read_unit(tree, unit, mode):
    """Reads one unit so: a dict of its includes, the text of each tree file it opened (tree
    path -> text; with the text mode), the preprocessor's complaint or None, the files it
    opened, and with a parse its diagnostics, their status and whether the includes stand
    (no error of the code's own)."""
    command, first = unit.command(mode)
    done = subprocess.run(command, cwd=unit.directory, input=first, capture_output=True,
                          text=True, errors="replace")
    includes, opened = read_includes(tree, unit, done.stderr)
    said = "\n".join(line for line in done.stderr.splitlines() if not HEADER_LINE.match(line))
    reading = {"includes": includes, "texts": {}, "complaint": None,
               "opened": opened + [unit.source, *(os.path.join(unit.directory, path)
                                                  for path in unit.forced)]}
    if mode == "parse":
        reading.update(diagnostics=said + "\n" if said else "", status=done.returncode,
                       stands=not OWN_ERROR.search(said))
    elif done.returncode != 0:  # its complaint without the includes it reported
        reading.update(includes=[], complaint=said)
    elif mode == "text":
        reading["texts"] = unit_texts(tree, unit.directory, done.stdout)
    return reading


class Readings:
    """The readings of units, kept in the build folder from one run to the next. Each holds
    the state (modification time, size, identity) of every file it opened, of the folders
    its includes were looked up in and of the compiler, and stands while none changed and
    this script reads as it did (its own text is the readings' version)."""

    with open(__file__, "rb") as f:
        VERSION = hashlib.sha1(f.read()).hexdigest()

    def __init__(self, tree, build):
        self.tree, self.path = tree, os.path.join(build, "readings.json")
        self.kept, self.texts, self.used, self.states = {}, {}, {}, {}
        self.by_clang, self.seen_after_reading = 0, set()
        try:
            with open(self.path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            return
        if data.get("version") == self.VERSION:
            paths = data["paths"]
            self.texts = data["texts"]
            for key, record in data["records"].items():
                record["watch"] = [(paths[at], state) for at, state in record["watch"]]
                self.kept[key] = record

    def state(self, path):
        if path not in self.states:
            try:
                found = os.stat(path)
                self.states[path] = [found.st_mtime_ns, found.st_size, found.st_ino]
            except OSError:
                self.states[path] = None
        return self.states[path]

    def stands(self, record):
        return all(self.state(path) == state for path, state in record["watch"])

    def get(self, unit, mode):
        """A kept reading of the unit so that still stands, or None."""
        key = unit.key(mode)
        record = self.kept.get(key)
        if record is None or not self.stands(record):
            return None
        self.used[key] = record
        return record

    def put(self, unit, mode, reading):
        """Keeps a reading clang made (its texts by their digest) and returns it as kept."""
        self.by_clang += 1
        record = {name: value for name, value in reading.items() if name not in ("texts",
                                                                                   "opened")}
        record["texts"] = {}
        for rel, text in reading["texts"].items():
            digest = hashlib.sha1(text.encode()).hexdigest()
            self.texts[digest] = text
            record["texts"][rel] = digest
        # The folders a new file could be found in first: those of the tree's files it
        # opened and those its flags add (the build folder's aside, which every run
        # writes in; a file generated there is watched by itself).
        folders = set(unit.folders()) | {os.path.dirname(path) for path in reading["opened"]
                                         if self.tree.place(path)[0]}
        watched = set(reading["opened"]) | {folder for folder in folders
                                            if not self.tree.place(folder)[2]}
        watched.add(shutil.which(unit.flags[0]) or unit.flags[0])
        for path in watched - self.seen_after_reading:  # as they are once clang read them
            self.states.pop(path, None)
        self.seen_after_reading |= watched
        record["watch"] = [(path, self.state(path)) for path in sorted(watched)]
        self.used[unit.key(mode)] = record
        return record

    def text(self, digest):
        return self.texts[digest]

    def save(self, units):
        """Writes the readings this run made or used, and those of the units (in any mode)
        kept from before that still stand: none of a unit the tree no longer builds."""
        paths, at = [], {}
        records = {}
        keys = {unit.key(mode) for unit in units for mode in MODE_FLAGS}
        self.used.update({key: record for key, record in self.kept.items()
                          if key in keys and key not in self.used and self.stands(record)})
        for key, record in self.used.items():
            watch = []
            for path, state in record["watch"]:
                if path not in at:
                    at[path] = len(paths)
                    paths.append(path)
                watch.append([at[path], state])
            records[key] = {**record, "watch": watch}
        digests = {digest for record in self.used.values() for digest in record["texts"].values()}
        data = {"version": self.VERSION, "paths": paths, "records": records,
                "texts": {digest: self.texts[digest] for digest in digests}}
        with open(self.path + ".new", "w") as f:
            f.write(json.dumps(data, separators=(",", ":")))
        os.replace(self.path + ".new", self.path)


# --- Which configurations read a unit ---------------------------------------------------------
def preprocessor_flags(flags):
    """(the macros the flags set: name -> value, None where undefined; the other flags) as
    far as the preprocessor sees them: warnings, debug information and the like aside, an
    optimisation level by the macros it sets."""
    macros = {"__OPTIMIZE__": None, "__OPTIMIZE_SIZE__": None, "__NO_INLINE__": "1"}
    others, words = [], iter(flags[1:])
    for word in words:
        if word in ("-D", "-U"):
            word += next(words, "")
        if word.startswith("-D"):
            name, _, value = word[2:].partition("=")
            macros[name] = value or "1"
        elif word.startswith("-U"):
            macros[word[2:]] = None
        elif word.startswith("-O"):
            level = word[2:] or "1"
            macros["__OPTIMIZE__"] = None if level == "0" else "1"
            macros["__OPTIMIZE_SIZE__"] = "1" if level in ("s", "z") else None
            macros["__NO_INLINE__"] = "1" if level == "0" else None
        elif not re.match(r'-g|-W(?!p,)|-fdiagnostics-|-f(no-)?color-diagnostics', word):
            others.append(word)
    return macros, others


class Names:
    """The names each file of the tree or the build mentions (read once a run)."""

    def __init__(self, tree):
        self.tree, self.found = tree, {}

    def of(self, path):
        if path not in self.found:
            rel, _, generated = self.tree.place(path)
            words = set()
            if rel or generated:
                try:
                    with open(path, errors="replace") as f:
                        words = set(re.findall(r'\w+', f.read()))
                except OSError:
                    pass
            self.found[path] = words
        return self.found[path]


def sees_otherwise(unit, other, opened, names):
    """Whether a unit read with `other`'s flags could open other files or read otherwise:
    a flag differs beyond the macros, or a file it opened (`opened`) names a macro the two
    set differently."""
    macros, others = preprocessor_flags(unit.flags)
    other_macros, other_others = preprocessor_flags(other.flags)
    if others != other_others or unit.forced != other.forced:
        return True
    differing = {name for name in macros.keys() | other_macros.keys()
                 if macros.get(name) != other_macros.get(name)}
    return any(differing & names.of(path) for path in set(opened))


def read_units(tree, units, readings, jobs, parse=False):
    """Reads the units: each in the first configuration, and again in another where it
    could see otherwise there (a unit no reading of the first configuration has is read
    in each). Returns (each reading for the layering, (unit, record): the first
    configuration's by source, then the others; with `parse`, the parse of each unit of
    the first configuration)."""
    names = Names(tree)

    def fetch(wanted):
        """(unit, mode) -> record for each wanted reading: a kept one, else clang's (once
        for units alike: a source two targets compile with the same flags)."""
        found, todo, alike = {}, {}, []
        for unit, mode in wanted:
            record = readings.get(unit, mode)
            if record is None and mode == "includes":  # a parse that stands serves
                record = readings.get(unit, "parse")
                record = record if record and record["stands"] else None
            if record is not None:
                found[unit, mode] = record
            elif unit.key(mode) in todo:
                alike.append((unit, mode, todo[unit.key(mode)]))
            else:
                todo[unit.key(mode)] = (unit, mode)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for (unit, mode), reading in zip(todo.values(), pool.map(
                    lambda each: read_unit(tree, *each), todo.values())):
                found[unit, mode] = readings.put(unit, mode, reading)
        for unit, mode, (same, _) in alike:
            found[unit, mode] = found[same, mode]
        return found

    def layering_mode(unit):
        return "includes" if is_test_file(unit.source) else "text"

    first = [unit for unit in units if unit.configuration in (None, CONFIGURATIONS[0])]
    found = fetch([(unit, mode) for unit in first
                   for mode in (["parse"] if parse else []) + [layering_mode(unit)]
                   if not (parse and mode == "includes")])
    # A parse reports the includes too, unless the code has an error of its own.
    found.update(fetch([(unit, "includes") for unit in first
                        if parse and layering_mode(unit) == "includes"
                        and not found[unit, "parse"]["stands"]]))
    layering = [(unit, found.get((unit, layering_mode(unit))) or found[unit, "parse"])
                for unit in first]
    parses = [(unit, found[unit, "parse"]) for unit in first] if parse else []

    base = {unit.identity: (unit, record) for unit, record in layering}
    read_first = set(first)
    others = sorted((unit for unit in units if unit not in read_first),
                    key=lambda unit: CONFIGURATIONS.index(unit.configuration)
                    if unit.configuration in CONFIGURATIONS else len(CONFIGURATIONS))
    again, earlier = [], {}
    for unit in others:
        first_unit, record = base.get(unit.identity, (None, None))
        read_before = earlier.setdefault(unit.identity, [])
        opened = [path for path, _ in record["watch"]] if record else []
        if record is None or all(sees_otherwise(unit, other, opened, names)
                                 for other in [first_unit, *read_before]):
            again.append((unit, layering_mode(unit)))
            read_before.append(unit)
    found = fetch(again)
    return layering + [(unit, found[unit, mode]) for unit, mode in again], parses


# --- Windows and the statements they run ------------------------------------------------------
# A window shows and edits; the statements it needs are named functions of a
# module beside it. A window (a class derived from the window model's form,
# however the base is written, or from another window) runs no statement of
# its own in any file that defines its members, nor in its header.
# What may stand between `class` and a class's name: an attribute, an
# alignment, an export macro as it expands.
CLASS_PREFIX = (r'(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*'
                r'|__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)\s*|__declspec\s*\([^)]*\)\s*)*')
# A class head with bases (in code whose "::" stand without blanks), with the
# parameters of the template it may be.
CLASS_HEAD = re.compile(r'(?:\btemplate\s*<(?P<params>(?:[^<>;{}]|<(?:[^<>;{}]|<[^<>;{}]*>)*>)*)>'
                        r'\s*)?'
                        r'\b(?:class|struct)\s+' + CLASS_PREFIX +
                        r'(?!final\b)(?P<name>\w+)\s*(?:final\s*)?:(?!:)(?P<bases>[^;{]*)\{')
# The ways a file gives the form (or its namespace, or a window) another name.
NAMESPACE_ALIAS = re.compile(r'\bnamespace\s+(\w+)\s*=\s*([\w:]+)\s*;')
USING_NAMESPACE = re.compile(r'\busing\s+namespace\s+([\w:]+)\s*;')
TYPE_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*(?:typename\s+)?([^;]+?)\s*;'
                        r'|\btypedef\s+(?:typename\s+)?([\w:]+(?:\s*<[^;]*>)?)\s+(\w+)\s*;')
USING_DECLARATION = re.compile(r'\busing\s+(?!namespace\b)((?:\w+::)+(\w+))\s*;')
# Everything of the database layer that runs SQL: the statements of a
# database, its transactions, the writes of an updatable recordset, a stored
# query's new text, and the statement objects and key pages. A recordset's
# Requery is left to the window: it reads again the rows of a statement the
# module named (a bound list after an edit).
STATEMENTS = (r'OpenRecordset|OpenRecordsetWith|Execute|ExecuteWith|ExecuteScript|ForEachRow'
              r'|ForEachRowWith|insertRow|inTransaction|BeginTrans|BeginWriteTrans|BeginReadTrans'
              r'|CommitTrans|Rollback')
# ... called, or named to be called elsewhere (std::invoke(&db::Database::Execute,
# db, sql), a member of the database layer's classes by its qualified name).
STATEMENT_CALL = re.compile(
    r'\b(' + STATEMENTS + r')\s*\('
    r'|(?:\.|->)\s*(AddNew|Edit|Update|Delete)\s*\(\s*\)'
    r'|(?:\.|->)\s*(SQL)\s*\(\s*[^)\s]'
    r'|\bQueryDefs\s*\(\s*\)\s*\.\s*(Create)\s*\('
    r'|\b(Statement|RowInserter|KeyPages)\b'
    r'|&\s*(?:\w*\s*::\s*)*(' + STATEMENTS + r')\b'
    r'|\b(?:Database|Recordset|QueryDef|QueryDefs)\s*::\s*'
    r'(' + STATEMENTS + r'|AddNew|Edit|Update|Delete|SQL|Create)\b')
# Code is read without its comments and the insides of its string and
# character literals, so neither a comment nor a text names a statement.
LEXEME = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                    r"|'(?:\\.|[^'\\\n])*'", re.S)


def code_only(text: str) -> str:
    """The text with its comments blanked and its literals emptied."""
    def blank(match):  # the lines stay where they were
        lexeme = match.group(0)
        lines = "\n" * lexeme.count("\n")
        if lexeme.startswith("/"):
            return " " + lines
        return ('""' if lexeme.endswith('"') else "' '") + lines
    return LEXEME.sub(blank, text)


def joined_colons(code: str) -> str:
    """The code with every "::" standing without blanks, names without a leading "::"."""
    code = re.sub(r'\b(public|protected|private|virtual|typename|using|typedef)\s*::', r'\1 ',
                  code)
    code = re.sub(r'(^|[^\w\s:]|(?<!:):)(\s*)::', r'\1\2', code)
    return re.sub(r'\s*::\s*', '::', code)


def split_top(text: str):
    """The parts of a list separated by commas outside any <>, () or []."""
    parts, depth, start = [], 0, 0
    for i, char in enumerate(text):
        if char in "<([":
            depth += 1
        elif char in ">)]":
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [part.strip() for part in parts if part.strip()]


def type_parts(text: str):
    """(name, template arguments) of a type as a base or an alias names it:
    `public virtual Recorded<ui::Form>` is ("Recorded", ["ui::Form"])."""
    text = re.sub(r'^(?:(?:public|protected|private|virtual|typename|const|struct|class)\s+)*',
                  '', text.strip())
    name = re.match(r'[\w:]+', text)
    if not name:
        return "", []
    rest = text[name.end():].lstrip()
    if not rest.startswith("<"):
        return name.group(0), []
    depth = 0
    for i, char in enumerate(rest):
        depth += {"<": 1, ">": -1}.get(char, 0)
        if depth == 0:
            return name.group(0), split_top(rest[1:i])
    return name.group(0), split_top(rest[1:])


def template_parameters(text):
    """The names of a template's parameters and their defaults: `class Base = ui::Form,
    int N` gives [("Base", "ui::Form"), ("N", "")]."""
    parameters = []
    for parameter in split_top(text or ""):
        head, _, default = parameter.partition("=")
        words = re.findall(r'\w+', head)
        parameters.append((words[-1] if words and words[-1] not in ("class", "typename")
                           else "", default.strip()))
    return parameters


def alias_facts(code: str):
    """The aliases a file's code declares: (kind, name, what it names)."""
    code = joined_colons(code)
    facts = set()
    for alias, target in NAMESPACE_ALIAS.findall(code):
        facts.add(("namespace", alias, target))
    for target in USING_NAMESPACE.findall(code):
        facts.add(("using namespace", "", target))
    for alias, target, typedef_target, typedef_alias in TYPE_ALIAS.findall(code):
        facts.add(("type", alias or typedef_alias, re.sub(r'\s+', ' ', target or typedef_target)))
    for target, alias in USING_DECLARATION.findall(code):
        facts.add(("type", alias, target))
    return facts


def form_names(facts):
    """A test of whether a name, in the scope these alias facts make, is the form."""
    ui_names, tds_names, form_types, bare = {"ui", "tds::ui"}, {"tds"}, set(), False

    def is_form(name):
        if name in form_types or (bare and name == "Form"):
            return True
        head, _, tail = name.rpartition("::")
        return tail == "Form" and head in ui_names

    grown = True
    while grown:
        before = (len(ui_names), len(tds_names), len(form_types), bare)
        for kind, alias, target in facts:
            if kind == "namespace" and target in tds_names:
                tds_names.add(alias)
                ui_names.add(alias + "::ui")
            elif kind == "namespace" and target in ui_names:
                ui_names.add(alias)
            elif kind == "using namespace" and target in ui_names:
                bare = True
            elif kind == "using namespace" and target in tds_names:
                ui_names.add("ui")
            elif kind == "type" and is_form(target):
                form_types.add(alias)
        grown = (len(ui_names), len(tds_names), len(form_types), bare) != before
    return is_form


def defines_member(text: str, owner: str) -> bool:
    """Whether the code defines a member of `owner` (Owner::name(...) followed by a body,
    an initializer list or a trailing return type), not only calls one."""
    for match in re.finditer(rf'\b{owner}\s*::\s*~?\s*\w+\s*\(', text):
        depth, i = 1, match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        rest = re.match(r'(?:\s|const\b|noexcept\b|override\b|final\b|&)*(->|\{|:(?!:))',
                        text[i:])
        if rest:
            return True
    return False


def window_files(codes, opens):
    """The tree paths of the files that declare a window or define a window's members
    (also through an alias of the window: using Self = frmPlant; void Self::save()),
    with the source named after each window's header. `codes` holds each file's code in
    each reading that differs (a list), `opens` the files each file includes. A base is
    the form when it names it in its file's scope: with the aliases of the file and of
    the files it opens."""
    facts, scopes, forms = {}, {}, {}

    def scope_of(rel):
        """The alias facts in the scope of a file: its own and those of what it opens."""
        if rel not in scopes:
            seen, todo = {rel}, [rel]
            while todo:
                for target in opens.get(todo.pop(), ()):
                    if target not in seen:
                        seen.add(target)
                        todo.append(target)
            for each in seen:
                if each not in facts:
                    facts[each] = alias_facts("\n".join(codes.get(each, ())))
            scopes[rel] = set().union(*(facts[each] for each in seen))
            forms[rel] = form_names(scopes[rel])
        return scopes[rel]

    heads = {}  # class -> (its file, its template's parameters, its bases)
    for rel, variants in codes.items():
        for code in variants:
            for match in CLASS_HEAD.finditer(joined_colons(code)):
                heads.setdefault(match.group("name"),
                                 (rel, template_parameters(match.group("params")),
                                  split_top(match.group("bases"))))
    windows = set()

    def is_window(base, rel, seen):
        """Whether a base, in its file's scope, is the form or a window: itself, what its
        aliases stand for, or a template that derives from a parameter given one (or
        whose default, in the template's own file, is one)."""
        name, arguments = type_parts(base)
        if not name or (base, rel) in seen:
            return False
        seen.add((base, rel))
        scope_of(rel)
        short = name.rpartition("::")[2]
        if forms[rel](name) or short in windows:
            return True
        if short in heads:
            home, parameters, bases = heads[short]
            names = [name for name, _ in parameters]
            for own in bases:
                own_name = type_parts(own)[0]
                if own_name in names:
                    at = names.index(own_name)
                    if at < len(arguments) and is_window(arguments[at], rel, seen):
                        return True
                    if at >= len(arguments) and parameters[at][1] and \
                            is_window(parameters[at][1], home, seen):
                        return True
        return any(is_window(target, rel, seen) for kind, alias, target in scope_of(rel)
                   if kind == "type" and alias == short)

    grown = True
    while grown:  # a class derived from a window, or from an alias of one, is a window
        more = {name for name, (rel, parameters, bases) in heads.items() if name not in windows
                and any(is_window(base, rel, set()) for base in bases
                        if type_parts(base)[0] not in [name for name, _ in parameters])}
        windows |= more
        grown = bool(more)
    found = set()
    for name in windows:
        rel = heads[name][0]
        found.add(rel)
        for suffix in COMPILED_SUFFIXES:
            twin = os.path.splitext(rel)[0] + suffix
            if twin in codes:
                found.add(twin)
    for rel, variants in codes.items():
        owners = windows | window_aliases(scope_of(rel), windows)
        if any(defines_member(code, name) for code in variants for name in owners
               if name in code):
            found.add(rel)
    return sorted(found)


def window_aliases(facts, windows):
    """The names the alias facts of a file's scope give a window (using Self = frmPlant;
    typedef tds::frmPlant Plant;), through aliases of aliases."""
    found, grown = set(), True
    while grown:
        more = {alias for kind, alias, target in facts if kind == "type" and alias not in found
                and type_parts(target)[0].rpartition("::")[2] in windows | found}
        found |= more
        grown = bool(more)
    return found


# A class defined (its head up to the brace of its body), and a class named
# without its body: `class TDSMain;`, `friend class TDSMain;`, `void keep(class TDSMain*)`.
CLASS_DEFINITION = re.compile(r'\b(?:class|struct)\s+' + CLASS_PREFIX +
                              r'(?!final\b)(?:\w+::)*(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{')
CLASS_NAMED = re.compile(r'\b(?:class|struct)\s+' + CLASS_PREFIX + r'(?:\w+::)*(\w+)\s*(?=(.?.?))',
                         re.S)


def template_parameter_lists(code: str):
    """The spans of the code's template parameter lists (template <...>)."""
    spans = []
    for match in re.finditer(r'\btemplate\s*<', code):
        depth, i = 1, match.end()
        while i < len(code) and depth:
            depth += {"<": 1, ">": -1, ";": -depth, "{": -depth}.get(code[i], 0)
            i += 1
        spans.append((match.end(), i))
    return spans


def declared_classes(code: str):
    """The classes code names without defining them: declared, befriended, named in a
    parameter or a template's argument (std::unique_ptr<class TDSMain>); a template's
    parameters aside."""
    code = re.sub(r'\benum\s+(?:class|struct)\b', 'enum', code)
    parameters = template_parameter_lists(code)
    for match in CLASS_NAMED.finditer(code):
        after = match.group(2)
        if after[:1] in ("{", "=", "<", ".") or match.group(1) == "final" or \
                (after[:1] == ":" and after != "::"):
            continue
        if after[:1] in (",", ">") and any(start <= match.start() < end
                                           for start, end in parameters):
            continue
        if re.match(r'final\b', code[match.end():]):
            continue
        yield match.group(1)


# A function named at namespace scope, the function form of a class only named:
# declared (`namespace tds::ui::qt { bool ShowWindowsOnDesktop(); }`) or defined
# (`bool ShowWindowsOnDesktop() {`, `bool tds::ui::qt::ShowWindowsOnDesktop() {`),
# each by its namespaces and its own qualifiers. A statement at namespace scope
# is read as a function's head when a name and the type before it stand before
# its first parenthesis and no `=` does (a variable, an alias).
SCOPE_MARK = re.compile(r'[{};]')
NAMESPACE_HEAD = re.compile(r'(?:inline\s+)?namespace(?:\s+((?:\w+::)*\w+))?|extern\s*""')
ATTRIBUTES = re.compile(r'\[\[[^\]]*\]\]|alignas\s*\([^)]*\)'
                        r'|__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)|__declspec\s*\([^)]*\)')
FUNCTION_NAME = re.compile(r'(?:[\w>\]]\s+|[*&]\s*)((?:\w+::)*~?\w+)\s*$')
NOT_FUNCTIONS = {"decltype", "sizeof", "alignof", "static_assert", "noexcept", "operator",
                 "requires", "typeof", "__typeof__", "throw", "return"}


def function_head(statement):
    """The name a statement at namespace scope declares or defines a function by, or None."""
    statement = ATTRIBUTES.sub(" ", re.sub(r'(?m)^\s*#.*$', "", statement))
    if re.match(r'\s*(?:using|typedef|friend|class|struct|union|enum|template)\b', statement):
        return None
    before, paren, _ = statement.partition("(")
    name = FUNCTION_NAME.search(before) if paren and "=" not in before else None
    if name is None or name.group(1).rpartition("::")[2] in NOT_FUNCTIONS:
        return None
    return name.group(1)


def namespace_functions(code):
    """(the functions code declares at namespace scope, those it defines there), each by
    its qualified name; names in an unnamed namespace are the file's own."""
    declared, defined = set(), set()
    scopes, start, inside = [], 0, 0  # inside: the depth of braces of a body or class
    for mark in SCOPE_MARK.finditer(code):
        at, char = mark.start(), mark.group(0)
        if inside:
            inside += {"{": 1, "}": -1}.get(char, 0)
            start = at + 1
            continue
        statement = code[start:at]
        start = at + 1
        if char == "}":
            if scopes:
                scopes.pop()
            continue
        head = re.sub(r'(?m)^\s*#.*$', "", statement).strip()
        namespace = NAMESPACE_HEAD.fullmatch(head) if char == "{" else None
        if namespace:
            scopes.append(None if head.startswith(("namespace", "inline"))
                          and not namespace.group(1) else namespace.group(1) or "")
            continue
        name = function_head(statement)
        if name and None not in scopes:
            qualified = "::".join([scope for scope in scopes if scope] + [name])
            (defined if char == "{" else declared).add(qualified)
        if char == "{":
            inside = 1
    return declared - defined, defined


# --- The rules --------------------------------------------------------------------------------
class Faults:
    """The faults found, and the dependencies between subsystems (tests aside), whose
    cycles are faults as well."""

    def __init__(self):
        self.found, self.subsystem_edges = set(), {}

    def add(self, fault):
        self.found.add(fault)

    def judge(self, here, there, is_test, fault):
        """Notes a dependency of folder `here` on folder `there`; `fault` says what it is."""
        for folder in (here, there):
            if folder.startswith("platform/") and folder not in PLATFORM_RANK:
                self.add(f"{folder} has no place in the platform's order")
        why = wrong_way(here, there, is_test)
        if why:
            self.add(f"{fault} {why}")
        if here in SUBSYSTEMS and there in SUBSYSTEMS and here != there and not is_test:
            self.subsystem_edges.setdefault(here, set()).add(there)


def check_targets(tree, targets, links, faults):
    """What each target links, however it names it, and the sources it builds."""
    for name, target in sorted(targets.items()):
        depends, qt = links.of(name)
        for dependency in sorted(depends):
            there = targets[dependency].folder
            faults.judge(target.folder, there, target.is_test,
                         f"{name} ({target.folder}) depends on {dependency} ({there})")
        for library in sorted(qt):
            faults.judge(target.folder, QT, target.is_test,
                         f"{name} ({target.folder}) links Qt ({library})")
        for path, generated in sorted(target.sources.items()):
            rel, there, _ = tree.place(path)
            if not generated and there is not None and rel is not None:
                faults.judge(target.folder, there, target.is_test,
                             f"{name} ({target.folder}) builds {rel} ({there})")


def check_includes(tree, readings, layering, faults):
    """The includes of every reading. Returns (the code of each tree file: tree path -> its
    text in each reading that differs, comments and literals blanked; the files each file
    includes)."""
    texts, opens = {}, {}
    for unit, record in layering:
        if record["complaint"]:
            faults.add(f"{os.path.relpath(unit.source, tree.root)}: the preprocessor "
                       f"failed:\n{record['complaint']}")
        first = unit.configuration in (None, CONFIGURATIONS[0])
        for rel, digest in record["texts"].items():
            variants = texts.setdefault(rel, {})
            if first and variants:
                continue  # the first unit's reading of the file is its reading
            variants.setdefault(digest, None)
        for includer, here, is_test, included, there in record["includes"]:
            opens.setdefault(includer, set()).add(included)
            faults.judge(here, there, is_test, f"{includer}: includes {included} ({there})")
    codes = {rel: [code_only(readings.text(digest)) for digest in variants]
             for rel, variants in texts.items()}
    return codes, opens


def check_engine_headers(codes, opens, faults):
    """The engine's headers neither include the window model nor name it."""
    for rel in sorted(set(opens) | set(codes)):
        if folder_of(rel) in ENGINE_FOLDERS and not is_test_file(rel) and \
                os.path.splitext(rel)[1] not in COMPILED_SUFFIXES:
            for target in sorted(opens.get(rel, ())):
                if target.startswith("platform/ui/"):
                    faults.add(f"{rel}: an engine header includes the window model ({target})")
            if any(re.search(r'\bui\s*::', code) for code in codes.get(rel, ())):
                faults.add(f"{rel}: an engine header names the window model")


def check_windows(codes, opens, faults):
    """No window's file, in the product's sources (the platform and the tests aside), runs
    a statement."""
    product = {rel: variants for rel, variants in codes.items()
               if not rel.startswith("platform/") and not is_test_file(rel)}
    for rel in window_files(product, opens):
        for code in product[rel]:
            for match in STATEMENT_CALL.finditer(code):
                name = next(group for group in match.groups() if group)
                line = code.count("\n", 0, match.start()) + 1
                faults.add(f"{rel}: a window's file runs a statement ({name}, line {line}); "
                           "name it in the module beside the window")


def check_declared_classes(codes, faults):
    """A class or a function only declared depends on the folders that define it: one of
    them may be reached."""
    defined, declared = {}, {}
    for rel, variants in codes.items():
        for code in map(joined_colons, variants):
            names = declared.setdefault(rel, {})
            names.update(dict.fromkeys(declared_classes(code)))
            functions, definitions = namespace_functions(code)
            names.update(dict.fromkeys(name + "()" for name in sorted(functions)))
            if not is_test_file(rel):
                for match in CLASS_DEFINITION.finditer(code):
                    defined.setdefault(match.group(1), set()).add(rel)
                for name in definitions:
                    defined.setdefault(name + "()", set()).add(rel)
    for rel, names in declared.items():
        here = folder_of(rel)
        for name in names:
            homes = sorted(defined.get(name, []))
            whys = [wrong_way(here, folder_of(home), is_test_file(rel)) for home in homes]
            if homes and all(whys):
                faults.add(f"{rel}: declares {name} of {homes[0]} {whys[0]}")


def cycles(graph):
    """The cycles of a graph (node -> the nodes it reaches), each as its path from a node
    back to it."""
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


def frontend_cycles(opens):
    """Include cycles between the desktop frontend's files.

    Each file of the frontend (a header and its source are one file, by name)
    includes only files below it: a widget never reaches back up to the window
    that makes it. Returns one fault per cycle found."""
    def stem(rel):
        if os.path.dirname(rel) == QT_FRONTEND:
            return os.path.splitext(os.path.basename(rel))[0]
        return None

    graph = {}
    for rel, targets in opens.items():
        for target in targets:
            if stem(rel) and stem(target) and stem(rel) != stem(target):
                graph.setdefault(stem(rel), set()).add(stem(target))
    return ["frontend include cycle: " + " -> ".join(cycle) for cycle in cycles(graph)]


# --- The check --------------------------------------------------------------------------------
class Outcome:
    """What a run found: whether the tree configured, the faults, the parses (unit, record)
    it was asked for, and how many readings it used and how many of them clang made."""

    def __init__(self, faults, configured=True, parses=(), readings=0, by_clang=0):
        self.faults, self.configured, self.parses = faults, configured, list(parses)
        self.readings, self.by_clang = readings, by_clang


def check(root, build, jobs, parse=False):
    """Configures the tree into `build` and judges it; with `parse`, each unit of the first
    configuration is parsed by clang too (clang_warnings.py's pass)."""
    tree = Tree(root, build)
    said = configure(tree.root, build)
    if said is not None:
        return Outcome([f"the tree's configure failed:\n{said.rstrip()}"], configured=False)
    faults = Faults()
    targets = code_model(tree.root, build)
    options = link_options(build)
    if options is None:
        faults.add("the configure did not run the check's script after the tree's CMake files: "
                   "the link options were not read")
    check_targets(tree, targets, Links(targets, link_graph(build), options or {}), faults)
    readings = Readings(tree, build)
    units = compile_units(tree, build, targets)
    layering, parses = read_units(tree, units, readings, jobs, parse)
    readings.save(units)
    codes, opens = check_includes(tree, readings, layering, faults)
    check_engine_headers(codes, opens, faults)
    check_windows(codes, opens, faults)
    check_declared_classes(codes, faults)
    for cycle in cycles(faults.subsystem_edges):
        faults.add("subsystem dependency cycle: " + " -> ".join(cycle))
    for fault in frontend_cycles(opens):
        faults.add(fault)
    return Outcome(sorted(faults.found), True, parses, len(layering) + len(parses),
                   readings.by_clang)


def locked_check(root, build_dir, jobs, parse=False):
    """The check of the tree at `root` in its build folder (by default <tree>/build/layers),
    one run at a time in one build folder."""
    root = os.path.realpath(root)
    build = os.path.abspath(build_dir or os.path.join(root, "build", "layers"))
    os.makedirs(build, exist_ok=True)
    with open(os.path.join(os.path.dirname(build), f".{os.path.basename(build)}.lock"),
              "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return check(root, build, jobs, parse)


def missing_tools():
    """What the check needs and the machine lacks, said in a line, or None."""
    if not shutil.which("clang++") or not shutil.which("cmake") or not shutil.which("ninja"):
        return "needs cmake, ninja and clang++ (scripts/setup.sh test installs them)"
    return None


def main():
    parser = argparse.ArgumentParser(description="Checks that the tree's dependencies "
                                                 "point one way.")
    parser.add_argument("tree", nargs="?", default=".")
    parser.add_argument("--build-dir", help="where the tree is configured "
                                            "(default: <tree>/build/layers)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()
    lacking = missing_tools()
    if lacking:
        print(f"check_layers.py: {lacking}")
        return 1
    outcome = locked_check(arguments.tree, arguments.build_dir, arguments.jobs)
    for fault in outcome.faults:
        print(fault)
    print(f"check_layers.py: {outcome.readings} readings of units, {outcome.by_clang} made by "
          "clang this run", file=sys.stderr)
    return 1 if outcome.faults else 0


if __name__ == "__main__":
    sys.exit(main())
