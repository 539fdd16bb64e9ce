#!/usr/bin/env python3
"""Checks that dependencies between the source folders point one way.

The layers, from the top: bench and fuzz -> apps -> host -> subsystems -> core -> platform.
schema/ (the host's tables) sits beside core/, and testing/ (the shared fixtures, built on
core/ and schema/) just above them, below every subsystem; only tests use it. A folder may
include its own headers and those of any lower layer; subsystems may use each other's public
names, but the dependency graph between them has no cycle. Inside platform/ every folder has
its place (PLATFORM_ORDER) and includes only itself and the folders below it, with no
exception; a platform folder without a place is a fault of its own. The desktop frontend
(platform/ui/qt) is reached only from the programs above the host (apps, bench, fuzz, the top
CMakeLists.txt), and Qt only from the frontend: a <Q...> include or a Qt6::... link anywhere
else is refused (apps/host_example, a payroll program of its own, aside). A window runs no
statement of its own in any of its files (its header and every file that defines its
members): no call of the database layer that runs SQL (Execute, OpenRecordset, ForEachRow,
a recordset's AddNew/Edit/Update/Delete, a stored query's new SQL, a transaction, ...).
Its reads and writes are named functions of the module beside it.

What is read. Every file of the tree outside the build folders (build/, build-*/) whose
name ends in a C or C++ suffix (SOURCE_SUFFIXES: .h, .hpp, .inc, .cc, .cpp, ...), each
#include line of it whatever #if surrounds it. An include is judged by the file it reaches, however its path is written:
"heads/x.h", <heads/x.h>, "../heads/x.h" and "core/../heads/x.h" are one dependency on
heads/. A class only declared (class TDSMain;) depends on the folders that define it: it
passes when one of them is allowed. Every CMakeLists.txt outside them, whatever if() or
function surrounds its lines: a module's DEPS, target_link_libraries, link_libraries, the
LINK_LIBRARIES and SOURCES properties (set_property, set_target_properties), the objects and
sources of target_sources, add_library and add_executable, also inside generator expressions
such as $<BUILD_INTERFACE:...> and through variables: those set (set, list(APPEND)) in the
file or a folder above it and the loops' variables (foreach), each standing for every value
it is given, and ${TDS_MODULES}, every shipped module. A library links and builds only its
own layer's allowed folders and those below it.

A window is found however its base is written: ui::Form, tds::ui::Form, with blanks around the
colons, through an alias (using Base = ui::Form, a typedef, a namespace alias, using tds::ui::Form
or using namespace tds::ui, in the file or in a header it includes), and whatever stands between
`class` and the class's name (an export macro, an attribute); a class derived from a window,
or from an alias of one, is a window.

What is not read: an include whose path a macro makes (#include TDS_HEADER), files of other
names (a configured .h.in, the sources a build generates), a base a macro gives (class X :
public WINDOW_BASE), a link name made of a variable a function's caller gives (${target} in a
function), CMake scripts other than CMakeLists.txt (*.cmake), and the Qt headers included by
another name than <Q...>.

Prints every dependency that breaks a rule and exits 1 when any does.
"""
import os
import pathlib
import re
import sys

# check_layers.py [--sources] [tree]: with --sources, only lists the C and C++ files
# the check reads, each path followed by a NUL (scripts/check_format.sh checks their format).
ARGUMENTS = sys.argv[1:]
LIST_SOURCES = ARGUMENTS[:1] == ["--sources"]
ROOT = pathlib.Path((ARGUMENTS[1:] if LIST_SOURCES else ARGUMENTS or ["."])[0]).resolve()
SUBSYSTEMS = ["heads", "projection", "selection", "projection_windows", "declarations",
              "challans", "return_workbook", "return_support", "certificates", "mail"]
# Both forms: the quoted form is looked up beside the including file first, then from the
# top of the tree; the bracketed form from the top of the tree only (else it is a system
# header).
INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
# Every kind of file the compiler reads: sources, headers and the pieces they include.
SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tpp", ".c",
                   ".cc", ".cpp", ".cxx", ".c++"}
