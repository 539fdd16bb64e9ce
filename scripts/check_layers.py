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
transaction, ...). Its reads and writes are named functions of the module beside it.

What is read: what the build resolved, not how the CMake files and sources are written.
The tree is configured into a folder of its own (--build-dir, by default <tree>/build/layers,
reused from one run to the next) with clang++, TDS_TESTS, TDS_QT, TDS_BENCH and TDS_FUZZ on,
so every target the tree can make exists (the desktop frontend's when Qt 6 is installed).
A configure that fails fails the check with CMake's own message. Then:
- the targets: what each depends on in CMake's own graph of the targets (cmake
  --graphviz), whatever wrote it (a function or macro given the target, a helper of the
  top CMakeLists.txt, a variable another folder set, link_libraries, a property, a
  generator expression, $<TARGET_OBJECTS:...>, add_dependencies), read through imported
  targets; and the source files each builds, by their real paths, from the code model of
  CMake's file API. Each target belongs to the folder whose CMakeLists.txt made it. A test
  program (an executable named ..._test) may use testing/. A Qt library (a Qt6::...
  target, or Qt's library by any other name) that a target depends on, directly or
  through imported targets, is a link to Qt (one reached through another of the tree's
  targets is that target's).
- includes: every unit of the compile database is run through clang's preprocessor with
  its own flags (-H -fshow-skipped-includes), which reports each #include it meets with the
  file it opened, also one it skips because the file was read before. Each file counts by
  its real path (symlinks resolved), in the folder it really lies in; a file outside the
  tree is Qt's when it lies in a Qt module's folder (QtWidgets/...), else the system's,
  outside the order. A file the build generates (in a build folder) counts as the file
  that included it; a unit the build generates, as its target's folder. A test source (a
  file named ..._test) may include testing/.
- the text of the sources, only where the build keeps no fact: which classes are windows
  (a class derived from tds::ui::Form however the base is written: through aliases,
  typedefs, using-declarations and -directives, namespace aliases, a template that derives
  from its parameter (Recorded<ui::Form>), or from another window), the statements a
  window's files run, and a class only declared (class TDSMain;, friend class TDSMain;,
  void keep(class TDSMain*)), which depends on the folders that define it and passes when
  one of them may be reached. This text is the preprocessor's output for each file in the
  first unit (of those that are no test) that opens it, so a macro of any header is seen
  as it expands; a file no such unit opens is not read.

Prints every dependency that breaks a rule and exits 1 when any does.
"""
import argparse
import concurrent.futures
import fcntl
import functools
import glob
import json
import os
import re
import shlex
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
# however a link names it (Qt6::Widgets, Qt6Widgets, .../libQt6Widgets.so.6).
QT_HEADER = re.compile(r'/Qt[A-Z][A-Za-z0-9]*/')
QT_LIBRARY = re.compile(r'^Qt\d*::|(^|/)(lib)?Qt\d*[A-Z][A-Za-z0-9]*(\.so[.\d]*|\.a)?$')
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
CONFIGURE_OPTIONS = ["-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                     "-DTDS_TESTS=ON", "-DTDS_QT=ON", "-DTDS_BENCH=ON", "-DTDS_FUZZ=ON"]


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
        command = ["cmake", "-S", root, "-B", build, *CONFIGURE_OPTIONS,
                   f"--graphviz={os.path.join(build, 'links.dot')}"]
        if not os.path.exists(os.path.join(build, "CMakeCache.txt")) and shutil.which("ninja"):
            command += ["-G", "Ninja"]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode == 0:
            return None
    return done.stdout + done.stderr


def code_model(build):
    """The targets of the code model: name -> its JSON object."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    with open(max(glob.glob(os.path.join(reply, "index-*.json")))) as f:
        index = json.load(f)
    with open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])) as f:
        model = json.load(f)
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"])) as f:
            targets[entry["name"]] = json.load(f)
    return targets


GRAPH_NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"((?:[^"\\]|\\.)*)"', re.M)
GRAPH_EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.M)


def link_graph(build):
    """CMake's link graph: name -> the names it links (targets and outside libraries)."""
    with open(os.path.join(build, "links.dot")) as f:
        text = f.read()
    names = {node: re.sub(r'\\(.)', r'\1', label) for node, label in GRAPH_NODE.findall(text)}
    graph = {}
    for source, target in GRAPH_EDGE.findall(text):
        if source in names and target in names:
            graph.setdefault(names[source], set()).add(names[target])
    return graph


