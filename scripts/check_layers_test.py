#!/usr/bin/env python3
"""The layering check on small trees laid out as the project is. Every wrong-way link and
include planted, however CMake and the sources reach it and in whichever configuration,
is refused, and so are a statement run in any file of a window and a higher layer's class
named below it: all are planted in one tree, configured once, whose faults are exactly
those expected. The right-way forms, in a tree of their own, pass. clang's warnings pass
(clang_warnings.py) on the bare fixture reads its units for the check, which then runs no
clang until a file changes. Each tree is configured and read by the check (cmake, clang++),
the trees side by side. Then the format check, with a clang-format of the test's own: the
version it needs and the files it reads."""
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")
WARNINGS = pathlib.Path(__file__).with_name("clang_warnings.py")
FORMAT_CHECK = pathlib.Path(__file__).with_name("check_format.sh")

# The smallest tree with every layer the plants touch, made of folders as the project
# makes them: a module per folder, its *_test.cpp files one test program. Its code is
# C++ clang parses without a warning.
FIXTURE = {
    "CMakeLists.txt": """\
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
option(TDS_WERROR "Treat compiler warnings as errors" OFF)
if(TDS_WERROR)
  add_compile_options(-Wall -Wextra -Werror)
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
function(tds_module target)
  cmake_parse_arguments(M "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
    add_executable(${target}_test ${tests})
    target_link_libraries(${target}_test PRIVATE ${target} ${M_TEST_DEPS})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
endfunction()
# helpers
add_subdirectory(platform/vb)
add_subdirectory(platform/db)
add_subdirectory(platform/ui)
add_subdirectory(schema)
add_subdirectory(core)
add_subdirectory(testing)
add_subdirectory(heads)
add_subdirectory(projection)
add_subdirectory(mail)
add_subdirectory(return_support)
add_subdirectory(host)
add_subdirectory(platform/ui/qt)
add_subdirectory(apps/tds)
""",
    "platform/vb/CMakeLists.txt": "tds_module(tds_vb)\n",
    "platform/vb/value.h": "#pragma once\nnamespace tds::vb {\nstruct Value {};\n}\n",
    "platform/vb/value.cpp": '#include "platform/vb/value.h"\n',
    "platform/db/CMakeLists.txt": "tds_module(tds_db DEPS tds_vb)\n",
    "platform/db/database.h": '#pragma once\n#include "platform/vb/value.h"\n'
                              "namespace tds::db {\nclass Database {\n public:\n"
                              "  void Execute(const char* sql);\n};\n}\n",
    "platform/db/database.cpp": '#include "platform/db/database.h"\n',
    "platform/ui/CMakeLists.txt": "tds_module(tds_ui DEPS tds_db)\n",
    "platform/ui/form.h": "#pragma once\nnamespace tds::ui {\nclass Form {\n public:\n"
                          "  virtual ~Form() = default;\n};\n}\n",
    "platform/ui/form.cpp": '#include "platform/ui/form.h"\n',
    "platform/ui/qt/CMakeLists.txt": "file(GLOB sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
                                     "add_library(tds_ui_qt STATIC ${sources})\n"
                                     "target_link_libraries(tds_ui_qt PRIVATE Qt6::Widgets "
                                     "PUBLIC tds_ui)\n",
    "platform/ui/qt/desktop.h": "#pragma once\nnamespace tds::ui::qt {\n"
                                "bool ShowWindowsOnDesktop();\n"
                                "bool CanShowWindowsOnDesktop();\n}\n",
    "platform/ui/qt/desktop.cpp": '#include "platform/ui/qt/desktop.h"\n#include <QWidget>\n'
                                  '#include "platform/ui/form.h"\n'
                                  "namespace tds::ui::qt {\n"
                                  "bool ShowWindowsOnDesktop() { return true; }\n}\n"
                                  "bool tds::ui::qt::CanShowWindowsOnDesktop() { return true; }\n",
    "schema/CMakeLists.txt": "tds_module(tds_schema DEPS tds_db)\n",
    "schema/schema.h": '#pragma once\n#include "platform/db/database.h"\n',
    "schema/schema.cpp": '#include "schema/schema.h"\n',
    "testing/CMakeLists.txt": "add_library(tds_testing STATIC db_fixture.cpp)\n"
                              "target_link_libraries(tds_testing PUBLIC tds_core tds_schema)\n",
    "testing/db_fixture.h": '#pragma once\n#include "core/context.h"\n#include "schema/schema.h"\n',
    "testing/db_fixture.cpp": '#include "testing/db_fixture.h"\n',
    "core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_db tds_ui TEST_DEPS tds_testing)\n",
    "core/context.h": '#pragma once\n#include <vector>\n#include "platform/db/database.h"\n'
                      "namespace tds {\nclass Database;\nclass Context {};\n}\n",
    "core/context.cpp": '#include "core/context.h"\n#include "context.h"\n',
    "core/context_test.cpp": '#include "core/context.h"\n#include "testing/db_fixture.h"\n',
    "heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core TEST_DEPS tds_testing)\n",
    "heads/head_codes.h": '#pragma once\n#include "core/context.h"\n',
    "heads/head_codes.cpp": '#include "heads/head_codes.h"\n#include "../core/context.h"\n'
                            "#include <core/context.h>\n",
    "heads/head_codes_test.cpp": '#include "heads/head_codes.h"\n#include "testing/db_fixture.h"\n',
    "heads/frm_heads.h": '#pragma once\n#include "platform/ui/form.h"\n'
                         '#include "heads/head_records.h"\n'
                         "namespace tds {\nclass frmHeads : public ui::Form {\n public:\n"
                         "  void save();\n  void fillGrid();\n  db::Database* db_ = nullptr;\n"
                         "};\n}\n",
    "heads/frm_heads.cpp": '#include "heads/frm_heads.h"\n'
                           "namespace tds {\nvoid frmHeads::save() { saveHeads(*db_); }\n}\n",
    "heads/head_records.h": '#pragma once\n#include "platform/db/database.h"\n'
                            "namespace tds {\nvoid saveHeads(db::Database& db);\n}\n",
    "heads/head_records.cpp": '#include "heads/head_records.h"\n'
                              "namespace tds {\nvoid saveHeads(db::Database& db) {\n"
                              '  db.Execute("DELETE FROM Heads");\n}\n}\n',
    "projection/CMakeLists.txt": "tds_module(tds_projection DEPS tds_core tds_heads)\n",
    "projection/run.h": '#pragma once\n#include "heads/head_codes.h"\n',
    "projection/run.cpp": '#include "projection/run.h"\n',
    # A subsystem known by an alias as well.
    "mail/CMakeLists.txt": "tds_module(tds_mail DEPS tds_core)\n"
                           "add_library(tds::mail ALIAS tds_mail)\n",
    "mail/mailer.h": '#pragma once\n#include "core/context.h"\n',
    "mail/mailer.cpp": '#include "mail/mailer.h"\n',
    "return_support/CMakeLists.txt": "tds_module(tds_return_support DEPS tds_core)\n",
    "return_support/refunds.h": '#pragma once\n#include "core/context.h"\n',
    "return_support/refunds.cpp": '#include "return_support/refunds.h"\n',
    "host/CMakeLists.txt": "tds_module(tds_host DEPS tds_projection tds_heads tds_core "
                           "tds::mail)\n",
    "host/tds_main.h": "#pragma once\n"
                       '#define KESTRUM_EXPORT __attribute__((visibility("default")))\n'
                       "namespace tds {\nclass KESTRUM_EXPORT TDSMain {\n public:\n"
                       "  void Show();\n};\n}\n",
    "host/tds_main.cpp": '#include "host/tds_main.h"\n#include "projection/run.h"\n'
                         '#include "mail/mailer.h"\n',
    "apps/tds/CMakeLists.txt": "add_executable(tds main.cpp)\n"
                               "target_link_libraries(tds PRIVATE tds_host tds_ui_qt)\n",
    "apps/tds/main.cpp": '#include "host/tds_main.h"\n#include "platform/ui/qt/desktop.h"\n'
                         "class TDSMain;\nint main() {}\n",
}


