// How far a key scrolls a grid, tried on the real widgets: by whole rows, as
// a spreadsheet does. After Ctrl+End the first row in sight under the
// headings and the frozen rows begins at their lower edge, in the frozen
// columns as in the rest (empty space under the last row rather than a cut
// row at the top).
#include <gtest/gtest.h>

#include <string>

#include "platform/grid/spread.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;

constexpr int kCols = 12, kRows = 70;

// The grid's frozen part: the first column (names) and the first `rows`
// rows, drawn `frozenTwips` high (0: as high as the rest); the window
// `height` high, so that the rows seldom fill the table exactly.
struct Case {
    const char* what;
    int rows;
    int frozenTwips;
    int height;
};

class FrmScrolled : public Form {
  public:
    explicit FrmScrolled(const Case& c) : Form("FrmScrolled") {
        Caption("Scrolled");
        Width(7000);
        Height(c.height + 1000);
        grd.Move(120, 120, 6600, c.height);
        onLoad = [this, c] {
            grd.MaxRows(kRows);
            grd.MaxCols(kCols);
            for (int row = 1; row <= kRows; ++row)
                for (int col = 1; col <= kCols; ++col)
                    grd.SetText(col, row, std::to_string(col) + ":" + std::to_string(row));
            grd.ColWidth(1, 2000);
            for (int row = 1; row <= c.rows && c.frozenTwips > 0; ++row)
                grd.RowHeight(row, c.frozenTwips);
            grd.ColsFrozen(1);
            grd.RowsFrozen(c.rows);
        };
    }
    grid::Spread grd{this, "grd"};
};

class GridScrollTest : public DriverTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GridScrollTest, CtrlEndShowsWholeRowsUnderTheFrozenOnes) {
    const Case& c = GetParam();
    FrmScrolled form(c);
    grid::Spread& g = form.grd;
    // The top of the first row drawn in the column under `at`, or a cut part of it.
    auto firstUnder = [&](int col, int at) {
        for (int row = c.rows + 1; row <= kRows; ++row)
            if (const auto cell = kit::gridCell(form, g, col, row); cell->y + cell->height > at)
                return cell->y;
        return -1;
    };
    int frozenEdge = 0, names = 0, cells = 0;
    bool scrolled = false;
    const std::string failure =
        kit::runScript({DriverTest::when(
                            "the sheet is up", [&] { return kit::windowReady(form); },
                            [&] {
                                // Where the first row after the frozen ones begins, under
                                // them (under the headings where none is frozen), before
                                // the view scrolls.
                                frozenEdge = kit::gridCell(form, g, 2, c.rows + 1)->y;
                                kit::clickGridCell(form, g, 3, c.rows + 2);
                                kit::pressKey(vbKeyEnd, vbCtrlMask);
                            }),
                        DriverTest::when(
                            "the last cell is active and in sight",
                            [&] {
                                const auto last = kit::gridCell(form, g, kCols, kRows);
                                return last->current && last->shown;
                            },
                            [&] {
                                scrolled = !kit::gridCell(form, g, kCols, c.rows + 1)->shown;
                                names = firstUnder(1, frozenEdge);
                                cells = firstUnder(kCols, frozenEdge);
                                kit::closeWindow(form);
                            })},
                       [&] { form.ShowModal(); });
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(scrolled) << "the view did not scroll";
    EXPECT_EQ(cells, frozenEdge) << "the first row in sight is cut";
    EXPECT_EQ(names, frozenEdge) << "the frozen column's first row in sight is cut";
}

constexpr Case kCases[] = {
    {"HeadingsAlone", 0, 0, 3000},
    {"OneFrozenRow", 1, 0, 3011},
    {"TallFrozenRows", 2, 430, 2950},
};

INSTANTIATE_TEST_SUITE_P(Keys, GridScrollTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tds::ui::qt
