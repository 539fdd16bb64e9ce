// A grid's current row and a cell's edit, tried on the real widgets: the
// frame that marks the current row, and what leaves an edit open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;

// A small sheet whose window hears the mouse on it (the right button opens
// a window's own menu).
class FrmSheet : public Form {
  public:
    FrmSheet() : Form("FrmSheet") {
        Caption("Sheet");
        Width(6000);
        Height(3600);
        grd.Move(120, 120, 5600, 2600);
        onLoad = [this] {
            grd.MaxRows(5);
            grd.MaxCols(3);
            for (int row = 1; row <= 5; ++row)
                for (int col = 1; col <= 3; ++col)
                    grd.SetText(col, row, std::to_string(col * 10 + row));
        };
        grd.onMouseDown = [this](int button, int, double, double) { buttons.push_back(button); };
        // The current row framed red; the row left gets the grid's thin
        // lines back, as the windows that frame their current row do.
        grd.onLeaveCell = [this](int, int row, int, int newRow, bool&) {
            if (row < 1 || newRow < 1 || row == newRow) return;
            const int last = grd.MaxCols();
            grd.SetCellBorder(0, row, last, row, grid::BorderOutline, kBlack,
                              grid::BorderStyleFineSolid);
            if (row < grd.MaxRows())
                grd.SetCellBorder(0, row + 1, last, row + 1, grid::BorderTop, kBlack,
                                  grid::BorderStyleFineSolid);
            grd.SetCellBorder(0, newRow, last, newRow, grid::BorderOutline, kRed,
                              grid::BorderStyleSolid);
            if (newRow < grd.MaxRows())
                grd.SetCellBorder(0, newRow + 1, last, newRow + 1, grid::BorderTop, kRed,
                                  grid::BorderStyleSolid);
        };
    }
    static constexpr long kBlack = 0, kRed = 0x0000FF;
    grid::Spread grd{this, "grd"};
    std::vector<int> buttons;
};

using GridEditTest = DriverTest;

// The rows the current cell passed show the grid's own lines again, after a
// redraw too; only the current row is framed.
TEST_F(GridEditTest, OnlyTheCurrentRowIsFramed) {
    FrmSheet form;
    grid::Spread& g = form.grd;
    const std::string failure = kit::runScript(
        {when(
            "the sheet is up", [&] { return kit::windowReady(form); },
            [&] {
                kit::clickGridCell(form, g, 2, 1);
                for (int i = 0; i < 3; ++i) kit::pressKey(vbKeyDown);
                ASSERT_EQ(g.ActiveRow(), 4);
                kit::redraw();
                for (int row = 1; row <= 3; ++row)
                    EXPECT_EQ(kit::gridCellEdgeColours(form, g, 3, row).count(FrmSheet::kBlack), 0u)
                        << "row " << row << " still framed in black";
                EXPECT_EQ(kit::gridCellEdgeColours(form, g, 3, 4).count(FrmSheet::kRed), 1u);
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// A right-click while a cell is being edited takes nothing: the edit stays
// open with its text, and Escape still drops it.
TEST_F(GridEditTest, ARightClickLeavesTheEditAsItWas) {
    FrmSheet form;
    grid::Spread& g = form.grd;
    const std::string failure =
        kit::runScript({when(
                           "the sheet is up", [&] { return kit::windowReady(form); },
                           [&] {
                               kit::clickGridCell(form, g, 1, 2);
                               kit::typeText("99");
                               ASSERT_TRUE(kit::gridCell(form, g, 1, 2)->editing);
                               kit::clickGridCell(form, g, 2, 4, 0, vbRightButton);
                               ASSERT_FALSE(form.buttons.empty());
                               EXPECT_EQ(form.buttons.back(), vbRightButton);
                               const auto cell = kit::gridCell(form, g, 1, 2);
                               EXPECT_TRUE(cell->editing);
                               EXPECT_EQ(cell->editText, "99");
                               EXPECT_EQ(g.GetText(1, 2), "12");
                               kit::pressKey(vbKeyEscape);
                               EXPECT_FALSE(kit::gridCell(form, g, 1, 2)->editing);
                               EXPECT_EQ(g.GetText(1, 2), "12");
                               kit::closeWindow(form);
                           })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::ui::qt
