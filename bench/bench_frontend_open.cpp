// The desktop frontend's own cost of opening a window: building the widgets of
// every control, laying them out, drawing them from the model and painting,
// then closing. Runs on Qt's offscreen platform, so no X server is needed.
//
//     bench_frontend_open [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

using namespace tds;

namespace {

// A dialog of the usual kind: 12 labelled boxes, lists, options and buttons.
class FrmDialog : public ui::Form {
  public:
    FrmDialog() : Form("FrmDialog") {
        Caption("Dialog");
        for (int i = 0; i < 12; ++i) {
            labels[i].Caption("Field " + std::to_string(i + 1));
            boxes[i].Text("Value " + std::to_string(i + 1));
        }
        for (auto& o : options) o.Caption("Option");
        lvw.addColumn("a", "Code");
        lvw.addColumn("b", "Name", 2400);
        for (int i = 0; i < 100; ++i)
            lvw.addItem("Employee " + std::to_string(i)).SubItems(1, "Name");
        for (int i = 0; i < 50; ++i) cmb.AddItem("Item " + std::to_string(i));
        ok.Caption("&OK");
        cancel.Caption("Cancel");
    }
    ui::ControlArray<ui::Label> labels{this, "lbl", 12};
    ui::ControlArray<ui::TextBox> boxes{this, "txt", 12};
    ui::ControlArray<ui::OptionButton> options{this, "opt", 3};
    ui::ComboBox cmb{this, "cmb"};
    ui::ListView lvw{this, "lvw"};
    ui::CommandButton ok{this, "ok"};
    ui::CommandButton cancel{this, "cancel"};
};

// A settings grid: 100 rows of 9 columns of mixed cell kinds.
class FrmGrid : public ui::Form {
  public:
    FrmGrid() : Form("FrmGrid") {
        Caption("Grid");
        Width(11520);
        Height(5715);
        grd.Move(30, 360, 11415, 4815);
        grd.MaxRows(100);
        grd.MaxCols(9);
        for (int row = 1; row <= 100; ++row)
            for (int col = 1; col <= 9; ++col) grd.SetText(col, row, std::to_string(row * col));
        grd.Col(5);
        grd.Row(-1);
        grd.CellType(grid::CellTypeCheckBox);
        close.Caption("Close");
        close.Move(10410, 5250, 1035, 375);
    }
    grid::Spread grd{this, "grd"};
    ui::CommandButton close{this, "close"};
};

double openAndCloseMs(ui::Form& form) {
    const auto start = std::chrono::steady_clock::now();
    form.Show();
    ui::qt::testkit::redraw();
    form.Hide();
    ui::qt::testkit::redraw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void measure(const char* name, ui::Form& form, int runs) {
    openAndCloseMs(form);  // the first opening loads fonts and styles once per process
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(openAndCloseMs(form));
    std::sort(times.begin(), times.end());
    std::printf("%-22s %3zu controls  median %7.2f ms  worst %7.2f ms  (%d runs)\n", name,
                form.controls().size(), times[times.size() / 2], times.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!ui::qt::startApplication()) {
        std::fprintf(stderr, "bench_frontend_open: Qt could not start\n");
        return 1;
    }
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    std::printf("Opening and closing a window, the frontend's own time (goal: under 50 ms)\n");
    FrmDialog dialog;
    measure("dialog of 12 fields", dialog, runs);
    FrmGrid settings;
    measure("grid of 100 x 9 cells", settings, runs);
    return 0;
}