def appended(path, text):
    """The fixture's file with `text` added at its end."""
    return {path: FIXTURE[path] + text}


def planted_tree(root, plant):
    """Writes the fixture with the plant's files (a str: the text; a tuple ("link",
    target): a symlink) into the folder `root`."""
    for path, text in {**FIXTURE, **plant}.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        if isinstance(text, tuple):
            (root / path).symlink_to(text[1])
        else:
            (root / path).write_text(text)


def run(script, root):
    """A script of the checks run on a tree: (its exit status, what it printed, what it said
    on standard error), the tree's path left out."""
    done = subprocess.run([sys.executable, str(script), "--jobs", "2", str(root)],
                          capture_output=True, text=True)
    return (done.returncode, done.stdout.replace(str(root) + "/", ""),
            done.stderr.replace(str(root) + "/", ""))


def check_tree(plant):
    """The check run on a copy of the fixture with the plant's files."""
    with tempfile.TemporaryDirectory() as folder:
        planted_tree(pathlib.Path(folder), plant)
        return run(CHECK, folder)


# --- The plants, each a change to the fixture, with the faults the check must name ----------
CORE = "core/CMakeLists.txt"
OUTSIDE = "outside the desktop frontend and the programs above the host"
HIGHER = "from a higher layer"
FRONTEND = "from the desktop frontend"

# Includes, each a file of its own.
INCLUDES = {
    "core/amounts.cpp": '#include "heads/head_codes.h"\n',
    "core/relative.cpp": '#include "../heads/head_codes.h"\n',
    "core/dotted.cpp": '#include "core/../heads/head_codes.h"\n',
    "core/bracket.cpp": "#include <heads/head_codes.h>\n",
    # Through a symlinked file and a symlinked folder.
    "core/host_api.h": ("link", "../host/tds_main.h"),
    "core/progress.cpp": '#include "core/host_api.h"\n',
    "core/desk": ("link", "../platform/ui/qt"),
    "core/window.cpp": '#include "core/desk/desktop.h"\n',
    # A header that every unit opens after the file it includes was read.
    "core/late.h": '#pragma once\n#include "heads/head_codes.h"\n',
    "heads/late_user.cpp": '#include "heads/head_codes.h"\n#include "core/late.h"\n',
    # ... and through a header the build generates.
    "core/made.h.in": '#include "host/tds_main.h"\n',
    "core/made.cpp": '#include "made.h"\n',
    CORE: FIXTURE[CORE] + "configure_file(made.h.in made.h COPYONLY)\n"
                          "target_include_directories(tds_core PRIVATE\n"
                          "  ${CMAKE_CURRENT_BINARY_DIR})\n",
    "platform/vb/numbers.cpp": '#include "../db/database.h"\n',
    "core/fixture_use.cpp": '#include "testing/db_fixture.h"\n',
    "schema/fixture_use.cpp": '#include "testing/db_fixture.h"\n',
    "testing/db_fixture.cpp": '#include "testing/db_fixture.h"\n#include "heads/head_codes.h"\n',
    "host/desktop_use.cpp": "#include <platform/ui/qt/desktop.h>\n",
    # A platform folder without a place in the order.
    "platform/extra/extra.h": "#pragma once\n",
    "platform/vb/extra_use.cpp": '#include "platform/extra/extra.h"\n',
    # Subsystems that include each other both ways.
    "heads/run_use.cpp": '#include "projection/run.h"\n',
    # Only in the Debug configuration, and only where NDEBUG is set (through a macro of
    # a header of its own).
    "core/debug_only.cpp": '#ifndef NDEBUG\n#include "host/tds_main.h"\n#endif\n',
    "core/build_kind.h": "#pragma once\n#ifdef NDEBUG\n#define TDS_RELEASE 1\n#endif\n",
    "core/release_only.cpp": '#include "core/build_kind.h"\n#if TDS_RELEASE\n'
                             '#include "heads/head_codes.h"\n#endif\n',
}
INCLUDE_FAULTS = [
    f"core/amounts.cpp: includes heads/head_codes.h (heads) {HIGHER}",
    f"core/relative.cpp: includes heads/head_codes.h (heads) {HIGHER}",
    f"core/dotted.cpp: includes heads/head_codes.h (heads) {HIGHER}",
    f"core/bracket.cpp: includes heads/head_codes.h (heads) {HIGHER}",
    f"core/progress.cpp: includes host/tds_main.h (host) {HIGHER}",
    f"core/window.cpp: includes platform/ui/qt/desktop.h (platform/ui/qt) {FRONTEND}",
    f"core/late.h: includes heads/head_codes.h (heads) {HIGHER}",
    f"core/made.cpp: includes host/tds_main.h (host) {HIGHER}",
    "platform/vb/numbers.cpp: includes platform/db/database.h (platform/db) from platform/db, "
    "above platform/vb",
    "core/fixture_use.cpp: includes testing/db_fixture.h (testing) only tests use",
    "schema/fixture_use.cpp: includes testing/db_fixture.h (testing) only tests use",
    f"testing/db_fixture.cpp: includes heads/head_codes.h (heads) {HIGHER}",
    f"host/desktop_use.cpp: includes platform/ui/qt/desktop.h (platform/ui/qt) {FRONTEND}",
    "platform/extra has no place in the platform's order",
    "platform/vb/extra_use.cpp: includes platform/extra/extra.h (platform/extra) platform/extra "
    "has no place in the platform's order",
    "subsystem dependency cycle: heads -> projection -> heads",
    f"core/debug_only.cpp: includes host/tds_main.h (host) {HIGHER}",
    f"core/release_only.cpp: includes heads/head_codes.h (heads) {HIGHER}",
]


