// Every pop-up menu of the program picked with the mouse, on a demo folder of
// a whole year, as a clerk picks its entries: the click arrives through the
// window system at the open menu. An entry that opens a window of its own (a
// report preview over a dialog over the declarations) must leave the dialog
// under it working once that window is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "core/frm_crystal_report_preview.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "host/tds_main.h"
#include "projection_windows/frm_projection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

constexpr int kWholeYear = 12;

// Each test gets a fresh fixture and so its own newly made folder. A test first gathers its steps
// (a name, a condition, an action) and then hands them all to tour, so nothing in a step runs
// while the list is being built.
class GuiPopupMenuTest : public GuiTest {
  protected:
    // A skip raised in the base SetUp returns only from that function, so IsSkipped is asked here
    // before any folder is touched; without it a machine that cannot show windows would still
    // build the year's data.
    void SetUp() override {
        GuiTest::SetUp();
        if (IsSkipped()) return;
        // The year's every month processed, as `tds demo --months 12` leaves it.
        std::filesystem::remove_all(folder);
        // The folder the base class left in `folder` is removed first, since the assignment drops
        // the only path by which this class knows it.
        folder = makeDemoFolder("tds-popup-", kWholeYear);
        // The component folder has to follow the new path; what was set for the earlier folder
        // would point at a directory just deleted.
        os::setComponentFolder(folder.string());
    }

    // Runs the steps inside tds gui's window; the host window is closed after them.
    std::string tour(std::vector<kit::Step> steps) {
        // `opened` and `tdsMain` are locals that the closure below holds by reference. They stay
        // alive because runScript has finished with the closure by the time it returns.
        const OpenedFolder opened = openDataFolder(folder.string());
        TDSMain tdsMain;
        connectComponent(tdsMain, opened);
        // Added last, after the test's own steps, so a test must have closed its own windows by
        // then and need not end the window loop itself.
        steps.push_back({"close the host window", {}, [] { kit::closeHostWindow(); }});
        // An empty string means the script ran to its end; the tests compare with "" so that a
        // failure prints what runScript reported.
        return kit::runScript(steps, [&] { runGuiWindow(tdsMain, opened); });
    }

    static bool popupOpen() { return !kit::popupMenuEntries().empty(); }
};

// Declarations, an employee's declaration list, Quick View and each
// computation: the preview opens over the list and closes back into it, and
// the next clicks (Quick View again, Close, then All Employees Declaration in
// the window under it) still work.
TEST_F(GuiPopupMenuTest, AQuickViewPreviewClosesBackIntoTheDeclarationList) {
    // The window is looked up afresh at each use and not kept in a pointer, because it closes and
    // opens again between steps. A null result means it is not ready yet, which is what the step
    // conditions test.
    auto list = [] { return readyWindow<frmDecalarationList>("frmDecalarationList"); };
    auto employees = [] {
        return readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
    };
    auto preview = [] { return readyWindow<FrmCrystalReportPreview>("FrmCrystalReportPreview"); };
    std::vector<kit::Step> steps = {
        {"the host window is up", [] { return kit::hostWindowOpen(); },
         [] { kit::chooseHostMenuEntry("&Declarations..."); }},
        {"the employee list is up", [&] { return employees() != nullptr; },
         [&] {
             auto& w = *employees();
             ASSERT_TRUE(kit::clickListItem(w, w.EmployeeList1, 0));
             kit::click(w, w.cmdShowDetails);
         }},
    };
    // `entry` lives for one pass of this loop while the steps run after it. Closures that need it
    // therefore copy it with [entry]; those written [&] use only `list` and `preview`, which last
    // until the test ends.
    for (const std::string entry : {"Projected Computation", "As on date Computation"}) {
        // On the second pass this condition also shows that the first preview closed back into the
        // list: the click on Quick View comes only once the list is ready again.
        steps.push_back({"the declaration list is up for " + entry,
                         [&] { return list() != nullptr; },
                         [&] {
                             auto& w = *list();
                             kit::click(w, w.cmdQuickView);
                         }});
        // The full menu is compared on both passes, in the menu's own order, which is the reverse
        // of the order in which the loop picks. It is read before the choice, while the menu is
        // still open.
        steps.push_back({"the quick view menu is open", popupOpen, [entry] {
                             EXPECT_EQ(kit::popupMenuEntries(),
                                       (std::vector<std::string>{"As on date Computation",
                                                                 "Projected Computation"}));
                             EXPECT_TRUE(kit::choosePopupEntry(entry));
                         }});
        steps.push_back({"the preview of the " + entry + " is up",
                         [&] { return preview() != nullptr; },
                         [&] {
                             auto& p = *preview();
                             // A page status that is not blank is taken as the sign that the
                             // viewer holds a report and not just an open window.
                             EXPECT_NE(kit::reportStatus(p, p.CRView), "");
                             kit::click(p, p.CmdClose);
                         }});
    }
    steps.push_back({"the declaration list is back", [&] { return list() != nullptr; },
                     [&] {
                         auto& w = *list();
                         kit::click(w, w.CmdClose);
                     }});
    steps.push_back({"the employee list is back", [&] { return employees() != nullptr; },
                     [&] {
                         auto& w = *employees();
                         kit::click(w, w.cmdShowAllDetails);
                     }});
    steps.push_back({"the multiple-entry grid is up",
                     [] { return readyWindow("frmMultipleEntryDeclaration") != nullptr; },
                     [] {
                         auto& w = *readyWindow<frmMultipleEntryDeclaration>(
                             "frmMultipleEntryDeclaration");
                         kit::click(w, w.cmdClose);
                     }});
    steps.push_back({"the employee list is back again", [&] { return employees() != nullptr; },
                     [&] {
                         auto& w = *employees();
                         kit::click(w, w.cmdClose);
                     }});
    // A step with an empty action only waits. Here the wait is for the window to be gone, so that
    // the host window is not closed while the list is still up.
    steps.push_back({"the employee list is closed",
                     [] { return !readyWindow("FrmDeclarationEmployeeList"); }, [] {}});
    EXPECT_EQ(tour(std::move(steps)), "");
}