# --- Preprocessing each unit ------------------------------------------------------------------
# The build's flags that write something (an object, a dependency file) or that
# a preprocessor run needs no part of.
DROPPED = {"-c", "-MD", "-MMD"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
HEADER_LINE = re.compile(r'^(\.+) (.*)$', re.M)


def preprocess_command(entry, text):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word not in DROPPED:
            command.append(word)
    # The includes, each with the file it opened (read before or not), on standard
    # error; with `text`, the preprocessed text on standard output.
    if text:
        return command + ["-E", "-H", "-fshow-skipped-includes"]
    return command + ["-M", "-MF", os.devnull, "-H", "-fshow-skipped-includes"]


def read_unit(tree, entry, home):
    """Preprocesses one unit: (its includes: (includer's tree path, its folder, whether it
    is a test's, the file included: tree path or Qt header, its folder), the text of each
    tree file it opened (tree path -> text), the preprocessor's complaint or None).
    `home` is the folder of the unit's target, for a unit the build generates."""
    source = os.path.join(entry["directory"], entry["file"])
    rel, room, _ = tree.place(source)
    wants_text = rel is None or not is_test_file(rel)
    done = subprocess.run(preprocess_command(entry, wants_text), cwd=entry["directory"],
                          capture_output=True, text=True, errors="replace")
    if done.returncode != 0:  # its complaint without the includes it reported
        return [], {}, "\n".join(line for line in done.stderr.splitlines()
                                  if not HEADER_LINE.match(line))
    # Who includes what: a file opened at depth n was included by the last one opened
    # at depth n - 1. A file the build generated stands for the file that included it.
    top = (rel, room) if rel else (os.path.relpath(source, tree.root), home)
    judges, includes = [top], []
    for dots, path in HEADER_LINE.findall(done.stderr):
        depth = len(dots)
        del judges[depth:]
        judge = judges[-1]
        child_rel, child_room, child_generated = tree.place(os.path.join(entry["directory"], path))
        if judge is not None and child_room is not None:
            shown = child_rel or path.split("/qt6/")[-1].split("/qt5/")[-1]
            includes.append((judge[0], judge[1], is_test_file(judge[0]), shown, child_room))
        # What a Qt or system header includes is none of the tree's doing.
        judges.append(judge if child_generated else
                      (child_rel, child_room) if child_rel else None)
    return includes, (unit_texts(tree, entry["directory"], done.stdout) if wants_text else {}), None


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
STATEMENT_CALL = re.compile(
    r'\b(OpenRecordset|OpenRecordsetWith|Execute|ExecuteWith|ExecuteScript|ForEachRow'
    r'|ForEachRowWith|insertRow|inTransaction|BeginTrans|BeginWriteTrans|BeginReadTrans'
    r'|CommitTrans|Rollback)\s*\('
    r'|(?:\.|->)\s*(AddNew|Edit|Update|Delete)\s*\(\s*\)'
    r'|(?:\.|->)\s*(SQL)\s*\(\s*[^)\s]'
    r'|\bQueryDefs\s*\(\s*\)\s*\.\s*(Create)\s*\('
    r'|\b(Statement|RowInserter|KeyPages)\b')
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
    """The names of a template's parameters: `class Base, int N = 3` gives Base and N."""
    names = []
    for parameter in split_top(text or ""):
        words = re.findall(r'\w+', parameter.split("=")[0])
        names.append(words[-1] if words and words[-1] not in ("class", "typename") else "")
    return names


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
    """The tree paths of the files that declare a window or define a window's members,
    with the source named after each window's header. `codes` holds each file's code,
    `opens` the files each file includes. A base is the form when it names it in its
    file's scope: with the aliases of the file and of the files it opens."""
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
                    facts[each] = alias_facts(codes.get(each, ""))
            scopes[rel] = set().union(*(facts[each] for each in seen))
            forms[rel] = form_names(scopes[rel])
        return scopes[rel]

    heads = {}  # class -> (its file, its template's parameters, its bases)
    for rel, code in codes.items():
        for match in CLASS_HEAD.finditer(joined_colons(code)):
            heads.setdefault(match.group("name"),
                             (rel, template_parameters(match.group("params")),
                              split_top(match.group("bases"))))
    windows = set()

    def is_window(base, rel, seen):
        """Whether a base, in its file's scope, is the form or a window: itself, what its
        aliases stand for, or a template that derives from a parameter given one."""
        name, arguments = type_parts(base)
        if not name or (base, rel) in seen:
            return False
        seen.add((base, rel))
        scope_of(rel)
        short = name.rpartition("::")[2]
        if forms[rel](name) or short in windows:
            return True
        if short in heads:
            _, parameters, bases = heads[short]
            for own in bases:
                own_name = type_parts(own)[0]
                if own_name in parameters:
                    at = parameters.index(own_name)
                    if at < len(arguments) and is_window(arguments[at], rel, seen):
                        return True
        return any(is_window(target, rel, seen) for kind, alias, target in scope_of(rel)
                   if kind == "type" and alias == short)

    grown = True
    while grown:  # a class derived from a window, or from an alias of one, is a window
        more = {name for name, (rel, parameters, bases) in heads.items() if name not in windows
                and any(is_window(base, rel, set()) for base in bases
                        if type_parts(base)[0] not in parameters)}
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
    for rel, code in codes.items():
        if any(defines_member(code, name) for name in windows if name in code):
            found.add(rel)
    return sorted(found)


# A class defined (its head up to the brace of its body), and a class named
# without its body: `class TDSMain;`, `friend class TDSMain;`, `void keep(class TDSMain*)`.
CLASS_DEFINITION = re.compile(r'\b(?:class|struct)\s+' + CLASS_PREFIX +
                              r'(?!final\b)(?:\w+::)*(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{')
CLASS_NAMED = re.compile(r'\b(?:class|struct)\s+' + CLASS_PREFIX + r'(?:\w+::)*(\w+)\s*(?=(.?.?))',
                         re.S)


def declared_classes(code: str):
    """The classes code names without defining them (a template's parameters aside)."""
    code = re.sub(r'\benum\s+(?:class|struct)\b', 'enum', code)
    for match in CLASS_NAMED.finditer(code):
        after = match.group(2)
        if after[:1] in ("{", ",", ">", "=", "<", ".") or match.group(1) == "final" or \
                (after[:1] == ":" and after != "::"):
            continue
        if re.match(r'final\b', code[match.end():]):
            continue
        yield match.group(1)


# --- The check --------------------------------------------------------------------------------
def check(root, build, jobs):
    """The faults of the tree, or CMake's message when the configure fails."""
    tree = Tree(root, build)
    said = configure(tree.root, build)
    if said is not None:
        return [f"the tree's configure failed:\n{said.rstrip()}"]
    targets = code_model(build)
    graph = link_graph(build)
    faults = set()
    edges = {}  # subsystem -> the subsystems it depends on (tests aside)

    def judge(here, there, is_test, fault):
        for folder in (here, there):
            if folder.startswith("platform/") and folder not in PLATFORM_RANK:
                faults.add(f"{folder} has no place in the platform's order")
        why = wrong_way(here, there, is_test)
        if why:
            faults.add(f"{fault} {why}")
        if here in SUBSYSTEMS and there in SUBSYSTEMS and here != there and not is_test:
            edges.setdefault(here, set()).add(there)

    # The targets: what each depends on in CMake's graph (its links, whatever wrote them,
    # and the targets add_dependencies says it needs), read through imported targets to
    # the tree's own targets and to Qt, and the sources it builds.
    def folder_of_target(name):
        return folder_of(os.path.join(targets[name]["paths"]["source"], "x"))

    def dependencies_of(name):
        """(the tree's targets it depends on, directly or through imported targets; the
        Qt libraries it so links)."""
        direct, qt, seen, todo = set(), set(), {name}, [name]
        while todo:
            for there in graph.get(todo.pop(), ()):
                if there not in seen:
                    seen.add(there)
                    if there in targets:
                        direct.add(there)
                    elif QT_LIBRARY.search(there):
                        qt.add(there)
                    else:
                        todo.append(there)
        return direct, qt

    homes = {}
    for name, target in sorted(targets.items()):
        here = folder_of_target(name)
        homes[name] = here
        is_test = target["type"] == "EXECUTABLE" and name.endswith("_test")
        direct, qt = dependencies_of(name)
        for dependency in sorted(direct):
            there = folder_of_target(dependency)
            judge(here, there, is_test, f"{name} ({here}) depends on {dependency} ({there})")
        for library in sorted(qt):
            judge(here, QT, is_test, f"{name} ({here}) links Qt ({library})")
        for source in target.get("sources", []):
            if source.get("isGenerated"):
                continue
            rel, there, _ = tree.place(os.path.join(tree.root, source["path"]))
            if there is not None and rel is not None:
                judge(here, there, is_test, f"{name} ({here}) builds {rel} ({there})")

    # The includes: each unit through the preprocessor.
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    unit_homes = {}
    for name, target in targets.items():
        for source in target.get("sources", []):
            if "compileGroupIndex" in source:
                path = os.path.realpath(os.path.join(tree.root, source["path"]))
                unit_homes.setdefault(path, homes[name])
    entries.sort(key=lambda entry: entry["file"])
    texts, opens = {}, {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        units = pool.map(lambda entry: read_unit(tree, entry, unit_homes.get(
            os.path.realpath(os.path.join(entry["directory"], entry["file"])), TOP)), entries)
        for entry, (includes, unit_texts_, complaint) in zip(entries, units):
            if complaint:
                faults.add(f"{os.path.relpath(entry['file'], tree.root)}: the preprocessor "
                           f"failed:\n{complaint}")
            for rel, text in unit_texts_.items():
                texts.setdefault(rel, text)
            for here_rel, here, is_test, there_rel, there in includes:
                opens.setdefault(here_rel, set()).add(there_rel)
                judge(here, there, is_test, f"{here_rel}: includes {there_rel} ({there})")

    codes = {rel: code_only(text) for rel, text in texts.items()}
    # The engine's headers neither include the window model nor name it.
    for rel in sorted(set(opens) | set(codes)):
        if folder_of(rel) in ENGINE_FOLDERS and not is_test_file(rel) and \
                os.path.splitext(rel)[1] not in COMPILED_SUFFIXES:
            for target in sorted(opens.get(rel, ())):
                if target.startswith("platform/ui/"):
                    faults.add(f"{rel}: an engine header includes the window model ({target})")
            if re.search(r'\bui\s*::', codes.get(rel, "")):
                faults.add(f"{rel}: an engine header names the window model")

    # The windows, in the product's sources (the platform and the tests aside).
    product = {rel: code for rel, code in codes.items()
               if not rel.startswith("platform/") and not is_test_file(rel)}
    for rel in window_files(product, opens):
        for match in STATEMENT_CALL.finditer(product[rel]):
            name = next(group for group in match.groups() if group)
            line = product[rel].count("\n", 0, match.start()) + 1
            faults.add(f"{rel}: a window's file runs a statement ({name}, line {line}); "
                       "name it in the module beside the window")

    # A class only declared depends on the folders that define it.
    defined = {}
    for rel, code in codes.items():
        if not is_test_file(rel):
            for match in CLASS_DEFINITION.finditer(joined_colons(code)):
                defined.setdefault(match.group(1), []).append(rel)
    for rel, code in codes.items():
        here = folder_of(rel)
        for name in dict.fromkeys(declared_classes(joined_colons(code))):
            homes_of_name = sorted(defined.get(name, []))
            whys = [wrong_way(here, folder_of(home), is_test_file(rel)) for home in homes_of_name]
            if homes_of_name and all(whys):
                faults.add(f"{rel}: declares {name} of {homes_of_name[0]} {whys[0]}")

    # A cycle between subsystems, over the include and link edges.
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                faults.add("subsystem dependency cycle: " + " -> ".join(trail + [node, nxt]))
            elif nxt not in state:
                visit(nxt, trail + [node])
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    faults.update(frontend_cycles(opens))
    return sorted(faults)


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
    found, seen = [], {}

    def walk(node, trail):
        seen[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if seen.get(nxt) == 1:
                found.append("frontend include cycle: " +
                             " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in seen:
                walk(nxt, trail + [nxt])
        seen[node] = 2

    for node in sorted(graph):
        if node not in seen:
            walk(node, [node])
    return found


def main():
    parser = argparse.ArgumentParser(description="Checks that the tree's dependencies "
                                                 "point one way.")
    parser.add_argument("tree", nargs="?", default=".")
    parser.add_argument("--build-dir", help="where the tree is configured "
                                            "(default: <tree>/build/layers)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()
    root = os.path.realpath(arguments.tree)
    build = os.path.abspath(arguments.build_dir or os.path.join(root, "build", "layers"))
    if not shutil.which("clang++") or not shutil.which("cmake"):
        print("check_layers.py: needs cmake and clang++ (scripts/setup.sh test installs them)")
        return 1
    os.makedirs(build, exist_ok=True)
    with open(os.path.join(os.path.dirname(build), f".{os.path.basename(build)}.lock"),
              "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # one check at a time in one build folder
        faults = check(root, build, arguments.jobs)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