# Links and the flags of a unit, each on a target of its own, core_<name>, made in a
# folder of core/ of its own (core/<name>/CMakeLists.txt, where @TARGET@ stands for
# `add_library(core_<name> STATIC <a source of its own>)` that includes from the top
# folder), with what the top
# CMakeLists.txt adds after every folder, the files besides and the faults.
def core_target(name, cmake, faults, top="", files=None):
    return name, cmake, top, files or {}, faults


def depends(name, target, folder, why=HIGHER):
    return f"core_{name} (core) depends on {target} ({folder}) {why}"


def links_qt(name, library):
    return f"core_{name} (core) links Qt ({library}) {OUTSIDE}"


CORE_TARGETS = [
    # A link a function or macro writes for the target its caller names.
    core_target("function", "function(link_up target)\n"
                            "  target_link_libraries(${target} PRIVATE tds_heads)\n"
                            "endfunction()\n@TARGET@link_up(core_function)\n",
                [depends("function", "tds_heads", "heads")]),
    core_target("macro", "macro(link_up target)\n"
                         "  target_link_libraries(${target} PRIVATE tds_heads)\n"
                         "endmacro()\n@TARGET@link_up(core_macro)\n",
                [depends("macro", "tds_heads", "heads")]),
    # ... a helper of the top CMakeLists.txt (HELPERS).
    core_target("helper", "@TARGET@tds_use(core_helper tds_host)\n",
                [depends("helper", "tds_host", "host")]),
    # A variable another folder sets (CACHE in platform/vb, PARENT_SCOPE in platform/db).
    core_target("cache", "@TARGET@target_link_libraries(core_cache PRIVATE ${CORE_CACHED})\n",
                [depends("cache", "tds_heads", "heads")]),
    core_target("parent", "@TARGET@target_link_libraries(core_parent PRIVATE ${CORE_PARENT})\n",
                [depends("parent", "tds_host", "host")]),
    # Every target of a folder, a generator expression, an interface, a property, an
    # imported target between the two.
    core_target("folder", "link_libraries(tds_heads)\n@TARGET@",
                [depends("folder", "tds_heads", "heads")]),
    core_target("genex", "@TARGET@target_link_libraries(core_genex PRIVATE\n  $<$<CONFIG:Debug,"
                         "Release,RelWithDebInfo,>:$<BUILD_INTERFACE:tds_heads>>)\n",
                [depends("genex", "tds_heads", "heads")]),
    core_target("interface", "@TARGET@target_link_libraries(core_interface INTERFACE tds_heads)\n",
                [depends("interface", "tds_heads", "heads")]),
    core_target("property", "@TARGET@set_property(TARGET core_property APPEND PROPERTY "
                            "LINK_LIBRARIES tds_heads)\n",
                [depends("property", "tds_heads", "heads")]),
    core_target("imported", "add_library(core_extras INTERFACE IMPORTED)\n"
                            "set_property(TARGET core_extras PROPERTY INTERFACE_LINK_LIBRARIES "
                            "tds_heads)\n@TARGET@"
                            "target_link_libraries(core_imported PRIVATE core_extras)\n",
                [depends("imported", "tds_heads", "heads")]),
    # Another folder's code built into the library, however its path is made.
    core_target("transform", "@TARGET@set(extra tds_main.cpp)\n"
                             "list(TRANSFORM extra PREPEND ${PROJECT_SOURCE_DIR}/host/)\n"
                             "target_sources(core_transform PRIVATE ${extra})\n",
                [f"core_transform (core) builds host/tds_main.cpp (host) {HIGHER}"]),
    core_target("append", "@TARGET@set(extra ${PROJECT_SOURCE_DIR})\n"
                          "string(APPEND extra /heads/head_codes.cpp)\n"
                          "target_sources(core_append PRIVATE ${extra})\n",
                [f"core_append (core) builds heads/head_codes.cpp (heads) {HIGHER}"]),
    core_target("glob", "@TARGET@file(GLOB extra ${PROJECT_SOURCE_DIR}/host/*.cpp)\n"
                        "target_sources(core_glob PRIVATE ${extra})\n",
                [f"core_glob (core) builds host/tds_main.cpp (host) {HIGHER}",
                 f"core_glob (core) builds host/desktop_use.cpp (host) {HIGHER}"]),
    core_target("objects", "@TARGET@target_sources(core_objects PRIVATE "
                           "$<TARGET_OBJECTS:tds_heads>)\n",
                [depends("objects", "tds_heads", "heads")]),
    # A target built first for another's sake, of a library or a custom target.
    core_target("order", "@TARGET@add_dependencies(core_order tds_host)\n",
                [depends("order", "tds_host", "host")]),
    core_target("custom", "add_custom_target(core_custom)\n"
                          "add_dependencies(core_custom tds_heads)\n",
                [depends("custom", "tds_heads", "heads")]),
    # A target by an alias; the host, whose own links pass through an alias.
    core_target("alias", "@TARGET@target_link_libraries(core_alias PRIVATE tds::mail)\n",
                [depends("alias", "tds_mail", "mail")]),
    core_target("host", "@TARGET@target_link_libraries(core_host PRIVATE tds_host)\n",
                [depends("host", "tds_host", "host")]),
    # A link of one configuration only.
    core_target("debug", "@TARGET@target_link_libraries(core_debug PRIVATE\n"
                         "  $<$<CONFIG:Debug>:tds_return_support>)\n",
                [depends("debug", "tds_return_support", "return_support")]),
    core_target("release", "@TARGET@target_link_libraries(core_release PRIVATE\n"
                           "  $<$<CONFIG:Release>:tds_heads>)\n",
                [depends("release", "tds_heads", "heads")]),
    # A target by its file or a flag, in the links or the link options.
    core_target("file", "@TARGET@target_link_libraries(core_file PRIVATE "
                        "$<TARGET_FILE:tds_mail>)\n",
                [depends("file", "tds_mail", "mail")]),
    core_target("flag", "@TARGET@target_link_libraries(core_flag PRIVATE -ltds_heads)\n",
                [depends("flag", "tds_heads", "heads")]),
    core_target("option_file", "@TARGET@target_link_options(core_option_file PRIVATE "
                               "$<TARGET_FILE:tds_host>)\n",
                [depends("option_file", "tds_host", "host")]),
    # A bare name, through the include folders a target or a folder is given.
    core_target("bare_target", "@TARGET@target_include_directories(core_bare_target PRIVATE "
                               "${PROJECT_SOURCE_DIR}/host)\n",
                [f"core/bare_target/unit.cpp: includes host/tds_main.h (host) {HIGHER}"],
                files={"core/bare_target/unit.cpp": '#include "tds_main.h"\n'}),
    core_target("bare_folder", "include_directories(../../heads)\n@TARGET@",
                [f"core/bare_folder/unit.cpp: includes heads/head_codes.h (heads) {HIGHER}"],
                files={"core/bare_folder/unit.cpp": "#include <head_codes.h>\n"}),
    # A header the unit's flags include before its first line.
    core_target("forced", "@TARGET@target_compile_options(core_forced PRIVATE "
                          "-include heads/head_codes.h)\n",
                [f"core/forced/unit.cpp: includes heads/head_codes.h (heads) {HIGHER}"]),
    # A target with a precompiled header (whose .pch no reading has).
    core_target("precompiled", "@TARGET@target_precompile_headers(core_precompiled PRIVATE "
                               "<vector>)\n",
                [f"core/precompiled/unit.cpp: includes heads/head_codes.h (heads) {HIGHER}"],
                files={"core/precompiled/unit.cpp": '#include "heads/head_codes.h"\n'}),
    # Qt and the desktop frontend: linked from the top CMakeLists.txt, its header then
    # within reach; by any name, a flag, a link option.
    core_target("qt", "@TARGET@", [links_qt("qt", "Qt6::Widgets"),
                                   f"core/qt/unit.cpp: includes QtWidgets/QWidget (Qt) {OUTSIDE}"],
                top="target_link_libraries(core_qt PRIVATE Qt6::Widgets)\n",
                files={"core/qt/unit.cpp": "#include <QWidget>\n"}),
    # ... an imported target that wraps its file, in every configuration or in one of its
    # own, which the tree's configurations fall back to.
    core_target("imported_qt", "get_target_property(widgets Qt6::Widgets LOCATION)\n"
                               "add_library(plant_qt SHARED IMPORTED)\n"
                               "set_target_properties(plant_qt PROPERTIES IMPORTED_LOCATION "
                               "${widgets})\n"
                               "@TARGET@target_link_libraries(core_imported_qt PRIVATE plant_qt)\n",
                ["core_imported_qt (core) links Qt (/"]),
    core_target("imported_file", "add_library(plant_archive STATIC IMPORTED)\n"
                                 "set_target_properties(plant_archive PROPERTIES "
                                 "IMPORTED_CONFIGURATIONS PLANT IMPORTED_LOCATION_PLANT\n"
                                 "  ${PROJECT_BINARY_DIR}/heads/Release/libtds_heads.a)\n"
                                 "@TARGET@target_link_libraries(core_imported_file PRIVATE "
                                 "plant_archive)\n",
                [depends("imported_file", "tds_heads", "heads")]),
    # ... the link options of an imported target that only its own folder sees.
    core_target("imported_options", "add_library(plant_options INTERFACE IMPORTED)\n"
                                    "set_target_properties(plant_options PROPERTIES "
                                    "INTERFACE_LINK_OPTIONS -ltds_heads)\n"
                                    "@TARGET@target_link_libraries(core_imported_options PRIVATE "
                                    "plant_options)\n",
                [depends("imported_options", "tds_heads", "heads")]),
    core_target("qt_name", "@TARGET@target_link_libraries(core_qt_name PRIVATE Qt6Widgets)\n",
                [links_qt("qt_name", "Qt6Widgets")]),
    core_target("qt_variable", "@TARGET@target_link_libraries(core_qt_variable PRIVATE "
                               "${Qt6Widgets_LIBRARIES})\n",
                [links_qt("qt_variable", "Qt6::Widgets")]),
    core_target("qt_flag", "@TARGET@target_link_libraries(core_qt_flag PRIVATE -lQt6Widgets)\n",
                [links_qt("qt_flag", "-lQt6Widgets")]),
    core_target("qt_options", "@TARGET@target_link_options(core_qt_options PRIVATE "
                              "-lQt6Widgets -lQt6Core)\n",
                [links_qt("qt_options", "-lQt6Widgets"), links_qt("qt_options", "-lQt6Core")]),
    # Qt's header by its own file name, through its folders.
    core_target("qt_folders", "@TARGET@foreach(module Core Gui Widgets)\n"
                              "  get_target_property(dirs Qt6::${module} "
                              "INTERFACE_INCLUDE_DIRECTORIES)\n"
                              "  target_include_directories(core_qt_folders PRIVATE ${dirs})\n"
                              "endforeach()\n",
                [f"core/qt_folders/unit.cpp: includes QtWidgets/qwidget.h (Qt) {OUTSIDE}"],
                files={"core/qt_folders/unit.cpp": "#include <qwidget.h>\n"}),
    core_target("frontend", "@TARGET@target_link_libraries(core_frontend PRIVATE tds_ui_qt)\n",
                [depends("frontend", "tds_ui_qt", "platform/ui/qt", FRONTEND)]),
]
HELPERS = ("function(tds_use target)\n"
           "  target_link_libraries(${target} PRIVATE ${ARGN})\nendfunction()")


