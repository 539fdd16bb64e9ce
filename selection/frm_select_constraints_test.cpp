// The constraint dialog driven by a scripted user on a real Temp DB.
#include "selection/frm_select_constraints.h"

#include <gtest/gtest.h>

#include <functional>

#include "selection/selection_fixture_test.h"

namespace tds {
namespace {

using selection_test::SelectionTest;

// Each test shows the member `dialog` through run and then reads the results from that same
// object, which keeps its result strings after it has unloaded itself.
class ConstraintDialogTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        addMasters();
    }
    // Shows a new dialog; `act` plays the person before `finish` (OK unless told).
    void run(const std::function<void(FrmSelectConstraints&)>& act, bool ok = true) {
        // The script is registered before ShowModal because ShowModal does not return until the
        // dialog has closed. For the same reason the lambda may hold `act` and `ok` by reference.
        driver->whenModal<FrmSelectConstraints>(
            "FrmSelectConstraints",
            [&](FrmSelectConstraints& f) {
                act(f);
                (ok ? f.CmdSubmit : f.CmdCancel).click();
            },
            1);
        dialog.ShowModal();
        EXPECT_FALSE(dialog.Loaded());
    }
    static ui::ListItem& row(ui::ListView& list, const std::string& code) {
        return list.item("QelvarKey" + code);
    }
    FrmSelectConstraints dialog;
};

// Codes come in the order of the descriptions: Agra is B02, Mumbai B03 and Pune B01. With the All
// row still checked, OK spells out the codes instead of leaving the list empty.
TEST_F(ConstraintDialogTest, OkAtOnceGivesEveryCodeByDescription) {
    run([](FrmSelectConstraints& f) {
        EXPECT_EQ(f.Caption(), "Select Employee Constraints :");
        EXPECT_EQ(f.LstDepartments.item(1).Text(), "All Departements");
        EXPECT_TRUE(f.LstRegion.item(1).Checked());
        EXPECT_EQ(f.LstGrades.StripeColor(), ui::RGB(225, 236, 236));
    });
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_EQ(dialog.Branches, "'B02','B03','B01'");
    EXPECT_EQ(dialog.BranchNames, "Agra,Mumbai,Pune");
    EXPECT_EQ(dialog.Departments, "'DP1','DP2'");
    EXPECT_EQ(dialog.Grades, "'G2','G1'");  // G9 is disabled by the host
    EXPECT_EQ(dialog.Designations, "'D01'");
    EXPECT_EQ(dialog.Regions, "'R3','R2','R1'");
}

// The filter is an SQL fragment that opens with its own "and" and may carry several conditions;
// excluding G9 and G2 leaves G1.
TEST_F(ConstraintDialogTest, DisabledGradesWithTwoConditionsStillListTheOthers) {
    context().DisabledGradesFilter = " and GCode <> 'G9' AND GCode <> 'G2'";
    run([](FrmSelectConstraints&) {});
    EXPECT_EQ(dialog.Grades, "'G1'");
    EXPECT_TRUE(driver->msgBoxes().empty());

    // An empty filter excludes nothing, so G9 comes back, in first place.
    context().DisabledGradesFilter = "";
    FrmSelectConstraints again;
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& f) { f.CmdSubmit.click(); }, 1);
    again.ShowModal();
    EXPECT_EQ(again.Grades, "'G9','G2','G1'");
}

TEST_F(ConstraintDialogTest, ChosenBranchesAndNoneAtAll) {
    run([](FrmSelectConstraints& f) {
        f.LstBranches.userCheck(row(f.LstBranches, "B03"), true);
        EXPECT_FALSE(f.LstBranches.item(1).Checked());
        // Ticking DP2 clears the All row, and unticking it does not bring that row back; a checked
        // All row would have given 'DP1','DP2' instead of an empty list.
        f.LstDepartments.userCheck(row(f.LstDepartments, "DP2"), true);
        f.LstDepartments.userCheck(row(f.LstDepartments, "DP2"), false);
    });
    EXPECT_EQ(dialog.Branches, "'B03'");
    EXPECT_EQ(dialog.Departments, "");  // nothing checked: every department
    EXPECT_EQ(dialog.Grades, "'G2','G1'");
}