# Those a target builds (the others are only included).
COMPILED_SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".c++"}
# Qt's headers (<QWidget>, <QtCore/qobject.h>) belong to the desktop frontend alone.
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]+(?:/[^>]*)?)>', re.M)
QT_FOLDER = "platform/ui/qt/"
QT_FRONTEND = QT_FOLDER.rstrip("/")
# Qt's own libraries on a link line (Qt6::Widgets): the frontend's alone, and
# the top CMakeLists.txt's, which makes kestrum-desktop of the frontend's objects.
QT_LINK = re.compile(r'^Qt\d*::')
# Programs outside the component, built against its installed package as a
# payroll program is: a Qt payroll program includes Qt as it likes.
OUTSIDE_HOSTS = ("apps/host_example/",)
# The platform's folders from the bottom: one rank per step, folders of one
# rank side by side (neither includes the other). The sockets, the Excel file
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
# The projection engine works apart from windows: its headers (test helpers
# aside) neither include the window model nor name it; the windows over it
# live in projection_windows.
ENGINE_FOLDERS = ("projection",)
UI_NAME = re.compile(r'\bui::|#\s*include\s+"platform/ui/')
TESTING = "testing"


def folder_of(path: str) -> str:
    parts = path.split("/")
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
    return 4  # apps


def resolve(source_rel: str, quote: str, target: str):
    """The tree path an include reaches, or None for a header outside the tree.

    A quoted include is looked up beside the including file, then from the top of the tree,
    as the compiler does with the tree's top as its include folder; a bracketed one from the
    top only. A quoted include of a tree folder's header that does not exist (yet) is still
    judged by the folder it names."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(source_rel), target)))
    candidates.append(os.path.normpath(target))
    for candidate in candidates:
        if candidate.startswith("..") or os.path.isabs(candidate):
            continue
        if (ROOT / candidate).is_file():
            return candidate
    named = os.path.normpath(target)
    if quote == '"' and "/" in named and named.startswith(("platform/", "core/", "host/")):
        return named
    return None


def includes(source_rel: str, text: str):
    """The tree paths a file includes, each once, in order."""
    seen = []
    for quote, target in INCLUDE.findall(text):
        path = resolve(source_rel, quote, target)
        if path is not None and path not in seen:
            seen.append(path)
    return seen


def wrong_way(here: str, there: str, is_test: bool):
    """Why a dependency of folder `here` on folder `there` breaks the order, or None."""
    if there == here:
        return None
    if is_test and there == TESTING:
        return None
    if there == TESTING and layer(here) != 4 and layer(here) != 5:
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


def frontend_cycles(root):
    """Include cycles between the desktop frontend's files.

    Each file of the frontend (a header and its source are one file, by name)
    includes only files below it: a widget never reaches back up to the window
    that makes it. Returns one fault per cycle found."""
    folder = root / QT_FOLDER
    graph = {}
    if not folder.is_dir():
        return []
    for source in sorted(folder.iterdir()):
        if source.suffix not in SOURCE_SUFFIXES:
            continue
        rel = source.relative_to(root).as_posix()
        for target in includes(rel, source.read_text(errors="replace")):
            if target.startswith(QT_FOLDER) and "/" not in target[len(QT_FOLDER):]:
                there = pathlib.PurePosixPath(target).stem
                if there != source.stem:
                    graph.setdefault(source.stem, set()).add(there)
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


# --- The CMake link lines -------------------------------------------------------------------
COMMAND = re.compile(r'\b(tds_module|add_library|add_executable|target_link_libraries'
                     r'|link_libraries|target_sources|set_property|set_target_properties|set|list'
                     r'|foreach|add_subdirectory)\s*\(', re.I)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                 "LINK_INTERFACE_LIBRARIES", "DEPS", "TEST_DEPS", "NOT_SHIPPED", "TIER",
                 "EXTERNAL_TESTS", "DISPLAY_TESTS", "STATIC", "SHARED", "OBJECT", "MODULE",
                 "ALIAS", "IMPORTED", "GLOBAL", "EXCLUDE_FROM_ALL", "WIN32", "MACOSX_BUNDLE",
                 "FILE_SET", "TYPE", "BASE_DIRS", "FILES", "HEADERS", "CXX_MODULES",
                 "debug", "optimized", "general"}
# A generator expression with nothing inside it: $<CONFIG:Debug>, $<BUILD_INTERFACE:tds_core>.
GENEX = re.compile(r'\$<([^<>]*)>')
# A variable's value in an argument: ${TDS_MODULES}.
VARIABLE = re.compile(r'\$\{(\w+)\}')
# The variable tds_module fills with every shipped module (those not NOT_SHIPPED).
MODULES_VARIABLE = "TDS_MODULES"
# The properties of a target that link it to others, and those that give it sources
# (set_property, set_target_properties).
LINK_PROPERTIES = {"LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES", "LINK_INTERFACE_LIBRARIES",
                   "INTERFACE_LINK_LIBRARIES_DIRECT"}
SOURCE_PROPERTIES = {"SOURCES", "INTERFACE_SOURCES"}
# The variables that name the tree's folders in a source's path.
TREE_VARIABLES = ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}", "${kestrum_SOURCE_DIR}")
FOLDER_VARIABLES = ("${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}")


def cmake_calls(text: str):
    """(command, arguments) of each call of the commands above, comments left out."""
    text = re.sub(r'#[^\n]*', '', text)
    for match in COMMAND.finditer(text):
        depth, i = 1, match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield match.group(1).lower(), text[match.end():i - 1].split()


def named(arg: str):
    """The names an argument gives, read through its generator expressions: the value a
    $<...:value> may stand for ($<BUILD_INTERFACE:tds_core> and $<TARGET_OBJECTS:tds_core>
    name tds_core), a list split into its items."""
    arg = arg.strip('"')
    while True:
        plain = GENEX.sub(lambda m: m.group(1).split(":", 1)[1] if ":" in m.group(1) else "",
                          arg)
        if plain == arg:
            break
        arg = plain
    return [name for name in re.split(r'[;,]', arg) if name and name not in LINK_KEYWORDS]


def given_values(command: str, args):
    """(variable, the values it may hold) given by one call of set or list(APPEND|PREPEND)
    (one value: the list, its items joined by ";") or of foreach (its loop variable holds
    each item in turn), else None."""
    if command == "set" and args:
        values = []
        for arg in args[1:]:
            if arg in ("CACHE", "PARENT_SCOPE"):
                break
            values.append(arg)
        return args[0], [";".join(values)]
    if command == "list" and len(args) > 1 and args[0] in ("APPEND", "PREPEND"):
        return args[1], [";".join(args[2:])]
    if command == "foreach" and len(args) > 1 and args[1] != "RANGE":
        if args[1] != "IN":
            return args[0], args[1:]
        values, kind = [], None
        for arg in args[2:]:
            if arg in ("LISTS", "ITEMS", "ZIP_LISTS"):
                kind = arg
            elif kind == "LISTS":
                values.append("${" + arg + "}")
            elif kind == "ITEMS":
                values.append(arg)
        return args[0], values
    return None


def expand(arg: str, variables, seen=()):
    """The texts the argument may stand for, each variable it names replaced by each value
    it may hold; a variable never given a value here (a function's argument) stays as it
    is."""
    match = VARIABLE.search(arg)
    if not match:
        return [arg]
    name = match.group(1)
    if name in variables and name not in seen:
        values = [text for value in variables[name]
                  for text in expand(value, variables, seen + (name,))]
    else:
        values = [match.group(0)]
    rest = expand(arg[match.end():], variables, seen)
    return [arg[:match.start()] + value + tail for value in values for tail in rest]


def source_path(name: str, folder: str):
    """The tree path of a source a CMake file in `folder` names, or None when it names no
    file of the tree (a variable left, a path outside the tree)."""
    base = folder
    for variable, tree_or_folder in [(v, ".") for v in TREE_VARIABLES] + \
            [(v, folder) for v in FOLDER_VARIABLES]:
        if name.startswith(variable):
            name, base = name[len(variable):].lstrip("/"), tree_or_folder
    if "$" in name or os.path.isabs(name):
        return None
    path = os.path.normpath(os.path.join(base, name))
    return None if path.startswith("..") else path


def cmake_files(root):
    """Each CMakeLists.txt of the tree (no build) by its folder: (its tree path, its calls)."""
    files = {}
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        rel = cmake.relative_to(root)
        if not in_build_folder(rel.as_posix()):
            files[rel.parent.as_posix()] = (rel.as_posix(),
                                            list(cmake_calls(cmake.read_text(errors="replace"))))
    return files


def folder_variables(files):
    """The variables each CMake folder sees, with every value they are given: its own and
    those of the folder that adds it (add_subdirectory), or else of the nearest folder
    above it with a CMakeLists.txt, and so on up. Values given anywhere in a file count,
    whatever if() or function surrounds them. The shipped modules are MODULES_VARIABLE's."""
    own, parent = {}, {}
    shipped = []
    for folder, (_, calls) in files.items():
        own[folder] = {}
        for command, args in calls:
            given = given_values(command, args)
            if given and "$" not in given[0]:
                own[folder].setdefault(given[0], []).extend(given[1])
            if command == "add_subdirectory" and args:
                parent[os.path.normpath(os.path.join(folder, args[0]))] = folder
            if command == "tds_module" and args and "NOT_SHIPPED" not in args:
                shipped.append(args[0])

    def above(folder):
        if folder in parent:
            return parent[folder]
        up = folder
        while up != ".":
            up = os.path.dirname(up) or "."
            if up in files:
                return up
        return None

    seen = {}
    for folder in files:
        chain, here = [], folder
        while here is not None and here not in chain:
            chain.append(here)
            here = above(here)
        variables = {}
        for here in reversed(chain):  # the nearer folder's values come last
            for name, values in own[here].items():
                variables.setdefault(name, []).extend(values)
        variables[MODULES_VARIABLE] = [";".join(shipped)]
        seen[folder] = variables
    return seen


def target_properties(command: str, args):
    """(the targets, the property, its values) of each property set_property or
    set_target_properties gives targets."""
    if command == "set_property" and args and args[0] == "TARGET":
        targets = []
        for i, arg in enumerate(args[1:], 1):
            if arg == "PROPERTY" and i + 1 < len(args):
                return [(targets, args[i + 1], args[i + 2:])]
            if arg not in ("APPEND", "APPEND_STRING"):
                targets.append(arg)
        return []
    if command == "set_target_properties" and "PROPERTIES" in args:
        at = args.index("PROPERTIES")
        pairs = args[at + 1:]
        return [(args[:at], pairs[i], pairs[i + 1:i + 2]) for i in range(0, len(pairs) - 1, 2)]
    return []


def link_lines(root):
    """Each link of one of the tree's targets to another, and each source a target builds:
    (CMake file, target, its folder, the dependency, the dependency's folder, whether it
    serves tests only, "links" or "builds"); and each link to Qt's own libraries: (CMake
    file, target, its folder, the library). Targets are placed in the folder of the CMake
    file that makes them; variables are read as folder_variables gives them (a name made
    of a variable never given a value here is left out), and outside libraries too.
    link_libraries links every target of its folder."""
    files = cmake_files(root)
    variables = folder_variables(files)
    home, links, sources = {}, [], []
    for folder, (cmake, calls) in files.items():
        def names(arg):
            return [name for text in expand(arg, variables[folder]) for name in named(text)]

        for command, args in calls:
            if command == "link_libraries":
                for arg in args:
                    for name in names(arg):
                        links.append((cmake, None, folder, name, False))
                continue
            for targets, prop, values in target_properties(command, args):
                for target in (t for arg in targets for t in names(arg) if "$" not in t):
                    for name in (n for value in values for n in names(value)):
                        if prop in LINK_PROPERTIES:
                            links.append((cmake, target, folder, name, None))
                        elif prop in SOURCE_PROPERTIES:
                            sources.append((cmake, target, folder, name))
            if command not in ("tds_module", "add_library", "add_executable",
                               "target_link_libraries", "target_sources") or not args:
                continue
            for target in names(args[0]):
                if "$" in target:
                    continue
                if command == "tds_module":
                    home[target] = (folder, False)
                    section = None
                    for arg in args[1:]:
                        if arg in LINK_KEYWORDS:
                            section = arg
                        elif section in ("DEPS", "TEST_DEPS"):
                            for name in names(arg):
                                links.append((cmake, target, folder, name,
                                              section == "TEST_DEPS"))
                    continue
                if command in ("add_library", "add_executable"):
                    home[target] = (folder, command == "add_executable")
                for arg in args[1:]:
                    for name in names(arg):
                        if pathlib.PurePosixPath(name).suffix in SOURCE_SUFFIXES:
                            if command != "target_link_libraries":
                                sources.append((cmake, target, folder, name))
                        else:
                            links.append((cmake, target, folder, name, None))
    found, qt_links = [], []
    for cmake, target, folder, dependency, test in links:
        if target is not None and target not in home:
            continue
        if QT_LINK.match(dependency):
            qt_links.append((cmake, target or f"every target of {folder}",
                             home[target][0] if target else folder, dependency))
        if dependency not in home:
            continue
        if target is None:
            target, is_test = f"every target of {folder}", False
        else:
            folder, is_program = home[target]
            # A module's TEST_DEPS and a test program's links serve tests only.
            is_test = test if test is not None else (is_program and "test" in target)
        found.append((cmake, target, folder, dependency, home[dependency][0], is_test, "links"))
    for cmake, target, folder, name in sources:
        path = source_path(name, folder)
        if path is None or target not in home:
            continue
        folder, is_program = home[target]
        found.append((cmake, target, folder, path, folder_of(path), is_program and "test" in target,
                      "builds"))
    return found, qt_links


def top_folder(folder: str) -> str:
    """The folder a CMake file's directory stands for in the order (apps/tds is apps)."""
    return folder if folder.startswith("platform/") else folder.split("/")[0]


# A window shows and edits; the statements it needs are named functions of a
# module beside it. A window (a class derived from the window model's form,
# however the base is written, or from another window) runs no statement of
# its own in any file that defines its members, nor in its header.
# A class head, read in code whose "::" stand without blanks: what stands
# between `class` and the name (an export macro, an attribute) is passed over.
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*'
                        r'|\w+\s+(?=\w))*(?!final\b)(\w+)\s*(?:final\s*)?:(?!:)([^;{]*)\{')
