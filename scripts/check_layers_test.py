#!/usr/bin/env python3
"""The layering check on small trees: each way of writing a wrong-way include, each
wrong-way link line and a statement run in any file of a window (however the window and
the statement are written) are refused, and the right-way forms pass."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

# The smallest tree with every layer the cases touch; each case adds or changes files.
BASE = {
    "platform/vb/value.h": "#pragma once\n",
    "platform/db/database.h": '#pragma once\n#include "platform/vb/value.h"\n',
    "platform/vb/CMakeLists.txt": "tds_module(tds_vb)\n",
    "platform/db/CMakeLists.txt": "tds_module(tds_db DEPS tds_vb TEST_DEPS tds_testing)\n",
    "core/context.h": '#pragma once\n#include <vector>\n#include "platform/db/database.h"\n',
    "core/context.cpp": '#include "core/context.h"\n#include "context.h"\n',
    "core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_db\n  TEST_DEPS tds_testing)\n",
    "schema/schema.h": '#pragma once\n#include "platform/db/database.h"\n',
    "schema/CMakeLists.txt": "tds_module(tds_schema NOT_SHIPPED DEPS tds_db)\n",
    "testing/db_fixture.h": '#pragma once\n#include "core/context.h"\n#include "schema/schema.h"\n',
    "testing/CMakeLists.txt": "add_library(tds_testing STATIC db_fixture.cpp)\n"
                              "target_link_libraries(tds_testing PUBLIC tds_core tds_schema)\n",
    "heads/head_codes.h": '#pragma once\n#include "core/context.h"\n',
    "heads/head_codes_test.cpp": '#include "heads/head_codes.h"\n#include "testing/db_fixture.h"\n',
    "heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core TEST_DEPS tds_testing tds_projection)\n",
    "projection/run.h": '#pragma once\n#include "heads/head_codes.h"\n',
    "projection/CMakeLists.txt": "tds_module(tds_projection DEPS tds_core tds_heads)\n",
    "core/settings_test.cpp": '#include "core/context.h"\n#include "testing/db_fixture.h"\n',
}


def check(changes, *options):
    """The check run on the base tree with `changes`: its exit status and what it printed."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for path, text in {**BASE, **changes}.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), *options, str(root)],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def run(changes):
    return check(changes)


