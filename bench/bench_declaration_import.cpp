// The declaration import of a large sheet into the multiple-entry grid of a
// large employer, beside the floor of the same writes by the grid engine
// alone. A demo employer of E employees is made with `tds demo`; its
// multiple-entry grid is shown in this process on a private X server; a
// workbook of R rows (the heading row and R - 1 rows of declarations, the
// employee codes going round the employer) and 20 columns (the code and the
// Declared column of the grid's first 19 heads, headed as the grid heads
// them, so that every column is matched by itself) is written with the grid's
// own Excel export. Then, in one run:
//   - the engine alone: every value of the sheet written as text (SetText)
//     into a copy of the grid's sheet, at the rows of its employee code;
//   - the workbook alone: opening it and reading every cell of it;
//   - the import window: "Import From Excel", the file, and the time from the
//     press of Process to the window closed and the grid drawn again.
//
//   bench_declaration_import [employees] [sheet rows]   (default 2000 65536)
//
// Run it from a Release build; the folder is made in the private temp folder
// and removed afterwards.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/tds/gui_host.h"
#include "apps/tds/host_connection.h"
#include "bench/run_tds.h"
#include "core/context.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "host/tds_main.h"
#include "platform/grid/spread.h"
#include "platform/os/component_folder.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_files.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/xls/xls_reader.h"

