// A drag that reaches a grid's frozen column or row, tried on the real
// widgets: while the part that scrolls is away from the frozen cells, their
// boundary is an edge of it, where the view scrolls back and the block grows
// only over cells drawn; Delete and a paste then change only cells the
// screen has shown.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;

constexpr int kCols = 40, kRows = 90;

// A sheet frozen at its first column (names, wider than the other columns)
// and its first row (headings).
class FrmFrozen : public Form {
  public:
    FrmFrozen() : Form("FrmFrozen") {
        Caption("Frozen");
        Width(7000);
        Height(4000);
        grd.Move(120, 120, 6600, 3000);
        onLoad = [this] {
            grd.MaxRows(kRows);
            grd.MaxCols(kCols);
            for (int row = 1; row <= kRows; ++row)
                for (int col = 1; col <= kCols; ++col)
                    grd.SetText(col, row, std::to_string(col) + ":" + std::to_string(row));
            grd.ColWidth(1, 2400);
            grd.ColsFrozen(1);
            grd.RowsFrozen(1);
        };
    }
    grid::Spread grd{this, "grd"};
};

// The block selected, as {first col, first row, last col, last row}.
std::vector<int> block(const grid::Spread& g) {
    if (g.SelectionCount() != 1) return {};
    const grid::Block b = g.GetSelection(0);
    return {b.col, b.row, b.col2, b.row2};
}

// How a drag reaches the frozen cells: along the rows (leftwards onto the
// names) or the columns (up into the headings); `into` pixels past the
// frozen boundary (negative: still short of it, in the part that scrolls);
// held there until the view has come back, or moved there and let go at
// once; or begun on a frozen cell and drawn out into the part that scrolls.
struct Case {
    const char* what;
    bool up;
    int into;
    bool held;
    bool fromFrozen;
};

class GridDragTest : public DriverTest, public ::testing::WithParamInterface<Case> {};
using GridHeadingDragTest = DriverTest;