TEST_F(ConstraintDialogTest, RegionsNarrowTheBranches) {
    run([](FrmSelectConstraints& f) {
        f.LstRegion.userCheck(row(f.LstRegion, "R3"), true);  // a region without branches
        // R3 has no branch, so the reload leaves the All row alone; R1 later gives three rows, the
        // All row plus B03 and B01.
        EXPECT_EQ(f.LstBranches.count(), 1);
        EXPECT_TRUE(f.LstBranches.item(1).Checked());
        f.LstRegion.userCheck(row(f.LstRegion, "R3"), false);
        f.LstRegion.userCheck(row(f.LstRegion, "R1"), true);
        EXPECT_EQ(f.LstBranches.count(), 3);
    });
    EXPECT_EQ(dialog.Branches, "'B03','B01'");
    EXPECT_EQ(dialog.Regions, "'R1'");

    FrmSelectConstraints empty;
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints",
        [](FrmSelectConstraints& f) {
            f.LstRegion.userCheck(row(f.LstRegion, "R3"), true);
            f.CmdSubmit.click();
        },
        1);
    empty.ShowModal();
    // The checked All row stands for the listed branches, and there are none to collect, so
    // Branches stays empty.
    EXPECT_EQ(empty.Branches, "");
}

// One popup menu serves all five lists, so its entries act on the list whose button was clicked
// last.
TEST_F(ConstraintDialogTest, ToolMenuActsOnTheListOfItsButton) {
    run([](FrmSelectConstraints& f) {
        f.CmbToolsBranches.click();
        EXPECT_TRUE(f.mnuselect.poppedUp());
        // With the right-align flag the menu ends at this x, 4425, and spreads to the left of it.
        EXPECT_DOUBLE_EQ(f.mnuselect.popupX(), 4170 + 255);
        EXPECT_DOUBLE_EQ(f.mnuselect.popupY(), 330 + 255);
        EXPECT_EQ(f.mnuselect.popupFlags(), ui::vbPopupMenuRightAlign);
        // Here Select All ticks the branch rows one by one and clears the All row, unlike the
        // employee dialog, where it ticks the All row alone.
        f.SelectAll.click();
        EXPECT_FALSE(f.LstBranches.item(1).Checked());

        f.CmbToolsGrades.click();
        f.Revert.click();  // All row alone -> every grade, All unchecked
        EXPECT_FALSE(f.LstGrades.item(1).Checked());
        EXPECT_TRUE(f.LstGrades.item(2).Checked());
        f.CmbToolsGrades.click();
        f.Revert.click();  // back to the All row alone
        EXPECT_TRUE(f.LstGrades.item(1).Checked());
        EXPECT_FALSE(f.LstGrades.item(2).Checked());

        f.CmbToolsDepartments.click();
        f.DeselectAll.click();
        EXPECT_TRUE(f.LstDepartments.item(1).Checked());

        // A menu entry is picked only from an open menu.
        EXPECT_THROW(f.Revert.click(), ui::ScriptError);
    });
    EXPECT_EQ(dialog.Branches, "'B02','B03','B01'");
    EXPECT_EQ(dialog.Grades, "'G2','G1'");
}

// An empty list also means "no restriction", so a caller has to look at Cancelled before it reads
// the code lists.
TEST_F(ConstraintDialogTest, CancelKeepsTheListsEmpty) {
    run([](FrmSelectConstraints& f) { f.LstBranches.userCheck(row(f.LstBranches, "B01"), true); },
        false);
    EXPECT_TRUE(dialog.Cancelled);
    EXPECT_EQ(dialog.Branches, "");
    EXPECT_EQ(dialog.Grades, "");
}

TEST_F(ConstraintDialogTest, OnlyOneRegionKeepsExactlyTheClickedRegion) {
    dialog.OnlyOneRegion = true;
    run([](FrmSelectConstraints& f) {
        // The three rows are the regions themselves, without an All row; the four branch rows are
        // the All row and three branches.
        EXPECT_EQ(f.LstRegion.count(), 3);
        EXPECT_EQ(f.LstBranches.count(), 4);  // every branch until a region is clicked
        f.LstRegion.userCheck(row(f.LstRegion, "R2"), true);
        // Clicking the checked region again cannot clear it, so one region stays chosen.
        f.LstRegion.userCheck(row(f.LstRegion, "R2"), false);
        EXPECT_TRUE(row(f.LstRegion, "R2").Checked());
        EXPECT_FALSE(f.LstRegion.item(1).Checked());
        EXPECT_EQ(f.LstBranches.count(), 2);
    });
    EXPECT_EQ(dialog.Regions, "'R2'");
    EXPECT_EQ(dialog.Branches, "'B02'");
}

// The row key holds the code as stored, B'4, while the result doubles the apostrophe so that the
// code stays one SQL literal.
TEST_F(ConstraintDialogTest, CodesWithApostrophesComeBackDoubled) {
    addMaster("Branch", {{"BCode", "B'4"}, {"BDescription", "Zeta"}, {"RegCode", "R1"}});
    run([](FrmSelectConstraints& f) { f.LstBranches.userCheck(row(f.LstBranches, "B'4"), true); });
    EXPECT_EQ(dialog.Branches, "'B''4'");
}

}  // namespace
}  // namespace tds