class LayeringCheck(unittest.TestCase):
    def test_the_base_tree_passes(self):
        self.assertEqual(run({}), (0, ""))

    def test_every_form_of_a_wrong_way_include_is_refused(self):
        for form in ('"heads/head_codes.h"', "<heads/head_codes.h>", '"../heads/head_codes.h"',
                     '"core/../heads/head_codes.h"', '"./../heads/head_codes.h"'):
            with self.subTest(form=form):
                code, out = run({"core/amounts.cpp": f"#include {form}\n"})
                self.assertEqual(code, 1)
                self.assertIn("core/amounts.cpp: includes heads/head_codes.h", out)

    def test_includes_are_read_in_every_kind_of_source_file(self):
        for path in ("core/amounts.hpp", "core/amounts.inc", "core/amounts.hh", "core/amounts.cc",
                     "core/amounts.ipp"):
            with self.subTest(path=path):
                code, out = run({path: '#include "heads/head_codes.h"\n'})
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}: includes heads/head_codes.h from a higher layer", out)

    def test_wrong_way_inside_the_platform_is_refused_in_any_form(self):
        for form in ('"platform/db/database.h"', '"../db/database.h"', "<platform/db/database.h>"):
            with self.subTest(form=form):
                code, out = run({"platform/vb/numbers.cpp": f"#include {form}\n"})
                self.assertEqual(code, 1)
                self.assertIn("platform/db, above platform/vb", out)

    def test_right_way_forms_pass(self):
        code, out = run({"heads/codes.cpp": '#include "head_codes.h"\n#include "../core/context.h"\n'
                                           "#include <core/context.h>\n#include <string>\n"})
        self.assertEqual((code, out), (0, ""))

    def test_the_fixtures_sit_above_core_and_below_the_subsystems(self):
        cases = [
            ({"core/amounts.cpp": '#include "testing/db_fixture.h"\n'}, "only tests use"),
            ({"testing/db_fixture.cpp": '#include "heads/head_codes.h"\n'}, "from a higher layer"),
            ({"schema/schema.cpp": '#include "testing/db_fixture.h"\n'}, "only tests use"),
        ]
        for changes, why in cases:
            with self.subTest(changes=changes):
                code, out = run(changes)
                self.assertEqual(code, 1)
                self.assertIn(why, out)

    def test_wrong_way_link_lines_are_refused(self):
        cases = [
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_db tds_heads)\n"},
             "core/CMakeLists.txt: tds_core links tds_heads (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "# tds_heads in a comment is no link\n"
                                     "target_link_libraries(tds_core PRIVATE\n  tds_heads)\n"},
             "tds_core links tds_heads (heads) from a higher layer"),
            ({"platform/vb/CMakeLists.txt": "tds_module(tds_vb DEPS tds_db)\n"},
             "tds_vb links tds_db (platform/db) from platform/db, above platform/vb"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_testing)\n"},
             "tds_core links tds_testing (testing) only tests use"),
            ({"heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core tds_projection)\n"},
             "subsystem dependency cycle: heads -> projection -> heads"),
            # A generator expression around the name, or every target of the folder.
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_link_libraries(tds_core PUBLIC\n"
                                     "  $<BUILD_INTERFACE:tds_heads>)\n"},
             "tds_core links tds_heads (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_link_libraries(tds_core PRIVATE\n"
                                     "  $<$<CONFIG:Debug>:$<LINK_ONLY:tds_heads>>)\n"},
             "tds_core links tds_heads (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "link_libraries(tds_heads)\ntds_module(tds_core DEPS tds_vb)\n"},
             "core/CMakeLists.txt: every target of core links tds_heads (heads) from a higher layer"),
            # Another folder's code built into the library.
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_sources(tds_core PRIVATE ../heads/head_codes.cpp)\n"},
             "tds_core builds heads/head_codes.cpp (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_sources(tds_core PRIVATE\n"
                                     "  ${PROJECT_SOURCE_DIR}/heads/head_codes.cpp)\n"},
             "tds_core builds heads/head_codes.cpp (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_sources(tds_core PRIVATE $<TARGET_OBJECTS:tds_heads>)\n"},
             "tds_core links tds_heads (heads) from a higher layer"),
            ({"testing/CMakeLists.txt": "add_library(tds_testing STATIC db_fixture.cpp\n"
                                        "  ${CMAKE_CURRENT_SOURCE_DIR}/../heads/head_codes.cpp)\n"
                                        "target_link_libraries(tds_testing PUBLIC tds_core tds_schema)\n"},
             "tds_testing builds heads/head_codes.cpp (heads) from a higher layer"),
        ]
        for changes, fault in cases:
            with self.subTest(fault=fault):
                code, out = run(changes)
                self.assertEqual(code, 1)
                self.assertIn(fault, out)

    def test_a_windows_file_runs_no_statement(self):
        window = {"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {};\n",
                  "heads/head_records.cpp": 'void f() { db.OpenRecordset("SELECT 1"); }\n'}
        cases = [
            ("heads/frm_heads.cpp", 'void f() { db.OpenRecordset("SELECT 1"); }\n', True),
            ("heads/frm_heads.cpp", "void f() { temp.Execute(kClearSql); }\n", True),
            ("heads/frm_heads.h", "class frmHeads : public ui::Form {\n"
                                  "  void f() { db.ExecuteWith(sql, values); }\n};\n", True),
            ("heads/frm_heads.cpp", "// the list comes from OpenRecordset( in the records\n"
                                    "void f() { rows = openHeads(db); }\n", False),
        ]
        for path, text, refused in cases:
            with self.subTest(text=text):
                code, out = run({**window, path: text})
                self.assertEqual(code, 1 if refused else 0, out)
                if refused:
                    self.assertIn(f"{path}: a window's file runs a statement", out)
                self.assertNotIn("head_records.cpp", out)

    def test_every_way_of_running_sql_is_refused_in_a_window(self):
        window = {"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {};\n"}
        cases = [
            ('db.ForEachRow(sql, {}, [&](const db::RowView& r) { add(r); });', "ForEachRow"),
            ("db.ForEachRowWith(sql, values, add);", "ForEachRowWith"),
            ('db.ExecuteScript("DELETE FROM Heads;");', "ExecuteScript"),
            ("rs.Edit(); rs(\"Amount\").Value(1.0); rs.Update();", "Edit"),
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
        for statement, name in cases:
            with self.subTest(statement=statement):
                code, out = run({**window,
                                 "heads/frm_heads.cpp": f"void frmHeads::save() {{\n  {statement}\n}}\n"})
                self.assertEqual(code, 1, out)
                self.assertIn(f"heads/frm_heads.cpp: a window's file runs a statement ({name}, line 2)",
                              out)

    def test_what_runs_no_sql_passes_in_a_window(self):
        window = {"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {};\n"}
        text = ("// Execute( and OpenRecordset( named in a comment\n"
                "/* rs.Update(); */\n"
                'const char* kHelp = "Press Execute(F5) to rs.Update() the list";\n'
                "const char* kRaw = R\"x(db.Execute(\"quoted\");)x\";\n"
                "char quote = '\"'; void frmHeads::refresh() { rows_.Requery(); }\n"
                "std::string frmHeads::shown() { return temp.QueryDefs(\"q\").SQL(); }\n"
                "void frmHeads::save() { saveHeads(db, heads()); grid.Refresh(); }\n")
        code, out = run({**window, "heads/frm_heads.cpp": text})
        self.assertEqual((code, out), (0, ""))

    def test_every_file_that_defines_a_windows_members_is_the_windows(self):
        window = {"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {\n"
                                       "  void fillGrid();\n  static int count();\n};\n"}
        cases = [
            # A second file of the window: its members, and the helpers beside them.
            ("heads/frm_heads_grid.cpp",
             "void frmHeads::fillGrid() {\n  db.OpenRecordset(sql);\n}\n", True),
            ("heads/frm_heads_grid.cpp",
             "namespace { void load() { db.Execute(sql); } }\n"
             "frmHeads::frmHeads() : ui::Form(\"frmHeads\") { load(); }\n", True),
            ("heads/load_heads.cpp",
             "int frmHeads::count() const noexcept { return db.OpenRecordset(sql).RecordCount(); }\n",
             True),
            ("heads/frm_heads_grid.cpp", "frmHeads::~frmHeads() { db.Execute(sql); }\n", True),
            # A file that only uses the window is not the window's.
            ("heads/head_export.cpp",
             "void exportHeads() {\n  frmHeads::count();\n  if (frmHeads::count()) db.Execute(sql);\n}\n",
             False),
        ]
        for path, text, refused in cases:
            with self.subTest(path=path, text=text):
                code, out = run({**window, path: text})
                self.assertEqual(code, 1 if refused else 0, out)
                if refused:
                    self.assertIn(f"{path}: a window's file runs a statement", out)

    def test_a_window_is_found_however_its_base_is_written(self):
        statement = "  void f() { db.Execute(sql); }\n"
        cases = [
            "class frmHeads : public tds::ui::Form {\n" + statement + "};\n",
            "class frmHeads final : public ::tds::ui::Form {\n" + statement + "};\n",
            "struct frmHeads : ui::Form {\n" + statement + "};\n",
            "class frmHeads : public ui::Form, public HeadSink {\n" + statement + "};\n",
            "class frmHeads\n    : public HeadSink,\n      public ui::Form {\n" + statement + "};\n",
            "class frmHeads : public ui :: Form {\n" + statement + "};\n",
            "class KESTRUM_EXPORT frmHeads : public ui::Form {\n" + statement + "};\n",
            "class [[nodiscard]] frmHeads final : public ui::Form {\n" + statement + "};\n",
            # The base under another name.
            "using WindowBase = ui::Form;\nclass frmHeads : public WindowBase {\n" + statement + "};\n",
            "typedef tds::ui::Form Base;\nclass frmHeads : public Base {\n" + statement + "};\n",
            "namespace forms = tds::ui;\nclass frmHeads : public forms::Form {\n" + statement + "};\n",
            "using tds::ui::Form;\nclass frmHeads : public Form {\n" + statement + "};\n",
            "using namespace tds::ui;\nclass frmHeads : public Form {\n" + statement + "};\n",
            "using Base = ui::Form;\nusing WindowBase = Base;\n"
            "class frmHeads : public WindowBase {\n" + statement + "};\n",
        ]
        for text in cases:
            with self.subTest(text=text):
                code, out = run({"heads/frm_heads.h": "#pragma once\n" + text})
                self.assertEqual(code, 1, out)
                self.assertIn("heads/frm_heads.h: a window's file runs a statement", out)
        # A window derived from another window is a window too.
        code, out = run({"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {};\n",
                         "heads/frm_head_detail.h": "#pragma once\n"
                                                    "class frmHeadDetail : public frmHeads {};\n",
                         "heads/frm_head_detail.cpp": "void frmHeadDetail::save() { db.Execute(sql); }\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("heads/frm_head_detail.cpp: a window's file runs a statement", out)
        # ... in a header of its own that the window includes, or in a .hpp file.
        code, out = run({"heads/window_base.h": "#pragma once\nusing WindowBase = ui::Form;\n",
                         "heads/frm_heads.hpp": '#pragma once\n#include "heads/window_base.h"\n'
                                                "class frmHeads : public WindowBase {\n" + statement +
                                                "};\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("heads/frm_heads.hpp: a window's file runs a statement", out)
        # An alias another file gives the form is not this file's: here Base is a sink.
        code, out = run({"heads/window_base.h": "#pragma once\nusing Base = ui::Form;\n",
                         "heads/head_sink.h": "#pragma once\nusing Base = Sink;\n"
                                              "class HeadSink : public Base {\n" + statement + "};\n"})
        self.assertEqual((code, out), (0, ""))
        # A class that only names the form is no window.
        code, out = run({"heads/head_sink.h": "#pragma once\nclass HeadSink : public Sink {\n"
                                              "  ui::Form* owner;\n" + statement + "};\n"})
        self.assertEqual((code, out), (0, ""))

    def test_a_window_derived_through_an_alias_of_a_window_is_a_window(self):
        heads = {"heads/frm_heads.h": "#pragma once\nclass frmHeads : public ui::Form {};\n",
                 "heads/frm_head_detail.cpp": "void frmHeadDetail::save() { db.Execute(sql); }\n"}
        cases = [
            "using HeadsWindow = frmHeads;\nclass frmHeadDetail : public HeadsWindow {};\n",
            "typedef frmHeads HeadsWindow;\nclass frmHeadDetail : public HeadsWindow {};\n",
            "using Base = tds::frmHeads;\nusing HeadsWindow = Base;\n"
            "class frmHeadDetail : public HeadsWindow {};\n",
            "using tds::frmHeads;\nclass frmHeadDetail : public frmHeads {};\n",
        ]
        for text in cases:
            with self.subTest(text=text):
                code, out = run({**heads, "heads/frm_head_detail.h":
                                 '#pragma once\n#include "heads/frm_heads.h"\n' + text})
                self.assertEqual(code, 1, out)
                self.assertIn("heads/frm_head_detail.cpp: a window's file runs a statement", out)
        # ... the alias in a header the window's header includes.
        code, out = run({**heads,
                         "heads/heads_window.h": '#pragma once\n#include "heads/frm_heads.h"\n'
                                                 "using HeadsWindow = frmHeads;\n",
                         "heads/frm_head_detail.h": '#pragma once\n#include "heads/heads_window.h"\n'
                                                    "class frmHeadDetail : public HeadsWindow {};\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("heads/frm_head_detail.cpp: a window's file runs a statement", out)
        # An alias of the same name that another file gives a window is not this file's.
        code, out = run({**heads,
                         "heads/heads_window.h": "#pragma once\nusing HeadsWindow = frmHeads;\n",
                         "heads/frm_head_detail.h": "#pragma once\nusing HeadsWindow = HeadSink;\n"
                                                    "class frmHeadDetail : public HeadsWindow {};\n"})
        self.assertEqual((code, out), (0, ""))

    def test_the_qt_frontend_is_reached_only_from_the_programs(self):
        frontend = {"platform/ui/qt/desktop.h": "#pragma once\n",
                    "platform/ui/qt/CMakeLists.txt": "add_library(tds_ui_qt STATIC desktop.cpp)\n"
                                                     "target_link_libraries(tds_ui_qt PRIVATE "
                                                     "Qt6::Widgets)\n"}
        cases = [
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_db)\n"
                                     "target_link_libraries(tds_core PRIVATE tds_ui_qt)\n"},
             "core/CMakeLists.txt: tds_core links tds_ui_qt (platform/ui/qt) "),
            ({"heads/CMakeLists.txt": "tds_module(tds_heads DEPS tds_core tds_ui_qt)\n"},
             "heads/CMakeLists.txt: tds_heads links tds_ui_qt (platform/ui/qt) "),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb tds_db)\n"
                                     "target_link_libraries(tds_core PRIVATE Qt6::Widgets)\n"},
             "core/CMakeLists.txt: tds_core links Qt6::Widgets outside platform/ui/qt/"),
            ({"core/amounts.cpp": '#include "platform/ui/qt/desktop.h"\n'},
             "core/amounts.cpp: includes platform/ui/qt/desktop.h "),
            ({"host/tds_main.cpp": "#include <platform/ui/qt/desktop.h>\n"},
             "host/tds_main.cpp: includes platform/ui/qt/desktop.h "),
        ]
        for changes, fault in cases:
            with self.subTest(fault=fault):
                code, out = run({**frontend, **changes})
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)
        # The stand-in host's window links it and includes it.
        code, out = run({**frontend,
                         "apps/tds/CMakeLists.txt": "add_library(tds_gui STATIC gui_host.cpp)\n"
                                                    "target_link_libraries(tds_gui PUBLIC tds_ui_qt "
                                                    "tds_core)\n",
                         "apps/tds/gui_host.cpp": '#include "platform/ui/qt/desktop.h"\n'})
        self.assertEqual((code, out), (0, ""))

    def test_link_names_given_through_a_variable_are_read(self):
        cases = [
            ({"core/CMakeLists.txt": "set(CORE_DEPS tds_vb tds_heads)\n"
                                     "tds_module(tds_core DEPS ${CORE_DEPS})\n"},
             "core/CMakeLists.txt: tds_core links tds_heads (heads) from a higher layer"),
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\nset(more tds_db)\n"
                                     "list(APPEND more tds_heads)\n"
                                     "target_link_libraries(tds_core PRIVATE\n"
                                     "  $<BUILD_INTERFACE:${more}>)\n"},
             "core/CMakeLists.txt: tds_core links tds_heads (heads) from a higher layer"),
            # A variable of the folder above reaches the folders below it.
            ({"CMakeLists.txt": "set(UPPER tds_heads)\n",
              "core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_link_libraries(tds_core PRIVATE ${UPPER})\n"},
             "core/CMakeLists.txt: tds_core links tds_heads (heads) from a higher layer"),
            # Every shipped module.
            ({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                     "target_link_libraries(tds_core PRIVATE ${TDS_MODULES})\n"},
             "core/CMakeLists.txt: tds_core links tds_projection (projection) from a higher layer"),
        ]
        for changes, fault in cases:
            with self.subTest(fault=fault):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)
        # The programs above link every module; a variable of a folder beside
        # is not this folder's.
        code, out = run({"apps/tds/CMakeLists.txt": "add_library(tds_app STATIC demo.cpp)\n"
                                                    "target_link_libraries(tds_app PUBLIC "
                                                    "${TDS_MODULES} tds_schema)\n",
                         "heads/CMakeLists.txt": "set(CORE_DEPS tds_projection)\n"
                                                 "tds_module(tds_heads DEPS tds_core)\n",
                         "core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb ${CORE_DEPS})\n"})
        self.assertEqual((code, out), (0, ""))

    def test_links_and_sources_set_as_target_properties_are_read(self):
        cases = [
            "set_property(TARGET tds_core APPEND PROPERTY LINK_LIBRARIES tds_heads)\n",
            "set_property(TARGET tds_core PROPERTY INTERFACE_LINK_LIBRARIES tds_vb tds_heads)\n",
            "set_target_properties(tds_core PROPERTIES POSITION_INDEPENDENT_CODE ON\n"
            "  LINK_LIBRARIES tds_heads)\n",
            "set_property(TARGET tds_core APPEND PROPERTY\n  SOURCES ../heads/head_codes.cpp)\n",
        ]
        for text in cases:
            with self.subTest(text=text):
                code, out = run({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n" + text})
                self.assertEqual(code, 1, out)
                self.assertRegex(out, r"core/CMakeLists.txt: tds_core (links tds_heads|builds "
                                      r"heads/head_codes.cpp) \(heads\) from a higher layer")
        code, out = run({"core/CMakeLists.txt": "tds_module(tds_core DEPS tds_vb)\n"
                                                "set_property(TARGET tds_core PROPERTY "
                                                "LINK_LIBRARIES tds_db)\n"})
        self.assertEqual((code, out), (0, ""))

    def test_a_forward_declaration_of_a_higher_layers_class_is_refused(self):
        host = {"host/tds_main.h": "#pragma once\nnamespace tds {\n"
                                   "class KESTRUM_EXPORT TDSMain {\n  public:\n  void Show();\n};\n}\n"}
        cases = [
            ("core/progress.h", "#pragma once\nnamespace tds {\nclass TDSMain;\n}\n"),
            ("core/progress.cpp", "struct TDSMain;\nvoid f(TDSMain* host);\n"),
            ("heads/head_codes.h", "#pragma once\nclass X {\n  friend class TDSMain;\n};\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                code, out = run({**host, path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}: declares TDSMain of host/tds_main.h from a higher layer",
                              out)
        # A class of its own layer or below, one a lower folder defines too, a
        # declaration in a comment or text, and the programs above: all pass.
        code, out = run({**host,
                         "core/context.h": "#pragma once\nclass TDSMain;\nclass Database;\n"
                                           "class Context {};\n",
                         "platform/db/database.h": "#pragma once\nclass Database {};\n",
                         "core/tds_main_copy.h": "#pragma once\nstruct TDSMain {};\n",
                         "heads/head_codes.h": "#pragma once\nclass Context;\n"
                                               '// class TDSMain; named in a comment\n'
                                               'const char* k = "class TDSMain;";\n',
                         "apps/tds/gui_host.h": "#pragma once\nclass TDSMain;\n"})
        self.assertEqual((code, out), (0, ""))

    def test_the_sources_listed_for_the_format_check_are_those_the_check_reads(self):
        extra = {"core/amounts.cc": "", "core/amounts.inc": "", "core/notes.txt": "",
                 "core/version.h.in": "", "build/test/kestrum_version.cpp": "",
                 "build-release/gen.h": "", "apps/tds/demo.cpp": ""}
        code, out = check(extra, "--sources")
        self.assertEqual(code, 0, out)
        listed = out.split("\0")
        self.assertEqual(listed[-1], "")
        expected = sorted(path for path in {**BASE, **extra}
                          if pathlib.PurePosixPath(path).suffix in {".h", ".cpp", ".cc", ".inc"}
                          and not path.startswith("build"))
        self.assertEqual(listed[:-1], expected)


class FormatCheck(unittest.TestCase):
    def test_a_missing_clang_format_is_said_and_fails(self):
        script = CHECK.with_name("check_format.sh")
        with tempfile.TemporaryDirectory() as folder:
            tools = pathlib.Path(folder)
            for tool in ("bash", "dirname", "python3", "mktemp", "rm", "xargs", "nproc"):
                found = shutil.which(tool)
                if found:
                    (tools / tool).symlink_to(found)
            done = subprocess.run(["bash", str(script)], capture_output=True, text=True,
                                  env={**os.environ, "PATH": str(tools)})
        self.assertEqual(done.returncode, 1)
        self.assertIn("clang-format is not installed", done.stderr)
        self.assertNotIn("out of format", done.stderr)


if __name__ == "__main__":
    unittest.main()