namespace {

namespace fs = std::filesystem;
namespace kit = tds::ui::qt::testkit;
using Clock = std::chrono::steady_clock;
using namespace tds;

constexpr int kSheetCols = 20;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class F>
F* loaded(const std::string& name) {
    for (ui::Form* f : ui::Form::loadedForms())
        if (f->Name() == name) return dynamic_cast<F*>(f);
    return nullptr;
}

std::string code(int row, int employees) {
    char id[16];
    std::snprintf(id, sizeof id, "E%04d", (row - 2) % employees + 1);
    return id;
}

double value(int row, int col) {
    return static_cast<double>((row * 37 + col * 101) % 100000);
}

// The sheet: row 1 the headings, then the rows of declarations.
void writeWorkbook(const std::string& path, const std::vector<std::string>& headings, int rows,
                   int employees) {
    grid::Spread s(nullptr, "sheet");
    s.MaxRows(rows);
    s.MaxCols(kSheetCols);
    s.SetText(1, 1, "Emp Code");
    for (int c = 2; c <= kSheetCols; ++c)
        s.SetText(c, 1, headings[static_cast<std::size_t>(c - 2)]);
    for (int r = 2; r <= rows; ++r) {
        s.SetText(1, r, code(r, employees));
        for (int c = 2; c <= kSheetCols; ++c) s.SetValue(c, r, vb::Variant(value(r, c)));
    }
    if (!s.ExportToExcel(path, "Declarations", "")) {
        std::fprintf(stderr, "the workbook could not be written: %s\n", s.ExportFailure().c_str());
        std::exit(1);
    }
}

// The engine alone: the sheet's values as texts into a copy of the grid's
// sheet, looked up by code as the import looks them up.
double engineAlone(const grid::Sheet& shown, const std::vector<int>& columns, int rows,
                   int employees) {
    grid::Spread engine(nullptr, "engine");
    engine.sheet() = shown;
    const auto start = Clock::now();
    std::unordered_map<std::string, std::vector<int>> rowsOf;
    for (int r = 1; r <= engine.MaxRows(); ++r)
        rowsOf[vb::UCase(engine.GetText(0, r))].push_back(r);
    for (int i = 2; i <= rows; ++i) {
        auto found = rowsOf.find(code(i, employees));
        if (found == rowsOf.end()) continue;
        for (int r : found->second)
            for (int c = 2; c <= kSheetCols; ++c)
                engine.SetText(columns[static_cast<std::size_t>(c - 2)], r,
                               vb::NumberText(value(i, c)));
    }
    return secondsSince(start);
}

// The workbook alone: opened and every cell read.
double workbookAlone(const std::string& path, int rows) {
    const auto start = Clock::now();
    xls::XlsWorkbook book = xls::XlsWorkbook::open(path, xls::kXlsReadTimeLimit, [] {});
    const int sheet = book.sheetIndex("Declarations");
    double sum = 0;
    for (int r = 2; r <= rows; ++r)
        for (int c = 1; c <= kSheetCols; ++c) {
            const vb::Variant v = book.cell(sheet, r, c);
            if (v.isNumber()) sum += v.toDouble();
        }
    const double seconds = secondsSince(start);
    if (sum <= 0) std::exit(1);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int rows = argc > 2 ? std::clamp(std::atoi(argv[2]), 2, 65536) : 65536;
    if (std::string why = kit::startDisplay(); !why.empty()) {
        std::fprintf(stderr, "bench_declaration_import: no display: %s\n", why.c_str());
        return 1;
    }
    const fs::path root = fs::path(os::privateTempFolder()) / "bench-declaration-import";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string folder = (root / "demo").string();
    const std::string workbook = (root / "declarations.xls").string();
    bench::runTds({"demo", folder, "--employees", std::to_string(employees)});

    os::setComponentFolder(folder);
    os::setSettingsStoreFile((fs::path(folder) / "user-settings").string());
    ui::resetDefaultInstances();
    resetContext();
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    app::OpenedFolder opened = app::openDataFolder(folder);
    auto host = std::make_unique<TDSMain>();
    app::connectComponent(*host, opened);

    std::vector<int> columns;  // the grid column of each sheet column from 2
    double engine = 0, reading = 0, window = 0;
    int gridRows = 0;
    Clock::time_point start;
    bool landed = false;
    std::string reached;  // the import window's last progress caption
    auto grid = [] {
        return kit::readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    auto import = [] { return loaded<frmimportDeclaration>("frmimportDeclaration"); };
    frmMultipleEntryDeclaration shown;
    const std::vector<kit::Step> steps = {
        {"the grid is up", [&] { return grid() != nullptr; },
         [&] {
             auto& g = *grid();
             gridRows = g.fpGrid.MaxRows();
             std::vector<std::string> headings;
             for (int col = 2; col <= g.fpGrid.MaxCols() && headings.size() + 1 < kSheetCols;
                  ++col) {
                 if (g.fpGrid.ColWidth(col) <= 0 || g.fpGrid.headerText(col, 1) != "Declared")
                     continue;
                 columns.push_back(col);
                 headings.push_back(g.fpGrid.headerText(col, 0) + " / Declared");
             }
             writeWorkbook(workbook, headings, rows, employees);
             engine = engineAlone(g.fpGrid.sheet(), columns, rows, employees);
             reading = workbookAlone(workbook, rows);
             kit::click(g, g.cmdImportFromExcel);
         }},
        {"the import window is up",
         [&] { return kit::readyWindow<frmimportDeclaration>("frmimportDeclaration") != nullptr; },
         [&] { kit::click(*import(), import()->cmdShow); }},
        {"the file dialog is up", [] { return kit::fileDialog().has_value(); },
         [&] { kit::acceptFileDialog(workbook); }},
        {"the headings are matched",
         [&] {
             auto* w = kit::readyWindow<frmimportDeclaration>("frmimportDeclaration");
             return w && w->List.ListCount() > 0;
         },
         [&] {
             auto& w = *import();
             int mapped = 0;
             for (int r = 1; r < w.Grid.Rows(); ++r) mapped += w.Grid.TextMatrix(r, 3) != "0";
             if (mapped != kSheetCols - 1) {
                 std::fprintf(stderr, "%d of %d columns matched\n", mapped, kSheetCols - 1);
                 std::exit(1);
             }
             start = Clock::now();
             kit::clickLater(w, w.cmdSave);
         }},
        {"the import has run", [&] { return !import() && grid() != nullptr; },
         [&] {
             kit::redraw();
             window = secondsSince(start);
             auto& g = *grid();
             // The last sheet row's employee holds that row's value.
             for (int r = 1; r <= g.fpGrid.MaxRows(); ++r)
                 if (g.fpGrid.GetText(0, r) == code(rows, employees))
                     landed = g.fpGrid.GetText(columns[0], r) == vb::NumberText(value(rows, 2));
             kit::click(g, g.cmdClose);
         },
         [&] {
             auto* w = import();
             if (w) reached = w->lblDisplay.Caption();
             return reached;
         }},
        {"the grid is closed",
         [] { return !loaded<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration"); },
         {}}};
    const std::string failure = kit::runScript(steps, [&] { shown.ShowModal(); });
    if (!failure.empty()) {
        std::fprintf(stderr, "the window's run failed: %s\n", failure.c_str());
        return 1;
    }
    if (!landed) {
        std::fprintf(stderr, "the import did not land in the grid\n");
        return 1;
    }
    const long long cells = static_cast<long long>(rows - 1) * (kSheetCols - 1);
    std::printf("sheet %d rows x %d columns onto %d employees (%d grid rows, %lld cells)\n", rows,
                kSheetCols, employees, gridRows, cells);
    std::printf("%-34s %9.3f s\n", "the grid engine alone", engine);
    std::printf("%-34s %9.3f s\n", "reading the workbook alone", reading);
    std::printf("%-34s %9.3f s  (last row shown: \"%s\")\n", "import window, Process to drawn",
                window, reached.c_str());
    std::printf("import window / engine alone %.1f\n", window / engine);
    host.reset();
    ui::resetDefaultInstances();
    resetContext();
    ui::setUserInterface(nullptr);
    opened = {};
    os::setSettingsStoreFile("");
    os::setComponentFolder("");
    fs::remove_all(root);
    return 0;
}