BASE_NAME = re.compile(r'(?:\b(?:public|protected|private|virtual)\s+)*([\w:]+)')
# The ways a file gives the form (or its namespace) another name.
NAMESPACE_ALIAS = re.compile(r'\bnamespace\s+(\w+)\s*=\s*([\w:]+)\s*;')
USING_NAMESPACE = re.compile(r'\busing\s+namespace\s+([\w:]+)\s*;')
TYPE_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*(?:typename\s+)?([\w:]+)\s*;'
                        r'|\btypedef\s+(?:typename\s+)?([\w:]+)\s+(\w+)\s*;')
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


def in_build_folder(rel: str) -> bool:
    """Whether a tree path lies in a build folder (build/, build-*/, as git ignores them)."""
    top = rel.split("/")[0]
    return top == "build" or top.startswith("build-")


def tree_sources(root):
    """Every C and C++ file of the tree (no build) by its tree path, with its text."""
    found = {}
    for source in sorted(root.rglob("*")):
        if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
            continue
        rel = source.relative_to(root).as_posix()
        if not in_build_folder(rel):
            found[rel] = source.read_text(errors="replace")
    return found


def product_sources(sources):
    """The tree paths of the product's sources outside platform/ (no tests), with their code."""
    for rel, text in sources.items():
        if rel.startswith("platform/") or pathlib.PurePosixPath(rel).stem.endswith("_test"):
            continue
        yield rel, code_only(text)