// The Tools menu of the multiple-entry grid's headings: Select All ticks
// every heading, Deselect All none, Revert turns each tick over.
TEST_F(GuiPopupMenuTest, TheHeadingToolsTickAllNoneAndTheOthers) {
    auto grid = [] {
        return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    auto ticked = [](frmMultipleEntryDeclaration& w) {
        int count = 0;
        // These list rows count from 0, unlike the rows of the selection dialogs' list views
        // further down, which count from 1.
        for (int i = 0; i < w.lst.ListCount(); ++i) count += w.lst.Selected(i) ? 1 : 0;
        return count;
    };
    struct Pick {
        std::string entry;
        bool allTicked;  // after it: every heading ticked, else none
    };
    // Each pick changes what the one before it left: with 5 headings the counts are 5, 0, then 5
    // again, as Revert starts from none ticked. Entries are matched by their exact text, ampersand
    // included, and Revert has none in this menu.
    const std::vector<Pick> picks = {
        {"&Select All", true}, {"&Deselect All", false}, {"Revert", true}};
    std::vector<kit::Step> steps = {
        {"the host window is up", [] { return kit::hostWindowOpen(); },
         [] { kit::chooseHostMenuEntry("&Declarations..."); }},
        {"the employee list is up", [] { return readyWindow("FrmDeclarationEmployeeList"); },
         [] {
             auto& w = *readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
             kit::click(w, w.cmdShowAllDetails);
         }},
        {"the multiple-entry grid is up", [&] { return grid() != nullptr; },
         [&] {
             auto& w = *grid();
             // With no headings, "all" and "none" would both be a count of 0 and the tick checks
             // would prove nothing. A failed ASSERT leaves only this closure, so the click below
             // it is skipped but the script itself goes on.
             ASSERT_GT(w.lst.ListCount(), 1);
             kit::click(w, w.cmdSelectHeadings);
         }},
    };
    for (const Pick& pick : picks) {
        // The grid being up is not enough: the Tools button must also be visible before it can be
        // clicked. The test of grid() comes first so that a null window is never dereferenced.
        steps.push_back(
            {"the headings are shown for " + pick.entry,
             [&] { return grid() && kit::widgetOf(*grid(), grid()->CmdTools)->visible; },
             [&] {
                 auto& w = *grid();
                 kit::click(w, w.CmdTools);
             }});
        steps.push_back(
            {"the tools menu is open", popupOpen, [&, pick] {
                 EXPECT_EQ(kit::popupMenuEntries(),
                           (std::vector<std::string>{"&Select All", "&Deselect All", "Revert"}));
                 // Just below the button, from its left edge, not over it.
                 auto& w = *grid();
                 // The button's place is relative to its window, so the window's screen place is
                 // added. With the window at (100, 80) and a button at (20, 300) of height 25, the
                 // menu is expected at (120, 405), give or take 2.
                 const kit::ScreenRect window = kit::windowOnScreen(w);
                 const auto button = kit::widgetOf(w, w.CmdTools);
                 const kit::ScreenRect menu = kit::popupMenuPlace();
                 EXPECT_NEAR(menu.x, window.x + button->x, 2);
                 EXPECT_NEAR(menu.y, window.y + button->y + button->height, 2);
                 EXPECT_TRUE(kit::choosePopupEntry(pick.entry));
             }});
        // The count is tested in the condition and not in the action, so the script waits for the
        // ticks to settle after the menu closes. `pick` is copied because the loop is over by
        // then.
        steps.push_back({"the ticks after " + pick.entry,
                         [&, pick] {
                             return grid() && ticked(*grid()) ==
                                                  (pick.allTicked ? grid()->lst.ListCount() : 0);
                         },
                         [] {}});
    }
    steps.push_back({"close the grid", [&] { return grid() != nullptr; },
                     [&] {
                         auto& w = *grid();
                         kit::click(w, w.cmdClose);
                     }});
    steps.push_back(
        {"the employee list is back", [] { return readyWindow("FrmDeclarationEmployeeList"); },
         [] {
             auto& w = *readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
             kit::click(w, w.cmdClose);
         }});
    steps.push_back({"the employee list is closed",
                     [] { return !readyWindow("FrmDeclarationEmployeeList"); }, [] {}});
    EXPECT_EQ(tour(std::move(steps)), "");
}

// The Tools menus of the two selection dialogs of a projection: the
// constraint dialog's (on its branch list) and the employee dialog's. Each
// entry ticks the rows it names; the dialogs are then cancelled.
TEST_F(GuiPopupMenuTest, TheSelectionToolsTickTheRowsTheyName) {
    auto constraints = [] { return readyWindow<FrmSelectConstraints>("FrmSelectConstraints"); };
    auto employees = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    // The rows ticked, by their place from 1 ("All ..." is row 1).
    auto ticks = [](ui::ListView& list) {
        std::vector<int> rows;
        for (int i = 1; i <= list.count(); ++i)
            if (list.item(i).Checked()) rows.push_back(i);
        return rows;
    };
    // Rows 1 to `count` without `left`, in rising order like the result of `ticks`, so the two
    // compare directly: allBut(4, 1) is {2, 3, 4}.
    auto allBut = [](int count, int left) {
        std::vector<int> rows;
        for (int i = 1; i <= count; ++i)
            if (i != left) rows.push_back(i);
        return rows;
    };
    struct Pick {
        std::string entry;
        std::function<bool(ui::ListView&)> holds;  // what the list shows after it
    };
    // Row 1 stands for all the branches, so it is ticked alone or left out. With 4 rows the picks
    // give {1}, {2, 3, 4}, {1}, {2, 3, 4}. The second Deselect All is needed: straight after
    // Select All the list would already show what Revert is expected to leave.
    const std::vector<Pick> branchPicks = {
        {"&Deselect All", [&](ui::ListView& l) { return ticks(l) == std::vector<int>{1}; }},
        {"&Select All", [&](ui::ListView& l) { return ticks(l) == allBut(l.count(), 1); }},
        {"&Deselect All", [&](ui::ListView& l) { return ticks(l) == std::vector<int>{1}; }},
        {"&Revert", [&](ui::ListView& l) { return ticks(l) == allBut(l.count(), 1); }},
    };
    // Filled by the third employee check and read by the fourth, so those two must keep their
    // order. The picks are copied into the steps, but the copies still refer to this one vector.
    std::vector<int> deducted;  // the rows "Select TDS Deducted Employees" ticked
    // Select All here leaves row 1 ticked alone, where the same entry in the branch list ticks the
    // rows after it; the expected rows cannot be shared between the two dialogs.
    const std::vector<Pick> employeePicks = {
        {"&Select All", [&](ui::ListView& l) { return ticks(l) == std::vector<int>{1}; }},
        {"&Revert", [&](ui::ListView& l) { return ticks(l) == allBut(l.count(), 1); }},
        {"Select TDS Deducted Employees",
         [&](ui::ListView& l) {
             deducted = ticks(l);
             // Some employees but not all: of 10 rows, 9 are employees, so 1 to 8 of them may be
             // ticked. Rows come in rising order, so looking at the front is enough to rule out
             // row 1. The upper bound also rejects the ticks left by the Revert before it.
             return !deducted.empty() && deducted.front() != 1 &&
                    deducted.size() < static_cast<std::size_t>(l.count() - 1);
         }},
        {"Select No TDS Deducted Employees",
         [&](ui::ListView& l) {
             // The two picks together must name each employee exactly once. With 6 rows, {2, 4}
             // and {3, 5, 6} join to {2, 3, 4, 5, 6}; a row in both would appear twice and a row
             // in neither would be absent, and either makes the comparison fail.
             std::vector<int> both = ticks(l);
             both.insert(both.end(), deducted.begin(), deducted.end());
             std::sort(both.begin(), both.end());
             return both == allBut(l.count(), 1);
         }},
    };
    std::vector<kit::Step> steps = {
        {"the host window is up", [] { return kit::hostWindowOpen(); },
         [] { kit::chooseHostMenuEntry("&Projection..."); }},
        {"the projection window is up", [] { return readyWindow("FrmProjection"); },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.CmdProjection);
         }},
    };
    // The dialogs do not exist while the steps are built, so the window, button and list are
    // passed as functions called later. The closures copy them, since the parameters are gone once
    // pickAll returns.
    auto pickAll = [&](const std::string& dialog, const std::vector<Pick>& picks,
                       std::function<ui::Form*()> window, std::function<ui::CommandButton&()> tools,
                       std::function<ui::ListView&()> list) {
        for (const Pick& pick : picks) {
            steps.push_back({dialog + " is up for " + pick.entry, [window] { return window(); },
                             [window, tools] { kit::click(*window(), tools()); }});
            steps.push_back({"its tools menu is open", popupOpen, [pick] {
                                 EXPECT_TRUE(kit::choosePopupEntry(pick.entry)) << pick.entry;
                             }});
            // window() is tested before list() is called, because list() dereferences the dialog
            // without a check of its own.
            steps.push_back({"the ticks after " + pick.entry,
                             [window, list, pick] { return window() && pick.holds(list()); },
                             [] {}});
        }
    };
    // The return types are spelled out because a lambda without them would return the button or
    // list by value, not a reference to the control in the dialog.
    pickAll(
        "the constraint dialog", branchPicks, [&]() -> ui::Form* { return constraints(); },
        [&]() -> ui::CommandButton& { return constraints()->CmbToolsBranches; },
        [&]() -> ui::ListView& { return constraints()->LstBranches; });
    // Submitted, not cancelled, because the steps for the employee dialog come next. The last
    // Revert has left the branches after row 1 ticked.
    steps.push_back({"the constraints are submitted", [&] { return constraints() != nullptr; },
                     [&] { kit::click(*constraints(), constraints()->CmdSubmit); }});
    pickAll(
        "the employee dialog", employeePicks, [&]() -> ui::Form* { return employees(); },
        [&]() -> ui::CommandButton& { return employees()->CmdSelect; },
        [&]() -> ui::ListView& { return employees()->LstEmployees; });
    steps.push_back({"the employee dialog is cancelled", [&] { return employees() != nullptr; },
                     [&] { kit::click(*employees(), employees()->CmdCancel); }});
    steps.push_back({"the projection window is back", [] { return readyWindow("FrmProjection"); },
                     [] {
                         auto& w = *readyWindow<FrmProjection>("FrmProjection");
                         kit::click(w, w.cmdCancel);
                     }});
    // Waits until the projection window is gone before tour's own last step closes the host
    // window.
    steps.push_back(
        {"the projection window is closed", [] { return !readyWindow("FrmProjection"); }, [] {}});
    EXPECT_EQ(tour(std::move(steps)), "");
}

}  // namespace
}  // namespace tds::app