def core_targets_plant():
    """The tree's files for CORE_TARGETS, and the top CMakeLists.txt that adds their
    folders."""
    files, top, folders = {}, "", ""
    for name, cmake, top_lines, more, _ in CORE_TARGETS:
        target = (f"add_library(core_{name} STATIC unit.cpp)\n"
                  f"target_include_directories(core_{name} PRIVATE ${{PROJECT_SOURCE_DIR}})\n")
        files[f"core/{name}/CMakeLists.txt"] = cmake.replace("@TARGET@", target)
        files[f"core/{name}/unit.cpp"] = "int unit;\n"
        files.update(more)
        folders += f"add_subdirectory(core/{name})\n"
        top += top_lines
    files["CMakeLists.txt"] = FIXTURE["CMakeLists.txt"].replace("# helpers", HELPERS) + \
        folders + top
    return files


# The order inside the platform and between the subsystems, on targets of their own.
LINKS = {
    "platform/vb/CMakeLists.txt": FIXTURE["platform/vb/CMakeLists.txt"] +
    'set(CORE_CACHED tds_heads CACHE INTERNAL "")\n'
    "add_library(tds_vb_order STATIC value.cpp)\n"
    "target_link_libraries(tds_vb_order PRIVATE tds_db)\n",
    "platform/db/CMakeLists.txt": FIXTURE["platform/db/CMakeLists.txt"] +
    "set(CORE_PARENT tds_host PARENT_SCOPE)\n",
    "mail/CMakeLists.txt": FIXTURE["mail/CMakeLists.txt"].replace("tds_core", "tds_core "
                                                                 "tds_return_support"),
    "return_support/CMakeLists.txt": "tds_module(tds_return_support DEPS tds_core tds_mail)\n",
    "heads/CMakeLists.txt": FIXTURE["heads/CMakeLists.txt"] +
    "add_library(heads_fixtures STATIC head_codes.cpp)\n"
    "target_link_libraries(heads_fixtures PRIVATE tds_testing)\n"
    "add_library(heads_frontend STATIC head_codes.cpp)\n"
    "target_link_libraries(heads_frontend PRIVATE tds_ui_qt)\n",
    # The frontend's own files include each other one way.
    "platform/ui/qt/form_window.h": '#pragma once\n#include "grid_widget.h"\n',
    "platform/ui/qt/form_window.cpp": '#include "platform/ui/qt/form_window.h"\n',
    "platform/ui/qt/grid_widget.h": "#pragma once\n",
    "platform/ui/qt/grid_widget.cpp": '#include "platform/ui/qt/grid_widget.h"\n'
                                      '#include "platform/ui/qt/form_window.h"\n',
}
LINK_FAULTS = [
    "tds_vb_order (platform/vb) depends on tds_db (platform/db) from platform/db, above "
    "platform/vb",
    "subsystem dependency cycle: mail -> return_support -> mail",
    "heads_fixtures (heads) depends on tds_testing (testing) only tests use",
    f"heads_frontend (heads) depends on tds_ui_qt (platform/ui/qt) {FRONTEND}",
    "frontend include cycle: form_window -> grid_widget -> form_window",
]

