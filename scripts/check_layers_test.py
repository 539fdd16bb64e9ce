#!/usr/bin/env python3
"""The layering check's own tests: each kind of breach planted in a small CMake project of
a few folders and a layer table, built with ninja, and named by the check; the project as
it stands passes. Qt is a stand-in: a shared library named libQt6Widgets.so and a header in
a QtWidgets/ folder, outside the project."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

TABLE = """```layers
platform/db:
platform/ui:
platform/ui/qt: platform/ui Qt
core: platform/db platform/ui
host: core
apps: host platform/ui/qt
tests:
window base: tds::ui::Form
runs SQL: [abi:sql]
```
"""

TREE = {
    "docs/architecture.md": TABLE,
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.20)
project(fixture CXX)
set(CMAKE_CXX_STANDARD 20)
include_directories(${PROJECT_SOURCE_DIR})
add_library(Qt6::Widgets SHARED IMPORTED GLOBAL)
set_target_properties(Qt6::Widgets PROPERTIES IMPORTED_LOCATION {qt}/lib/libQt6Widgets.so
                      INTERFACE_INCLUDE_DIRECTORIES {qt}/include)
include(${CMAKE_CURRENT_SOURCE_DIR}/plant.cmake OPTIONAL)
foreach(folder platform/db platform/ui platform/ui/qt core host apps)
  add_subdirectory(${folder})
endforeach()
""",
    "platform/db/CMakeLists.txt": "add_library(tds_db STATIC db.cpp)\n",
    "platform/db/db.h": """#pragma once
#define TDS_RUNS_SQL __attribute__((abi_tag("sql")))
namespace tds::db {
struct Database {
    TDS_RUNS_SQL void ExecuteOnRow(const char* sql);
    int Name();
};
}  // namespace tds::db
""",
    "platform/db/db.cpp": """#include "platform/db/db.h"
void tds::db::Database::ExecuteOnRow(const char*) {}
int tds::db::Database::Name() { return 1; }
""",
    "platform/ui/CMakeLists.txt": "add_library(tds_ui STATIC form.cpp)\n",
    "platform/ui/form.h": """#pragma once
namespace tds::ui {
class Form {
  public:
    Form();
    virtual ~Form();
};
}  // namespace tds::ui
""",
    "platform/ui/form.cpp": """#include "platform/ui/form.h"
tds::ui::Form::Form() {}
tds::ui::Form::~Form() {}
""",
    "platform/ui/qt/CMakeLists.txt": """add_library(tds_ui_qt STATIC desktop.cpp)
target_link_libraries(tds_ui_qt PUBLIC tds_ui Qt6::Widgets)
""",
    "platform/ui/qt/desktop.h": """#pragma once
namespace tds::ui::qt {
bool ShowWindowsOnDesktop();
}
""",
    "platform/ui/qt/desktop.cpp": """#include "platform/ui/qt/desktop.h"
#include <QtWidgets/qwidget.h>
bool tds::ui::qt::ShowWindowsOnDesktop() { QWidget().show(); return true; }
""",
    "core/CMakeLists.txt": """add_library(tds_core STATIC frm_x.cpp frm_x_load.cpp records.cpp)
target_link_libraries(tds_core PUBLIC tds_db tds_ui)
add_executable(core_test core_test.cpp)
target_link_libraries(core_test PRIVATE tds_core)
include(${CMAKE_CURRENT_SOURCE_DIR}/plant.cmake OPTIONAL)
""",
    "core/frm_x.h": """#pragma once
#include "platform/db/db.h"
#include "platform/ui/form.h"
namespace tds {
class frmX : public ui::Form {
  public:
    frmX();
    void save(db::Database& d);
    void load(db::Database& d);
};
}  // namespace tds
""",
    "core/frm_x.cpp": """#include "core/frm_x.h"
tds::frmX::frmX() {}
void tds::frmX::save(db::Database& d) { d.Name(); }
""",
    "core/frm_x_load.cpp": """#include "core/frm_x.h"
void tds::frmX::load(db::Database& d) { d.Name(); }
""",
    "core/records.cpp": """#include "platform/db/db.h"
void saveRecord(tds::db::Database& d) { d.ExecuteOnRow("UPDATE t SET a = 1"); }
""",
    "core/core_test.cpp": "int main() { return 0; }\n",
    "host/CMakeLists.txt": """add_library(tds_host STATIC tds_main.cpp)
target_link_libraries(tds_host PUBLIC tds_core)
add_library(tds::host ALIAS tds_host)
""",
    "host/tds_main.h": """#pragma once
namespace tds {
class TDSMain {
  public:
    void Open();
};
void RegisterMain(TDSMain* main);
}  // namespace tds
""",
    "host/tds_main.cpp": """#include "host/tds_main.h"
void tds::TDSMain::Open() {}
void tds::RegisterMain(TDSMain*) {}
""",
    "apps/CMakeLists.txt": """add_executable(tds main.cpp)
target_link_libraries(tds PRIVATE tds_host tds_ui_qt)
""",
    "apps/main.cpp": """#include "host/tds_main.h"
#include "platform/ui/qt/desktop.h"
int main() { tds::TDSMain().Open(); return tds::ui::qt::ShowWindowsOnDesktop() ? 0 : 1; }
""",
}

