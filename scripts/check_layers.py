#!/usr/bin/env python3
"""Checks that dependencies between the source folders point one way.

The layers, from the top: bench and fuzz -> apps -> host -> subsystems -> core -> platform. A
folder may include its own headers and those of any lower layer; subsystems
may use each other's public names, but the include graph between them has no
cycle. Inside platform/ every folder has its place (PLATFORM_ORDER) and
includes only itself and the folders below it, with no exception; a platform
folder without a place is a fault of its own. Prints every include that
breaks a rule and exits 1 when any does.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
SUBSYSTEMS = ["heads", "projection", "selection", "projection_windows", "declarations",
              "challans", "return_workbook", "return_support", "certificates", "mail"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Qt's headers (<QWidget>, <QtCore/qobject.h>) belong to the desktop frontend alone.
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]+(?:/[^>]*)?)>', re.M)
QT_FOLDER = "platform/ui/qt/"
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


def folder_of(path: str) -> str:
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:-1])  # platform/ui/qt is a folder of its own
    return parts[0]


def layer(folder: str) -> int:
    if folder.startswith("platform/"):
        return 0
    if folder in ("core", "schema"):
        return 1
    if folder in SUBSYSTEMS:
        return 2
    if folder == "host":
        return 3
    if folder in ("bench", "fuzz"):
        return 5  # they time and feed whatever lies below, the stand-in host's demo included
    return 4  # apps, testing


def frontend_cycles(root):
    """Include cycles between the desktop frontend's files.

    Each file of the frontend (a header and its source are one file, by name)
    includes only files below it: a widget never reaches back up to the window
    that makes it. Returns one fault per cycle found."""
    folder = root / QT_FOLDER
    graph = {}
    for source in sorted(folder.iterdir()):
        if source.suffix not in (".h", ".cpp"):
            continue
        for target in INCLUDE.findall(source.read_text(errors="replace")):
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


faults = []
edges = {}
for source in sorted(ROOT.rglob("*")):
    if source.suffix not in (".h", ".cpp") or "build" in source.relative_to(ROOT).parts[:1]:
        continue
    rel = source.relative_to(ROOT).as_posix()
    here = folder_of(rel)
    if here.startswith("platform/") and here not in PLATFORM_RANK:
        faults.append(f"{rel}: {here} has no place in the platform's order")
    is_test = source.stem.endswith("_test")
    text = source.read_text(errors="replace")
    if here in ENGINE_FOLDERS and source.suffix == ".h" and not is_test and UI_NAME.search(text):
        faults.append(f"{rel}: an engine header names the window model")
    if not rel.startswith((QT_FOLDER, *OUTSIDE_HOSTS)):
        for header in QT_INCLUDE.findall(text):
            faults.append(f"{rel}: includes the Qt header <{header}> outside {QT_FOLDER}")
    for target in INCLUDE.findall(text):
        there = folder_of(target)
        if there == here or "/" not in target:
            continue
        if not (ROOT / target).exists() and not there.startswith(("platform", "core", "host")):
            continue
        if is_test and there in ("testing",):
            continue
        if layer(there) > layer(here) or (layer(there) == layer(here) and layer(here) != 2
                                          and not here.startswith("platform/")):
            faults.append(f"{rel}: includes {target} from a higher layer")
        if here.startswith("platform/") and there.startswith("platform/") is False:
            faults.append(f"{rel}: platform code includes {target}")
        if here in PLATFORM_RANK and there.startswith("platform/"):
            if there not in PLATFORM_RANK:
                faults.append(f"{rel}: includes {target} of {there}, which has no place in the "
                              "platform's order")
            elif PLATFORM_RANK[there] >= PLATFORM_RANK[here]:
                side = "beside" if PLATFORM_RANK[there] == PLATFORM_RANK[here] else "above"
                faults.append(f"{rel}: includes {target} from {there}, {side} {here}")
        if layer(here) == 2 and layer(there) == 2 and not is_test:
            edges.setdefault(here, set()).add(there)

# A cycle between subsystems: depth-first search over the include edges.
state = {}


def visit(node, trail):
    state[node] = 1
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == 1:
            faults.append("subsystem include cycle: " + " -> ".join(trail + [node, nxt]))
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