# Windows, each a class of its own whose header runs a statement.
STATEMENT = "  void f() { db.Execute(sql); }\n"
WINDOW_BASES = {
    "base_qualified": "class frmA : public tds::ui::Form {\n" + STATEMENT + "};\n",
    "base_global": "class frmB final : public ::tds::ui::Form {\n" + STATEMENT + "};\n",
    "base_struct": "struct frmC : ui::Form {\n" + STATEMENT + "};\n",
    "base_second": "class frmD\n    : public HeadSink,\n      public ui::Form {\n"
                   + STATEMENT + "};\n",
    "base_blanks": "class frmE : public ui :: Form {\n" + STATEMENT + "};\n",
    "base_export": '#include "core/window_macros.h"\n'
                   "class KESTRUM_EXPORT frmF : public ui::Form {\n" + STATEMENT + "};\n",
    "base_attribute": "class [[nodiscard]] frmG final : public ui::Form {\n" + STATEMENT + "};\n",
    "base_using": "using WindowBase = ui::Form;\nclass frmH : public WindowBase {\n"
                  + STATEMENT + "};\n",
    "base_typedef": "typedef tds::ui::Form Base;\nclass frmI : public Base {\n"
                    + STATEMENT + "};\n",
    "base_namespace": "namespace forms = tds::ui;\nclass frmJ : public forms::Form {\n"
                      + STATEMENT + "};\n",
    "base_declaration": "using tds::ui::Form;\nclass frmK : public Form {\n" + STATEMENT + "};\n",
    "base_directive": "using namespace tds::ui;\nclass frmL : public Form {\n" + STATEMENT + "};\n",
    "base_chain": "using Base = ui::Form;\nusing WindowBase = Base;\n"
                  "class frmM : public WindowBase {\n" + STATEMENT + "};\n",
    # Through a template that derives from its parameter, given the form or a window, or
    # by its parameter's default.
    "base_template": '#include "heads/recorded.h"\n'
                     "class frmN : public Recorded<ui::Form> {\n" + STATEMENT + "};\n",
    "base_template_window": '#include "heads/recorded.h"\n#include "heads/frm_heads.h"\n'
                            "class frmO : public Recorded<tds::frmHeads, 2> {\n"
                            + STATEMENT + "};\n",
    "base_template_alias": '#include "heads/recorded.h"\n'
                           "using Base = Recorded<ui::Form>;\nclass frmP : public Base {\n"
                           + STATEMENT + "};\n",
    "base_template_default": '#include "heads/form_with.h"\n'
                             "class frmPlant : public FormWith<frmPlant> {\n"
                             + STATEMENT + "};\n",
    # Through a macro of a helper header.
    "base_macro": '#include "core/window_macros.h"\nclass frmQ : public WINDOW_BASE {\n'
                  + STATEMENT + "};\n",
    # ... an alias in a header of its own that the window includes.
    "base_header": '#include "heads/window_base.h"\nclass frmR : public SharedBase {\n'
                   + STATEMENT + "};\n",
    # A window derived from a window, or from an alias of one.
    "derived": '#include "heads/frm_heads.h"\nclass frmS : public tds::frmHeads {\n'
               + STATEMENT + "};\n",
    "derived_alias": '#include "heads/frm_heads.h"\nusing HeadsWindow = tds::frmHeads;\n'
                     "class frmT : public HeadsWindow {\n" + STATEMENT + "};\n",
}
# Every way of running SQL, each in a file that defines a member of the window.
STATEMENTS = [
    ('db.OpenRecordset("SELECT 1");', "OpenRecordset"),
    ("temp.Execute(kClearSql);", "Execute"),
    ('db.ForEachRow(sql, {}, [&](const db::RowView& r) { add(r); });', "ForEachRow"),
    ("db.ForEachRowWith(sql, values, add);", "ForEachRowWith"),
    ('db.ExecuteScript("DELETE FROM Heads;");', "ExecuteScript"),
    ("rs.Edit(); rs.Update();", "Edit"),
    ("banks->Delete();", "Delete"),
    ("rs.AddNew ( );", "AddNew"),
    ('temp.QueryDefs("qryHeads").SQL(headsSql(filter));', "SQL"),
    ('temp.QueryDefs().Create("qryHeads", sql);', "Create"),
    ("db::Statement insert(*db, kInsertSql);", "Statement"),
    ("auto rows = std::make_unique<db::RowInserter>(db, head, 3);", "RowInserter"),
    ("db::KeyPages pages(db, table, column);", "KeyPages"),
    ('insertRow(db, "Heads", values);', "insertRow"),
    ("db.BeginTrans();", "BeginTrans"),
    ("db::inTransaction(db, [&] { save(); });", "inTransaction"),
    # A statement named to be called elsewhere.
    ("std::invoke(&db::Database::Execute, db, sql);", "Execute"),
    ("run(&tds::db::Recordset::Update, rs);", "Update"),
    ("std::function<void()> clear = std::bind(&Database :: ExecuteScript, &db, sql);",
     "ExecuteScript"),
]
WINDOWS = {
    "heads/recorded.h": "#pragma once\ntemplate <class Base, int N = 1>\n"
                        "class Recorded : public Base {};\n",
    "heads/form_with.h": '#pragma once\n#include "platform/ui/form.h"\n'
                         "template <class Self, class Base = tds::ui::Form>\n"
                         "class FormWith : public Base {};\n",
    "core/window_macros.h": "#pragma once\n#define WINDOW_BASE tds::ui::Form\n"
                            "#define RUN_SQL(d, s) d.Execute(s)\n"
                            '#define KESTRUM_EXPORT __attribute__((visibility("default")))\n',
    "heads/window_base.h": "#pragma once\nusing SharedBase = ui::Form;\n",
    # A statement through a macro of a helper header.
    "heads/frm_heads_grid.cpp": '#include "heads/frm_heads.h"\n#include "core/window_macros.h"\n'
                                "void tds::frmHeads::fillGrid() {\n  RUN_SQL(db, sql);\n}\n",
    # A member defined through an alias of the window.
    "heads/frm_heads_self.cpp": '#include "heads/frm_heads.h"\nusing Self = tds::frmHeads;\n'
                                "void Self::save2() {\n  db.Execute(sql);\n}\n",
    # Only in the Debug configuration, and only where NDEBUG is set.
    "heads/frm_heads_debug.cpp": '#include "heads/frm_heads.h"\n'
                                 "void tds::frmHeads::check() {\n#ifndef NDEBUG\n"
                                 '  db.OpenRecordset("SELECT 1");\n#endif\n}\n',
    "heads/frm_heads_release.cpp": '#include "heads/frm_heads.h"\n'
                                   "void tds::frmHeads::trace() {\n#ifdef NDEBUG\n"
                                   "  db.Execute(kTraceSql);\n#endif\n}\n",
    # A higher layer's class only named: declared, befriended, in a parameter, in a
    # template's argument.
    "core/host_names.h": "#pragma once\nnamespace tds {\nclass TDSMain;\n}\n",
    "core/host_names.cpp": '#include "core/host_names.h"\n#include "core/keep.h"\n'
                           "struct TDSMain;\n",
    "core/keep.h": "#pragma once\nvoid keep(class TDSMain*);\n",
    "core/holder.h": "#pragma once\n#include <memory>\nnamespace tds {\nstruct Holder {\n"
                     "  std::unique_ptr<class TDSMain> main;\n};\n}\n",
    "core/holder.cpp": '#include "core/holder.h"\n',
    "heads/host_friend.cpp": "class X {\n  friend class TDSMain;\n};\n",
    # A function of the desktop frontend declared by hand, in its namespace or in nested
    # ones (the frontend defines the one in its namespace, the other by its qualified name).
    "core/desktop_names.h": "#pragma once\nnamespace tds::ui::qt {\n"
                            "bool ShowWindowsOnDesktop();\n}\n",
    "core/desktop_names.cpp": '#include "core/desktop_names.h"\n',
    "heads/desktop_calls.cpp": "namespace tds {\nnamespace ui {\nnamespace qt {\n"
                               "bool CanShowWindowsOnDesktop();\n}\n}\n}\n",
    **{f"heads/{name}.h": "#pragma once\n" + text for name, text in WINDOW_BASES.items()},
    **{f"heads/{name}.cpp": f'#include "heads/{name}.h"\n' for name in WINDOW_BASES},
    **{f"heads/frm_heads_{number}.cpp": f'#include "heads/frm_heads.h"\n'
                                        f"void tds::frmHeads::part{number}() {{\n  {text}\n}}\n"
       for number, (text, _) in enumerate(STATEMENTS)},
}
WINDOW_FAULTS = [
    *[f"heads/{name}.h: a window's file runs a statement (Execute, line " for name in WINDOW_BASES],
    *[f"heads/frm_heads_{number}.cpp: a window's file runs a statement ({name}, line 3)"
      for number, (_, name) in enumerate(STATEMENTS)],
    "heads/frm_heads_5.cpp: a window's file runs a statement (Update, line 3)",
    "heads/frm_heads_grid.cpp: a window's file runs a statement (Execute, line 4)",
    "heads/frm_heads_self.cpp: a window's file runs a statement (Execute, line 4)",
    "heads/frm_heads_debug.cpp: a window's file runs a statement (OpenRecordset, line 4)",
    "heads/frm_heads_release.cpp: a window's file runs a statement (Execute, line 4)",
    f"core/host_names.h: declares TDSMain of host/tds_main.h {HIGHER}",
    f"core/host_names.cpp: declares TDSMain of host/tds_main.h {HIGHER}",
    f"core/keep.h: declares TDSMain of host/tds_main.h {HIGHER}",
    f"core/holder.h: declares TDSMain of host/tds_main.h {HIGHER}",
    f"heads/host_friend.cpp: declares TDSMain of host/tds_main.h {HIGHER}",
    "core/desktop_names.h: declares tds::ui::qt::ShowWindowsOnDesktop() of "
    f"platform/ui/qt/desktop.cpp {FRONTEND}",
    "heads/desktop_calls.cpp: declares tds::ui::qt::CanShowWindowsOnDesktop() of "
    f"platform/ui/qt/desktop.cpp {FRONTEND}",
]