def joined_colons(code: str) -> str:
    """The code with every "::" standing without blanks, names without a leading "::"."""
    code = re.sub(r'\b(public|protected|private|virtual|typename|using|typedef)\s*::', r'\1 ',
                  code)
    code = re.sub(r'(^|[^\w\s:]|(?<!:):)(\s*)::', r'\1\2', code)
    return re.sub(r'\s*::\s*', '::', code)


def alias_facts(code: str):
    """The aliases a file's code declares: (kind, name, what it names)."""
    code = joined_colons(code)
    facts = set()
    for alias, target in NAMESPACE_ALIAS.findall(code):
        facts.add(("namespace", alias, target))
    for target in USING_NAMESPACE.findall(code):
        facts.add(("using namespace", "", target))
    for alias, target, typedef_target, typedef_alias in TYPE_ALIAS.findall(code):
        facts.add(("type", alias or typedef_alias, target or typedef_target))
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


def include_closure(rel: str, tree):
    """The file and every tree file it includes, directly or through others."""
    seen, todo = {rel}, [rel]
    while todo:
        here = todo.pop()
        for target in includes(here, tree.get(here, "")):
            if target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def window_files(tree):
    """The tree paths of the files that declare a window or define a window's members,
    with the source named after each window's header. A base is the form when it names
    it in its file's scope: with the aliases of the file and of the headers it includes."""
    sources = dict(product_sources(tree))
    facts = {}

    def facts_of(rel):
        if rel not in facts:
            facts[rel] = alias_facts(code_only(tree.get(rel, "")))
        return facts[rel]

    heads = {}  # class -> (its file, its base names)
    scopes, is_window_base = {}, {}

    def scope_of(rel):
        """The alias facts in the scope of a file: its own and its headers'."""
        if rel not in scopes:
            scopes[rel] = set().union(*(facts_of(f) for f in include_closure(rel, tree)))
        return scopes[rel]

    for rel, text in sources.items():
        for match in CLASS_HEAD.finditer(joined_colons(text)):
            bases = [named.group(1) for named in
                     (BASE_NAME.match(base.strip()) for base in match.group(2).split(","))
                     if named]
            heads.setdefault(match.group(1), (rel, bases))
    windows = set()
    for name, (rel, bases) in heads.items():
        if rel not in is_window_base:
            is_window_base[rel] = form_names(scope_of(rel))
        if any(is_window_base[rel](base) for base in bases):
            windows.add(name)

    def class_names(rel, base):
        """The classes a base may name in its file's scope: itself and what its type
        aliases stand for, alias after alias."""
        found, todo = set(), [base]
        while todo:
            name = todo.pop().rpartition("::")[2]
            if name not in found:
                found.add(name)
                todo += [target for kind, alias, target in scope_of(rel)
                         if kind == "type" and alias == name]
        return found

    grown = True
    while grown:  # a class derived from a window, or from an alias of one, is a window
        more = {name for name, (rel, bases) in heads.items() if name not in windows and
                any(class_names(rel, base) & windows for base in bases)}
        windows |= more
        grown = bool(more)
    found = set()
    for name in windows:
        rel = heads[name][0]
        found.add(rel)
        for suffix in COMPILED_SUFFIXES:
            twin = pathlib.PurePosixPath(rel).with_suffix(suffix).as_posix()
            if twin in sources:
                found.add(twin)
    for rel, text in sources.items():
        if any(defines_member(text, name) for name in windows if name in text):
            found.add(rel)
    return {rel: sources[rel] for rel in found}