TEST_P(GridDragTest, ADragIntoTheFrozenCellsSelectsOnlyCellsTheScreenShowed) {
    const Case& c = GetParam();
    FrmFrozen form;
    grid::Spread& g = form.grd;
    // The line the drag runs along and its first cell in sight after the
    // frozen one, the block when let go, the cells of the line that Delete
    // or a paste changed, and every block made meanwhile that reached past
    // the cells in sight on the side of the frozen cells. (The block grows
    // on that side alone, and the view scrolls a few cells a step: a block
    // whose end there is in sight at every step holds only cells shown.)
    int line = 0, firstSeen = 0;
    std::vector<int> kept;
    std::vector<int> changed;
    std::vector<std::vector<int>> unseen;
    // (along, line) as (col, row) for a drag along the rows, else (row, col).
    auto at = [&](int along, int across) {
        return c.up ? std::pair{across, along} : std::pair{along, across};
    };
    auto seen = [&](int along) {
        const auto [col, row] = at(along, line);
        return kit::gridCell(form, g, col, row)->shown;
    };
    // Where the frozen boundary is, in pixels of the cells area.
    auto boundary = [&] {
        const auto corner = kit::gridCell(form, g, 1, 1);
        return c.up ? corner->height : corner->width;
    };
    // A point of the cells area `along` pixels from its start, on the line.
    auto point = [&](int along) {
        const auto [col, row] = at(firstSeen, line);
        const auto [x, y] = kit::gridCellMiddle(form, g, col, row);
        return c.up ? std::pair{x, along} : std::pair{along, y};
    };
    const int lineLength = c.up ? kRows : kCols;
    auto watch = [&] {
        const std::vector<int> b = block(g);
        if (b.empty()) return;
        const int near = c.up ? b[1] : b[0];
        if (!seen(near == 1 ? 2 : near)) unseen.push_back(b);
    };
    auto change = [&](bool paste) {
        if (paste) {
            ASSERT_TRUE(kit::copyInAnotherProgram("P"));
            kit::pressKey('V', vbCtrlMask);
        } else {
            kit::pressKey(vbKeyDelete);
        }
        for (int along = 1; along <= lineLength; ++along) {
            const auto [col, row] = at(along, line);
            const std::string was = std::to_string(col) + ":" + std::to_string(row);
            if (g.GetText(col, row) != was) changed.push_back(along);
        }
    };
    auto release = [&] {
        kit::releaseGridDrag();
        watch();
        kept = block(g);
        change(c.held);
        kit::closeWindow(form);
    };
    std::vector<kit::Step> steps{when(
        "the sheet is up", [&] { return kit::windowReady(form); },
        [&] {
            line = 5;
            // Scrolled far from the frozen cells, the drag begins a few
            // cells inside the part in sight.
            const auto [col, row] = at(c.up ? kRows : kCols, line);
            kit::scrollGridTo(form, g, col, row);
            firstSeen = 2;
            while (!seen(firstSeen)) ++firstSeen;
            watch();
            ASSERT_GT(firstSeen, 6) << "the view did not scroll away";
            const auto [fromCol, fromRow] = at(c.fromFrozen ? 1 : firstSeen + 3, line);
            ASSERT_TRUE(kit::pressGridCellToDrag(form, g, fromCol, fromRow));
            if (c.fromFrozen) {
                const auto [x, y] = point(boundary() + 30);
                kit::moveGridDrag(x, y);
                watch();
                release();
                return;
            }
            // Towards the frozen cells in steps, as a hand moves.
            for (int along = boundary() + 60; along > boundary() - c.into; along -= 10) {
                const auto [x, y] = point(along);
                kit::moveGridDrag(x, y);
                watch();
            }
            const auto [x, y] = point(boundary() - c.into);
            kit::moveGridDrag(x, y);
            watch();
            if (!c.held) release();
        })};
    if (c.held)
        steps.push_back(when(
            "the view has come back to the frozen cells",
            [&] {
                watch();
                const std::vector<int> b = block(g);
                return !b.empty() && seen(2) && b[c.up ? 1 : 0] == (c.into > 0 ? 1 : 2);
            },
            release));
    const std::string failure = kit::runScript(steps, [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(unseen, std::vector<std::vector<int>>{}) << "blocks past the cells in sight";
    ASSERT_EQ(kept.size(), 4u);
    const int first = c.up ? kept[1] : kept[0], last = c.up ? kept[3] : kept[2];
    std::vector<int> inBlock;
    for (int along = first; along <= last; ++along) inBlock.push_back(along);
    EXPECT_EQ(changed, inBlock) << "the cells changed are the block's";
    if (c.held) {
        EXPECT_EQ(first, c.into > 0 ? 1 : 2) << "the block reached the frozen cells";
    } else if (!c.fromFrozen) {
        EXPECT_EQ(first, firstSeen) << "the block stopped at the first cell in sight";
    } else {
        EXPECT_EQ(first, 1);
        EXPECT_GT(last, 1) << "the block went on into the part that scrolls";
    }
}

// Column headings dragged from a column in sight onto the frozen column's
// heading, the view scrolled far from it: the whole columns selected stop at
// the first in sight.
TEST_F(GridHeadingDragTest, HeadingsDraggedOntoTheFrozenColumnStopAtTheFirstInSight) {
    FrmFrozen form;
    grid::Spread& g = form.grd;
    int firstSeen = 2;
    std::vector<int> kept;
    const std::string failure = kit::runScript(
        {when(
            "the sheet is up", [&] { return kit::windowReady(form); },
            [&] {
                kit::scrollGridTo(form, g, kCols, 5);
                while (!kit::gridCell(form, g, firstSeen, 5)->shown) ++firstSeen;
                ASSERT_GT(firstSeen, 6) << "the view did not scroll away";
                ASSERT_TRUE(kit::dragGridHeading(form, g, firstSeen + 2,
                                                 kit::gridCell(form, g, 1, 5)->width / 2));
                kept = block(g);
                kit::closeWindow(form);
            })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0], firstSeen);
    EXPECT_EQ(kept[2], firstSeen + 2);
}

const Case kCases[] = {
    {"onto the names, let go at once", false, 40, false, false},
    {"onto the names, held deep in them", false, 40, true, false},
    {"held just inside the names", false, 3, true, false},
    {"held just short of the names", false, -1, true, false},
    {"from a name out to the right", false, 0, false, true},
    {"up into the headings, let go at once", true, 10, false, false},
    {"up into the headings, held there", true, 10, true, false},
    {"held just inside the headings", true, 2, true, false},
    {"held just short of the headings", true, -1, true, false},
    {"from a heading down", true, 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Drags, GridDragTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace tds::ui::qt