# The engine's headers and the window model.
ENGINE = {
    "projection/run_view.h": '#pragma once\n#include "platform/ui/form.h"\n',
    "projection/run_names.h": "#pragma once\nstruct RunView {\n  tds::ui::Form* owner;\n};\n",
    "projection/run.cpp": '#include "projection/run.h"\n#include "projection/run_view.h"\n'
                          '#include "projection/run_names.h"\n',
}
ENGINE_FAULTS = [
    "projection/run_view.h: an engine header includes the window model (platform/ui/form.h)",
    "projection/run_names.h: an engine header names the window model",
]

# Every plant that is refused, in one tree, and the faults it is refused with (each the
# start of a line the check prints), by kind.
def together(*plants):
    """The plants in one tree; no two of them write the same file."""
    tree = {}
    for plant in plants:
        assert not tree.keys() & plant.keys(), tree.keys() & plant.keys()
        tree.update(plant)
    return tree


REFUSED = together(INCLUDES, LINKS, WINDOWS, ENGINE, core_targets_plant())
REFUSED_FAULTS = {
    "includes": INCLUDE_FAULTS,
    "links and flags": [fault for *_, faults in CORE_TARGETS for fault in faults] + LINK_FAULTS,
    "windows and declared classes": WINDOW_FAULTS,
    "the engine": ENGINE_FAULTS,
}