QT_LINK = "-L{qt}/lib -lQt6Widgets"
# Each breach: the files it writes (over the tree's) and what the check must say.
PLANTS = {
    "window runs ExecuteOnRow": ({"core/frm_x_load.cpp": """#include "core/frm_x.h"
void tds::frmX::load(db::Database& d) { d.ExecuteOnRow("DELETE FROM t"); }
"""}, "core/frm_x_load.cpp: the unit of window tds::frmX runs a statement "
      "(tds::db::Database::ExecuteOnRow[abi:sql](char const*))"),
    "a window of a window, through std::invoke": ({"core/frm_y.cpp": """#include <functional>
#include "core/frm_x.h"
namespace tds {
struct frmY : frmX {
    frmY();
    void keep(db::Database& d);
};
frmY::frmY() {}
void frmY::keep(db::Database& d) { std::invoke(&db::Database::ExecuteOnRow, d, "x"); }
}  // namespace tds
""", "core/plant.cmake": "target_sources(tds_core PRIVATE frm_y.cpp)\n"},
        "core/frm_y.cpp: the unit of window tds::frmY runs a statement"),
    "a forced include written joined": (
        {"core/plant.cmake": "target_compile_options(tds_core PRIVATE "
                             "-include${PROJECT_SOURCE_DIR}/host/tds_main.h)\n"},
        "core/frm_x.cpp: includes host/tds_main.h: host is out of reach of core"),
    "a precompiled header": (
        {"core/plant.cmake": "target_precompile_headers(tds_core PRIVATE "
                             "${PROJECT_SOURCE_DIR}/host/tds_main.h)\n"},
        "includes host/tds_main.h: host is out of reach of core"),
    "Qt through LINK_FLAGS": (
        {"core/plant.cmake": f'set_target_properties(core_test PROPERTIES LINK_FLAGS '
                             f'"{QT_LINK}")\n'},
        "core_test links -lQt6Widgets: Qt is out of reach of core"),
    "Qt through CMAKE_EXE_LINKER_FLAGS": (
        {"plant.cmake": f'string(APPEND CMAKE_EXE_LINKER_FLAGS " {QT_LINK}")\n'},
        "core_test links -lQt6Widgets: Qt is out of reach of core"),
    "Qt through CMAKE_CXX_STANDARD_LIBRARIES": (
        {"plant.cmake": f'string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " {QT_LINK}")\n'},
        "core_test links -lQt6Widgets: Qt is out of reach of core"),
    "Qt in a linker's push-state": (
        {"core/plant.cmake": "target_link_options(core_test PRIVATE -L{qt}/lib "
                             "-Wl,--push-state,--as-needed,-lQt6Widgets,--pop-state)\n"},
        "core_test links -lQt6Widgets: Qt is out of reach of core"),
    "Qt's header and symbol below the frontend": (
        {"core/plant.cmake": "target_include_directories(tds_core PRIVATE {qt}/include)\n",
         "core/frm_x.cpp": """#include "core/frm_x.h"
#include <QtWidgets/qwidget.h>
void tds::frmX::save(db::Database& d) { QWidget().show(); d.Name(); }
"""}, "core/frm_x.cpp: uses Qt's QWidget::show(): Qt is out of reach of core"),
    "Qt's header below the frontend": (
        {"core/plant.cmake": "target_include_directories(tds_core PRIVATE {qt}/include)\n",
         "core/records.cpp": "#include <QtWidgets/qwidget.h>\n"},
        "/qt/include/QtWidgets/qwidget.h: Qt is out of reach of core"),
    "a frontend function declared through a typedef": ({"core/records.cpp": """
namespace tds::ui::qt { using Show = bool(); Show ShowWindowsOnDesktop; }
bool showAll() { return tds::ui::qt::ShowWindowsOnDesktop(); }
"""}, "core/records.cpp: uses tds::ui::qt::ShowWindowsOnDesktop(): "
      "platform/ui/qt is out of reach of core"),
    "an elaborated class TDSMain": ({"core/records.cpp": """
namespace tds { void RegisterMain(class TDSMain* main); }
void keep() { tds::RegisterMain(nullptr); }
"""}, "core/records.cpp: uses tds::RegisterMain(tds::TDSMain*): host is out of reach of core"),
    "an ALIAS target": ({"core/plant.cmake": "target_link_libraries(tds_core PUBLIC tds::host)\n"},
                        "tds_core depends on tds_host: host is out of reach of core"),
    "a $<CONFIG> link": (
        {"core/plant.cmake": "target_link_libraries(tds_core PUBLIC "
                             "$<$<CONFIG:Debug>:tds_host>)\n"},
        "tds_core depends on tds_host: host is out of reach of core"),
    "a -l link": ({"core/plant.cmake": "target_link_libraries(core_test PRIVATE "
                                       "-L${CMAKE_BINARY_DIR}/host -ltds_host)\n"},
                  "core_test links -ltds_host (tds_host): host is out of reach of core"),
    "a $<TARGET_FILE> link": (
        {"core/plant.cmake": "target_link_libraries(core_test PRIVATE "
                             "$<TARGET_FILE:tds_host>)\n"},
        "core_test links host/libtds_host.a (tds_host): host is out of reach of core"),
    "an IMPORTED_LOCATION": ({"core/plant.cmake": """add_library(hostfile STATIC IMPORTED)
set_target_properties(hostfile PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/host/libtds_host.a)
target_link_libraries(core_test PRIVATE hostfile)
"""}, "core_test links host/libtds_host.a (tds_host): host is out of reach of core"),
}


class LayeringTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="layers-")
        cls.qt = os.path.join(cls.tmp, "qt")
        os.makedirs(os.path.join(cls.qt, "include", "QtWidgets"))
        os.makedirs(os.path.join(cls.qt, "lib"))
        with open(os.path.join(cls.qt, "include", "QtWidgets", "qwidget.h"), "w") as f:
            f.write("#pragma once\nclass QWidget {\n  public:\n    void show();\n};\n")
        with open(os.path.join(cls.qt, "w.cpp"), "w") as f:
            f.write('#include "QtWidgets/qwidget.h"\nvoid QWidget::show() {}\n')
        subprocess.run(["c++", "-shared", "-fPIC", "-I", os.path.join(cls.qt, "include"),
                        "-o", os.path.join(cls.qt, "lib", "libQt6Widgets.so"),
                        os.path.join(cls.qt, "w.cpp")], check=True)
        jobs = {"right": {}, **{name: files for name, (files, _) in PLANTS.items()}}
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            cls.said = dict(zip(jobs, pool.map(cls.check, jobs, jobs.values())))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    @classmethod
    def check(cls, name, files):
        tree = os.path.join(cls.tmp, name.replace(" ", "_").replace("$", ""))
        for path, text in {**TREE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            with open(os.path.join(tree, path), "w") as f:
                f.write(text if path.endswith(".md") else text.replace("{qt}", cls.qt))
        done = subprocess.run([sys.executable, CHECK, "--jobs", "2", tree],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    def test_the_tree_as_it_stands_passes(self):
        self.assertEqual(self.said["right"], (0, ""))

    def test_each_breach_is_named(self):
        for name, (_, expected) in PLANTS.items():
            with self.subTest(name):
                code, said = self.said[name]
                self.assertEqual(code, 1, said)
                self.assertIn(expected, said)


if __name__ == "__main__":
    unittest.main()