# A class defined (its head up to the brace of its body, an export macro or an
# attribute before its name passed over), and a class only declared: `class TDSMain;`,
# `struct Saved;`, `friend class TDSMain;`.
CLASS_DEFINITION = re.compile(r'\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*'
                              r'|\w+\s+(?=\w))*(?!final\b)(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{')
FORWARD_DECLARATION = re.compile(r'\b(?:class|struct)\s+(\w+)\s*;')


def wrong_way_declarations(tree):
    """A class declared in a file whose folder may depend on no folder that defines it
    (TDSMain declared in core/): a dependency on a higher layer without an include. A name
    defined in several folders passes when one of them is allowed. Returns the faults."""
    defined = {}  # class -> the files that define it, tests aside
    for rel, text in tree.items():
        if not pathlib.PurePosixPath(rel).stem.endswith("_test"):
            for match in CLASS_DEFINITION.finditer(joined_colons(code_only(text))):
                defined.setdefault(match.group(1), []).append(rel)
    found = []
    for rel, text in tree.items():
        here, is_test = folder_of(rel), pathlib.PurePosixPath(rel).stem.endswith("_test")
        for name in dict.fromkeys(FORWARD_DECLARATION.findall(code_only(text))):
            homes = defined.get(name, [])
            whys = [wrong_way(here, folder_of(home), is_test) for home in homes]
            if homes and all(whys):
                found.append(f"{rel}: declares {name} of {homes[0]} {whys[0]}")
    return found