# What is no window, runs no SQL, names no higher class or links the right way, all in
# one tree.
PASSING = {
    # Statements named, not run, in a window's file; a Requery of its rows.
    "heads/frm_heads.cpp": '#include "heads/frm_heads.h"\n'
                           "// Execute( and OpenRecordset( named in a comment\n"
                           "/* rs.Update(); &db::Database::Execute */\n"
                           'const char* kHelp = "Press Execute(F5) to rs.Update() the list";\n'
                           "const char* kRaw = R\"x(db.Execute(\"quoted\");)x\";\n"
                           "char quote = '\"';\n"
                           "void tds::frmHeads::fillGrid() { rows_.Requery(); }\n"
                           'std::string shown() { return temp.QueryDefs("q").SQL(); }\n'
                           "void tds::frmHeads::save() { saveHeads(db, heads()); }\n",
    # A file that only uses a window is not the window's, and the record module runs its
    # statements however it names them.
    "heads/head_export.cpp": '#include "heads/frm_heads.h"\n'
                             "void exportHeads() {\n"
                             "  if (tds::frmHeads::count()) db.Execute(sql);\n"
                             "  std::invoke(&db::Database::Execute, db, sql);\n}\n",
    # An alias another file gives the form is not this file's, nor is a template that does
    # not derive from what it is given or from its default; a class that only names the
    # form is no window, nor are its members defined through an alias.
    "heads/window_base.h": "#pragma once\nusing Base = ui::Form;\n",
    "heads/head_sink.h": "#pragma once\nusing Base = Sink;\n"
                         "template <class T>\nclass Callbacks : public Sink {};\n"
                         "template <class Self, class Parent = Sink>\n"
                         "class With : public Parent {};\n"
                         "class HeadSink : public Base {\n" + STATEMENT + "};\n"
                         "class HeadView : public With<HeadView> {\n" + STATEMENT + "};\n"
                         "class HeadKeeper : public Callbacks<ui::Form> {\n"
                         "  ui::Form* owner;\n" + STATEMENT + "};\n",
    "heads/head_sink.cpp": '#include "heads/head_sink.h"\n#include "heads/window_base.h"\n'
                           "using Keeper = HeadKeeper;\n"
                           "void Keeper::keep() { db.Execute(sql); }\n",
    # Classes of the same or a lower layer, one a lower folder defines too, a template's
    # parameter, names in a text or an enumeration.
    "core/progress.h": "#pragma once\n#include <memory>\nclass Database;\nclass Context;\n"
                       "class TDSMain;\ntemplate <class HeadCodes, class Sink = int> "
                       "struct Holder;\nstd::unique_ptr<class Context> context;\n",
    "core/progress.cpp": '#include "core/progress.h"\n',
    "core/tds_main_copy.cpp": "struct TDSMain {};\n",
    "heads/head_kinds.h": "#pragma once\nstruct HeadCodes {};\n",
    # A function of the same name in a namespace of the lower layer's own, one it defines,
    # and a frontend function declared above the host.
    "core/progress_names.h": "#pragma once\nnamespace tds::progress {\n"
                             "bool ShowWindowsOnDesktop();\nvoid keep();\n}\n",
    "core/progress_names.cpp": '#include "core/progress_names.h"\n'
                               "void tds::progress::keep() {}\n",
    "apps/tds/main.cpp": FIXTURE["apps/tds/main.cpp"] +
    "namespace tds::ui::qt {\nbool ShowWindowsOnDesktop();\n}\n",
    "heads/head_codes.cpp": '#include "heads/head_codes.h"\n#include "heads/head_kinds.h"\n'
                            'const char* k = "class TDSMain;";\nenum class Kind : int { A };\n',
    # Links, includes and a forced include downwards, in one configuration or all.
    CORE: FIXTURE[CORE] + "target_link_libraries(tds_core PRIVATE $<$<CONFIG:Debug>:tds_vb>)\n"
                          "target_link_options(tds_core PRIVATE -Wl,--as-needed -lpthread)\n",
    "core/context.cpp": '#include "core/context.h"\n#ifdef NDEBUG\n'
                        '#include "platform/vb/value.h"\n#endif\n',
    "heads/CMakeLists.txt": FIXTURE["heads/CMakeLists.txt"] +
    "target_compile_options(tds_heads PRIVATE -include core/context.h)\n",
}

