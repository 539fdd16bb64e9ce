#!/usr/bin/env python3
"""The layering check on a small tree laid out as the project is: wrong-way links and
includes planted in it, however CMake and the sources reach them, are refused, and so are
a statement run in any file of a window and a higher layer's class named below it; the
tree as it stands, and the right-way forms, pass. Each planted tree is configured and
preprocessed by the check (cmake, clang++), several at a time. Then the format check,
with a clang-format of the test's own: the version it needs and the files it reads."""
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")
FORMAT_CHECK = pathlib.Path(__file__).with_name("check_format.sh")

# The smallest tree with every layer the plants touch, made of folders as the project
# makes them: a module per folder, its *_test.cpp files one test program.
FIXTURE = {
    "CMakeLists.txt": """\
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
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
    "platform/ui/qt/desktop.h": "#pragma once\nvoid ShowWindowsOnDesktop();\n",
    "platform/ui/qt/desktop.cpp": '#include "platform/ui/qt/desktop.h"\n#include <QWidget>\n'
                                  '#include "platform/ui/form.h"\n',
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
                         "namespace tds {\nclass frmHeads : public ui::Form {\n  void save();\n"
                         "  void fillGrid();\n};\n}\n",
    "heads/frm_heads.cpp": '#include "heads/frm_heads.h"\n'
                           "namespace tds {\nvoid frmHeads::save() { saveHeads(db, rows); }\n}\n",
    "heads/head_records.h": '#pragma once\n#include "platform/db/database.h"\n',
    "heads/head_records.cpp": '#include "heads/head_records.h"\n'
                              'void saveHeads() { db.Execute("DELETE FROM Heads"); }\n',
    "projection/CMakeLists.txt": "tds_module(tds_projection DEPS tds_core tds_heads)\n",
    "projection/run.h": '#pragma once\n#include "heads/head_codes.h"\n',
    "projection/run.cpp": '#include "projection/run.h"\n',
    "host/CMakeLists.txt": "tds_module(tds_host DEPS tds_projection tds_heads tds_core)\n",
    "host/tds_main.h": "#pragma once\n"
                       '#define KESTRUM_EXPORT __attribute__((visibility("default")))\n'
                       "namespace tds {\nclass KESTRUM_EXPORT TDSMain {\n public:\n"
                       "  void Show();\n};\n}\n",
    "host/tds_main.cpp": '#include "host/tds_main.h"\n#include "projection/run.h"\n',
    "apps/tds/CMakeLists.txt": "add_executable(tds main.cpp)\n"
                               "target_link_libraries(tds PRIVATE tds_host tds_ui_qt)\n",
    "apps/tds/main.cpp": '#include "host/tds_main.h"\n#include "platform/ui/qt/desktop.h"\n'
                         "class TDSMain;\n",
}


def appended(path, text):
    """The fixture's file with `text` added at its end."""
    return {path: FIXTURE[path] + text}


def check_tree(plant):
    """The check run on a copy of the fixture with the plant's files (a str: the text;
    a tuple ("link", target): a symlink): its exit status and what it printed."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for path, text in {**FIXTURE, **plant}.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            if isinstance(text, tuple):
                (root / path).symlink_to(text[1])
            else:
                (root / path).write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), "--jobs", "2", str(root)],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.replace(str(root) + "/", "")


# --- The plants, each a change to the fixture, with the faults the check must name ----------
CORE = "core/CMakeLists.txt"
OUTSIDE = "outside the desktop frontend and the programs above the host"

# Each include is a file of its own, all in one tree.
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
}
INCLUDE_FAULTS = [
    "core/amounts.cpp: includes heads/head_codes.h (heads) from a higher layer",
    "core/relative.cpp: includes heads/head_codes.h (heads) from a higher layer",
    "core/dotted.cpp: includes heads/head_codes.h (heads) from a higher layer",
    "core/bracket.cpp: includes heads/head_codes.h (heads) from a higher layer",
    "core/progress.cpp: includes host/tds_main.h (host) from a higher layer",
    "core/window.cpp: includes platform/ui/qt/desktop.h (platform/ui/qt) from the desktop frontend",
    "core/late.h: includes heads/head_codes.h (heads) from a higher layer",
    "core/made.cpp: includes host/tds_main.h (host) from a higher layer",
    "platform/vb/numbers.cpp: includes platform/db/database.h (platform/db) from platform/db, "
    "above platform/vb",
    "core/fixture_use.cpp: includes testing/db_fixture.h (testing) only tests use",
    "schema/fixture_use.cpp: includes testing/db_fixture.h (testing) only tests use",
    "testing/db_fixture.cpp: includes heads/head_codes.h (heads) from a higher layer",
    "host/desktop_use.cpp: includes platform/ui/qt/desktop.h (platform/ui/qt) from the desktop "
    "frontend",
    "platform/extra has no place in the platform's order",
    "platform/vb/extra_use.cpp: includes platform/extra/extra.h (platform/extra) platform/extra "
    "has no place in the platform's order",
    "subsystem dependency cycle: heads -> projection -> heads",
]

# Each of these in a tree of its own.
LINKS = [
    # A link a function or macro writes for the target its caller names.
    (appended(CORE, "function(link_up target)\n"
                    "  target_link_libraries(${target} PRIVATE tds_heads)\n"
                    "endfunction()\nlink_up(tds_core)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    (appended(CORE, "macro(link_up target)\n"
                    "  target_link_libraries(${target} PRIVATE tds_heads)\n"
                    "endmacro()\nlink_up(tds_core)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    # ... a helper of the top CMakeLists.txt.
    ({"CMakeLists.txt": FIXTURE["CMakeLists.txt"].replace(
        "# helpers", "function(tds_use target)\n"
                     "  target_link_libraries(${target} PRIVATE ${ARGN})\nendfunction()"),
      CORE: FIXTURE[CORE] + "tds_use(tds_core tds_host)\n"},
     ["tds_core (core) depends on tds_host (host) from a higher layer"]),
    # A variable another folder sets.
    ({"platform/vb/CMakeLists.txt": FIXTURE["platform/vb/CMakeLists.txt"] +
      'set(CORE_EXTRA tds_heads CACHE INTERNAL "")\n',
      CORE: FIXTURE[CORE] + "target_link_libraries(tds_core PRIVATE ${CORE_EXTRA})\n"},
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    ({"platform/db/CMakeLists.txt": FIXTURE["platform/db/CMakeLists.txt"] +
      "set(CORE_EXTRA tds_host PARENT_SCOPE)\n",
      CORE: FIXTURE[CORE] + "target_link_libraries(tds_core PRIVATE ${CORE_EXTRA})\n"},
     ["tds_core (core) depends on tds_host (host) from a higher layer"]),
    # Every target of a folder, a generator expression, an interface, a property, an
    # imported target between the two.
    ({CORE: "link_libraries(tds_heads)\n" + FIXTURE[CORE]},
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    (appended(CORE, "target_link_libraries(tds_core PRIVATE\n"
                    "  $<$<CONFIG:Debug,Release,RelWithDebInfo,>:$<BUILD_INTERFACE:tds_heads>>)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    (appended(CORE, "target_link_libraries(tds_core INTERFACE tds_heads)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    (appended(CORE, "set_property(TARGET tds_core APPEND PROPERTY LINK_LIBRARIES tds_heads)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    (appended(CORE, "add_library(core_extras INTERFACE IMPORTED)\n"
                    "set_property(TARGET core_extras PROPERTY INTERFACE_LINK_LIBRARIES tds_heads)\n"
                    "target_link_libraries(tds_core PRIVATE core_extras)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    # Another folder's code built into the library, however its path is made.
    (appended(CORE, "set(extra tds_main.cpp)\n"
                    "list(TRANSFORM extra PREPEND ${PROJECT_SOURCE_DIR}/host/)\n"
                    "target_sources(tds_core PRIVATE ${extra})\n"),
     ["tds_core (core) builds host/tds_main.cpp (host) from a higher layer"]),
    (appended(CORE, "set(extra ${PROJECT_SOURCE_DIR})\n"
                    "string(APPEND extra /heads/head_codes.cpp)\n"
                    "target_sources(tds_core PRIVATE ${extra})\n"),
     ["tds_core (core) builds heads/head_codes.cpp (heads) from a higher layer"]),
    (appended(CORE, "file(GLOB extra ${CMAKE_CURRENT_SOURCE_DIR}/../host/*.cpp)\n"
                    "target_sources(tds_core PRIVATE ${extra})\n"),
     ["tds_core (core) builds host/tds_main.cpp (host) from a higher layer"]),
    (appended(CORE, "target_sources(tds_core PRIVATE $<TARGET_OBJECTS:tds_heads>)\n"),
     ["tds_core (core) depends on tds_heads (heads) from a higher layer"]),
    # A target built first for another's sake, of a library or a custom target.
    (appended(CORE, "add_dependencies(tds_core tds_host)\n"),
     ["tds_core (core) depends on tds_host (host) from a higher layer"]),
    (appended(CORE, "add_custom_target(core_gen)\nadd_dependencies(core_gen tds_heads)\n"),
     ["core_gen (core) depends on tds_heads (heads) from a higher layer"]),
    # The order inside the platform, and between the subsystems.
    ({"platform/vb/CMakeLists.txt": "tds_module(tds_vb DEPS tds_db)\n"},
     ["tds_vb (platform/vb) depends on tds_db (platform/db) from platform/db, above "
      "platform/vb"]),
    ({"heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core tds_projection)\n"},
     ["subsystem dependency cycle: heads -> projection -> heads"]),
    ({"heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core tds_testing)\n"},
     ["tds_heads (heads) depends on tds_testing (testing) only tests use"]),
    # A bare name, through the include folders a target or a folder is given.
    ({CORE: FIXTURE[CORE] + "target_include_directories(tds_core PRIVATE "
                            "${PROJECT_SOURCE_DIR}/host)\n",
      "core/bare.cpp": '#include "tds_main.h"\n'},
     ["core/bare.cpp: includes host/tds_main.h (host) from a higher layer"]),
    ({CORE: "include_directories(../heads)\n" + FIXTURE[CORE],
      "core/bare.cpp": "#include <head_codes.h>\n"},
     ["core/bare.cpp: includes heads/head_codes.h (heads) from a higher layer"]),
]

# The desktop frontend and Qt, each in a tree of its own.
FRONTEND = [
    # Linked from the top CMakeLists.txt, its header then within reach.
    ({"CMakeLists.txt": FIXTURE["CMakeLists.txt"] +
      "target_link_libraries(tds_core PRIVATE Qt6::Widgets)\n",
      "core/looks.cpp": "#include <QWidget>\n"},
     [f"tds_core (core) links Qt (Qt6::Widgets) {OUTSIDE}",
      f"core/looks.cpp: includes QtWidgets/QWidget (Qt) {OUTSIDE}"]),
    (appended(CORE, "target_link_libraries(tds_core PRIVATE Qt6Widgets)\n"),
     [f"tds_core (core) links Qt (Qt6Widgets) {OUTSIDE}"]),
    (appended(CORE, "target_link_libraries(tds_core PRIVATE ${Qt6Widgets_LIBRARIES})\n"),
     [f"tds_core (core) links Qt (Qt6::Widgets) {OUTSIDE}"]),
    # Qt's header by its own file name, through its folders.
    ({**appended(CORE, "foreach(module Core Gui Widgets)\n"
                       "  get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)\n"
                       "  target_include_directories(tds_core PRIVATE ${dirs})\nendforeach()\n"),
      "core/looks.cpp": "#include <qwidget.h>\n"},
     [f"core/looks.cpp: includes QtWidgets/qwidget.h (Qt) {OUTSIDE}"]),
    (appended(CORE, "target_link_libraries(tds_core PRIVATE tds_ui_qt)\n"),
     ["tds_core (core) depends on tds_ui_qt (platform/ui/qt) from the desktop frontend"]),
    ({"heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core tds_ui_qt)\n"},
     ["tds_heads (heads) depends on tds_ui_qt (platform/ui/qt) from the desktop frontend"]),
    # The frontend's own files include each other one way.
    ({"platform/ui/qt/form_window.h": '#pragma once\n#include "grid_widget.h"\n',
      "platform/ui/qt/form_window.cpp": '#include "platform/ui/qt/form_window.h"\n',
      "platform/ui/qt/grid_widget.h": "#pragma once\n",
      "platform/ui/qt/grid_widget.cpp": '#include "platform/ui/qt/grid_widget.h"\n'
                                        '#include "platform/ui/qt/form_window.h"\n'},
     ["frontend include cycle: form_window -> grid_widget -> form_window"]),
]

# Windows, each a class of its own whose header runs a statement, all in one tree.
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
    # Through a template that derives from its parameter, given the form or a window.
    "base_template": '#include "heads/recorded.h"\n'
                     "class frmN : public Recorded<ui::Form> {\n" + STATEMENT + "};\n",
    "base_template_window": '#include "heads/recorded.h"\n#include "heads/frm_heads.h"\n'
                            "class frmO : public Recorded<tds::frmHeads, 2> {\n"
                            + STATEMENT + "};\n",
    "base_template_alias": '#include "heads/recorded.h"\n'
                           "using Base = Recorded<ui::Form>;\nclass frmP : public Base {\n"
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
]
WINDOWS = {
    "heads/recorded.h": "#pragma once\ntemplate <class Base, int N = 1>\n"
                        "class Recorded : public Base {};\n",
    "core/window_macros.h": "#pragma once\n#define WINDOW_BASE tds::ui::Form\n"
                            "#define RUN_SQL(d, s) d.Execute(s)\n"
                            '#define KESTRUM_EXPORT __attribute__((visibility("default")))\n',
    "heads/window_base.h": "#pragma once\nusing SharedBase = ui::Form;\n",
    # A statement through a macro of a helper header.
    "heads/frm_heads_grid.cpp": '#include "heads/frm_heads.h"\n#include "core/window_macros.h"\n'
                                "void tds::frmHeads::fillGrid() {\n  RUN_SQL(db, sql);\n}\n",
    # A higher layer's class only named: declared, befriended, in a parameter.
    "core/progress.h": "#pragma once\nnamespace tds {\nclass TDSMain;\n}\n",
    "core/progress.cpp": '#include "core/progress.h"\n#include "core/keep.h"\nstruct TDSMain;\n',
    "core/keep.h": "#pragma once\nvoid keep(class TDSMain*);\n",
    "heads/host_friend.cpp": "class X {\n  friend class TDSMain;\n};\n",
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
    "core/progress.h: declares TDSMain of host/tds_main.h from a higher layer",
    "core/progress.cpp: declares TDSMain of host/tds_main.h from a higher layer",
    "core/keep.h: declares TDSMain of host/tds_main.h from a higher layer",
    "heads/host_friend.cpp: declares TDSMain of host/tds_main.h from a higher layer",
]

# What is no window, runs no SQL or names no higher class, all in one tree.
PASSING = {
    # Statements named, not run, in a window's file; a Requery of its rows.
    "heads/frm_heads.cpp": '#include "heads/frm_heads.h"\n'
                           "// Execute( and OpenRecordset( named in a comment\n"
                           "/* rs.Update(); */\n"
                           'const char* kHelp = "Press Execute(F5) to rs.Update() the list";\n'
                           "const char* kRaw = R\"x(db.Execute(\"quoted\");)x\";\n"
                           "char quote = '\"';\n"
                           "void tds::frmHeads::fillGrid() { rows_.Requery(); }\n"
                           'std::string shown() { return temp.QueryDefs("q").SQL(); }\n'
                           "void tds::frmHeads::save() { saveHeads(db, heads()); }\n",
    # A file that only uses a window is not the window's.
    "heads/head_export.cpp": '#include "heads/frm_heads.h"\n'
                             "void exportHeads() {\n"
                             "  if (tds::frmHeads::count()) db.Execute(sql);\n}\n",
    # An alias another file gives the form is not this file's, nor is a template that does
    # not derive from what it is given; a class that only names the form is no window.
    "heads/window_base.h": "#pragma once\nusing Base = ui::Form;\n",
    "heads/head_sink.h": "#pragma once\nusing Base = Sink;\n"
                         "template <class T>\nclass Callbacks : public Sink {};\n"
                         "class HeadSink : public Base {\n" + STATEMENT + "};\n"
                         "class HeadKeeper : public Callbacks<ui::Form> {\n"
                         "  ui::Form* owner;\n" + STATEMENT + "};\n",
    "heads/head_sink.cpp": '#include "heads/head_sink.h"\n#include "heads/window_base.h"\n',
    # Classes of the same or a lower layer, one a lower folder defines too, a template's
    # parameter, names in a text or an enumeration.
    "core/progress.h": "#pragma once\nclass Database;\nclass Context;\nclass TDSMain;\n"
                       "template <class HeadCodes> struct Holder;\n",
    "core/progress.cpp": '#include "core/progress.h"\n',
    "core/tds_main_copy.cpp": "struct TDSMain {};\n",
    "heads/head_kinds.h": "#pragma once\nstruct HeadCodes {};\n",
    "heads/head_codes.cpp": '#include "heads/head_codes.h"\n#include "heads/head_kinds.h"\n'
                            'const char* k = "class TDSMain;";\nenum class Kind : int { A };\n',
}

# The engine's headers and the window model, in one tree.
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

CONFIGURE_FAILS = {CORE: "tds_module(tds_core DEPS tds_vb\n"}


def plant_key(plant):
    return json.dumps(plant, sort_keys=True)


RESULTS = {}


class LayeringCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """Checks every plant's tree, several at a time."""
        plants = [{}, CONFIGURE_FAILS, INCLUDES, WINDOWS, PASSING, ENGINE,
                  *(plant for plant, _ in LINKS + FRONTEND)]
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            for plant, result in zip(plants, pool.map(check_tree, plants)):
                RESULTS[plant_key(plant)] = result

    def assert_refused(self, plant, faults, count=None):
        """The plant's tree fails the check naming each fault (and only these `count`)."""
        code, out = RESULTS[plant_key(plant)]
        self.assertEqual(code, 1, out)
        for fault in faults:
            self.assertIn(fault, out)
        if count is not None:
            self.assertEqual(len(out.splitlines()), count, out)

    def test_the_tree_as_it_stands_passes(self):
        self.assertEqual(RESULTS[plant_key({})], (0, ""))

    def test_a_tree_whose_configure_fails_fails_with_cmakes_message(self):
        self.assert_refused(CONFIGURE_FAILS, ["the tree's configure failed", "CMake Error"])

    def test_an_include_counts_by_the_file_the_preprocessor_opened(self):
        self.assert_refused(INCLUDES, INCLUDE_FAULTS, len(INCLUDE_FAULTS))

    def test_links_and_sources_count_as_cmake_resolved_them(self):
        for plant, faults in LINKS:
            with self.subTest(fault=faults[0]):
                self.assert_refused(plant, faults)

    def test_the_frontend_and_qt_are_reached_only_from_the_programs(self):
        for plant, faults in FRONTEND:
            with self.subTest(fault=faults[0]):
                self.assert_refused(plant, faults)

    def test_a_windows_files_run_no_statement_and_no_higher_class_is_named(self):
        # The record module's statements are no window's.
        self.assert_refused(WINDOWS, WINDOW_FAULTS, len(WINDOW_FAULTS))

    def test_what_is_no_window_or_runs_no_sql_or_names_no_higher_class_passes(self):
        self.assertEqual(RESULTS[plant_key(PASSING)], (0, ""))

    def test_the_engines_headers_leave_the_window_model_alone(self):
        self.assert_refused(ENGINE, ENGINE_FAULTS, len(ENGINE_FAULTS))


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