TREE = tree_sources(ROOT)
if LIST_SOURCES:
    sys.stdout.write("".join(rel + "\0" for rel in TREE))
    sys.exit(0)
faults = []
edges = {}
faults += wrong_way_declarations(TREE)
for rel, code in sorted(window_files(TREE).items()):
    for match in STATEMENT_CALL.finditer(code):
        name = next(group for group in match.groups() if group)
        line = code.count("\n", 0, match.start()) + 1
        faults.append(f"{rel}: a window's file runs a statement ({name}, line {line}); "
                      "name it in the module beside the window")
for rel, text in TREE.items():
    source = pathlib.PurePosixPath(rel)
    here = folder_of(rel)
    if here.startswith("platform/") and here not in PLATFORM_RANK:
        faults.append(f"{rel}: {here} has no place in the platform's order")
    is_test = source.stem.endswith("_test")
    if (here in ENGINE_FOLDERS and source.suffix not in COMPILED_SUFFIXES and not is_test
            and UI_NAME.search(text)):
        faults.append(f"{rel}: an engine header names the window model")
    if not rel.startswith((QT_FOLDER, *OUTSIDE_HOSTS)):
        for header in QT_INCLUDE.findall(text):
            faults.append(f"{rel}: includes the Qt header <{header}> outside {QT_FOLDER}")
    for target in includes(rel, text):
        there = folder_of(target)
        why = wrong_way(here, there, is_test)
        if why:
            faults.append(f"{rel}: includes {target} {why}")
        if layer(here) == 2 and layer(there) == 2 and here != there and not is_test:
            edges.setdefault(here, set()).add(there)

LINKS, QT_LINKS = link_lines(ROOT)
for cmake, target, folder, library in QT_LINKS:
    if not (folder + "/").startswith((QT_FOLDER, *OUTSIDE_HOSTS)) and cmake != "CMakeLists.txt":
        faults.append(f"{cmake}: {target} links {library} outside {QT_FOLDER}")
for cmake, target, folder, dependency, dep_folder, is_test, verb in LINKS:
    here, there = top_folder(folder), top_folder(dep_folder)
    why = wrong_way(here, there, is_test)
    if why:
        faults.append(f"{cmake}: {target} {verb} {dependency} ({there}) {why}")
    if layer(here) == 2 and layer(there) == 2 and here != there and not is_test:
        edges.setdefault(here, set()).add(there)

# A cycle between subsystems: depth-first search over the include and link edges.
state = {}


def visit(node, trail):
    state[node] = 1
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == 1:
            faults.append("subsystem dependency cycle: " + " -> ".join(trail + [node, nxt]))
        elif nxt not in state:
            visit(nxt, trail + [node])
    state[node] = 2


for node in sorted(edges):
    if node not in state:
        visit(node, [])

faults += frontend_cycles(ROOT)

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