CONFIGURE_FAILS = {CORE: "tds_module(tds_core DEPS tds_vb\n"}

# A warning clang gives and GCC does not.
UNUSED_CAPTURE = appended("heads/head_codes.cpp", "int unusedCapture() {\n  int x = 1;\n"
                                                  "  auto f = [x] { return 0; };\n"
                                                  "  return f();\n}\n")


def warnings_then_checks(folder):
    """The fixture with a clang warning: clang's warnings pass, then the check, then the
    check again after a core file came to include a subsystem's header. What each said."""
    root = pathlib.Path(folder)
    planted_tree(root, UNUSED_CAPTURE)
    said = [run(WARNINGS, root), run(CHECK, root)]
    with open(root / "core/context.cpp", "a") as f:
        f.write('#include "heads/head_codes.h"\n')
    return said + [run(CHECK, root)]


class LayeringCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """Checks the trees side by side."""
        cls.folder = tempfile.TemporaryDirectory()
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            refused = pool.submit(check_tree, REFUSED)
            passing = pool.submit(check_tree, PASSING)
            fails = pool.submit(check_tree, CONFIGURE_FAILS)
            shared = pool.submit(warnings_then_checks, cls.folder.name)
            cls.refused, cls.passing, cls.fails = refused.result(), passing.result(), fails.result()
            cls.warnings, cls.check_after, cls.check_changed = shared.result()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_planted_fault_is_refused_and_nothing_else(self):
        code, out, said = self.refused
        self.assertEqual(code, 1, out + said)
        lines = out.splitlines()
        for kind, faults in REFUSED_FAULTS.items():
            with self.subTest(kind=kind):
                self.assertEqual([fault for fault in faults
                                  if not any(line.startswith(fault) for line in lines)], [], out)
        expected = [fault for faults in REFUSED_FAULTS.values() for fault in faults]
        self.assertEqual([line for line in lines
                          if not any(line.startswith(fault) for fault in expected)], [])

    def test_the_right_way_forms_pass(self):
        code, out, said = self.passing
        self.assertEqual((code, out), (0, ""), said)

    def test_a_tree_whose_configure_fails_fails_with_cmakes_message(self):
        code, out, _ = self.fails
        self.assertEqual(code, 1)
        self.assertIn("the tree's configure failed", out)
        self.assertIn("CMake Error", out)

    def test_clangs_warnings_are_said_with_their_file(self):
        code, out, said = self.warnings
        self.assertEqual(code, 1, said)
        self.assertIn("heads/head_codes.cpp:", out)
        self.assertIn("lambda capture 'x' is not used", out)
        self.assertRegex(out, r"clang: \d+ files, 1 with warnings\n$")

    def test_the_check_after_the_warnings_pass_runs_no_clang(self):
        code, out, said = self.check_after
        self.assertEqual((code, out), (0, ""), said)
        self.assertRegex(said, r"\b0 made by clang\b")

    def test_a_changed_file_is_read_again_alone(self):
        code, out, said = self.check_changed
        self.assertEqual((code, out), (1, f"core/context.cpp: includes heads/head_codes.h "
                                          f"(heads) {HIGHER}\n"), said)
        self.assertRegex(said, r"\b1 made by clang\b")


class FormatCheck(unittest.TestCase):
    """scripts/check_format.sh in a copy of its tree, with a clang-format of the test's
    own that says which version it is and notes the files it is given."""

    def format_check(self, version, files=()):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "scripts").mkdir()
            shutil.copy(FORMAT_CHECK, root / "scripts")
            for path in files:
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text("int x;\n")
            tools = root / "tools"
            tools.mkdir()
            for tool in ("bash", "dirname", "find", "sort", "xargs", "nproc", "cat"):
                found = shutil.which(tool)
                if found:
                    (tools / tool).symlink_to(found)
            if version:
                (tools / "clang-format").write_text(
                    f"#!{shutil.which('bash')}\n"
                    f'if [ "$1" = --version ]; then echo "{version}"; exit 0; fi\n'
                    f'for f in "$@"; do\n'
                    f'  case $f in -*) ;; *) echo "$f" >>"{root}/given" ;; esac\n'
                    "done\n")
                (tools / "clang-format").chmod(0o755)
            done = subprocess.run(["bash", str(root / "scripts" / "check_format.sh")],
                                  capture_output=True, text=True,
                                  env={**os.environ, "PATH": str(tools)})
            given = (root / "given").read_text().split() if (root / "given").exists() else []
            return done.returncode, done.stderr, sorted(given)

    def test_a_missing_clang_format_is_said_and_fails(self):
        code, said, _ = self.format_check(None)
        self.assertEqual(code, 1)
        self.assertIn("clang-format is not installed", said)
        self.assertNotIn("out of format", said)

    def test_another_version_of_clang_format_is_said_and_fails(self):
        code, said, given = self.format_check("Debian clang-format version 15.0.6", ["core/a.cpp"])
        self.assertEqual(code, 1)
        self.assertIn("clang-format 14", said)
        self.assertIn("15.0.6", said)
        self.assertEqual(given, [])

    def test_every_source_outside_the_build_folders_is_checked(self):
        sources = ["core/a.cpp", "core/a.h", "core/b.cc", "core/c.inc", "core/d.hpp",
                   "apps/tds/demo.cpp", "platform/ui/qt/look.cpp", "builder/e.cpp"]
        others = ["core/notes.txt", "core/version.h.in", "build/test/kestrum_version.cpp",
                  "build-release/gen.h", "cmake-build-debug/gen.cpp", "cmake-build-release/x.h"]
        code, said, given = self.format_check("Debian clang-format version 14.0.6",
                                              sources + others)
        self.assertEqual(code, 0, said)
        self.assertEqual(given, sorted("./" + path for path in sources))


if __name__ == "__main__":
    unittest.main()
