// The motor-car inputs, one employee's declaration list and the declaration
// employee list, driven headlessly.
#include <gtest/gtest.h>

#include <array>

#include "challans/frm_tds_refunds.h"
#include "declarations/declaration_fixture_test.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "declarations/frm_perks_motar_car.h"
#include "declarations/motor_car_records.h"
#include "projection_windows/frm_projection_information.h"
#include "projection_windows/frm_rent_free_accomdation.h"

namespace tds::declarations_test {
namespace {

using MotorCarTest = DeclarationTest;

// Checks the record functions without the window: index 0 of the array must reach the columns
// ending in _1, and a second save must replace the values in the same row.
TEST_F(MotorCarTest, SavedMonthsGoToTheirCalendarColumnsInOneRow) {
    std::array<MotorCarMonth, 12> months;
    MotorCarMonth& january = months[0];
    // The values follow the member order of MotorCarMonth: used, owner 1, cubic 0, driver 1, usage
    // 2, then the two amounts. The query below selects its columns in that same order, so the
    // expected text reads alike.
    january = {true, 1, 0, 1, 2, 1800, 250.5};
    months[3].used = true;  // April: nothing chosen in its lists
    saveMotorCarPerks(*dbs.tds, dbs.assessmentYear, "E1", months);
    const std::string t = dbs.yearTable("MotarCar");
    const auto month = [&](const std::string& m) {
        return rowsText(*dbs.tds, "SELECT MotarCarUsed_" + m + ", Owner_" + m + ", Cubic_" + m +
                                      ", Driver_" + m + ", Usage_" + m + ", AmountReimb_" + m +
                                      ", OtherCharges_" + m + " FROM " + t);
    };
    EXPECT_EQ(month("1"), "True|1|0|1|2|1800|250.5");
    // A month that was marked used but has no choices keeps -1 in its four codes, which differs
    // from 0, the first item of a list.
    EXPECT_EQ(month("4"), "True|-1|-1|-1|-1|0|0");
    EXPECT_EQ(month("12"), "False|-1|-1|-1|-1|0|0");

    // Saved again, the employee's row is rewritten, and read back as stored.
    months[0] = MotorCarMonth{};
    // Only January was reset, so April must still be used afterwards, and the count of one row
    // shows that the second save did not add another.
    saveMotorCarPerks(*dbs.tds, dbs.assessmentYear, "E1", months);
    EXPECT_EQ(month("1"), "False|-1|-1|-1|-1|0|0");
    db::Recordset rs = openMotorCarPerks(*dbs.tds, dbs.assessmentYear, "E1");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["MotarCarUsed_4"].toBool(), true);
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT COUNT(*) FROM " + t), "1");
}

// Opens the window twice for the same employee. The first Ok, with nothing entered, must create a
// row of defaults; the second window then starts from that row and changes single months.
TEST_F(MotorCarTest, AnEmptyOkStoresDefaultsAndMonthsGoToTheirColumns) {
    frmPerksMotarCar f;
    f.prpEmpid = "E1";
    // The handler is registered before ShowModal because the window's steps run while that call is
    // in progress.
    driver->whenModal<frmPerksMotarCar>(
        "frmPerksMotarCar",
        [](frmPerksMotarCar& w) {
            EXPECT_EQ(w.lblEmpid.Caption(), "Empid = E1");
            EXPECT_EQ(w.lblCaption[4].Caption(), "April");
            EXPECT_EQ(w.cmbOwner[0].List(0), "Owned/hired by employer ");
            EXPECT_EQ(w.cmbUsage[0].List(1), "Personal/Off Use- Expense met by Employer ");
            w.cmdOk.click();
        },
        1);
    f.ShowModal();
    const std::string t = dbs.yearTable("MotarCar");
    // Picks columns from different months, so a default missing in one part of the year would show
    // up.
    EXPECT_EQ(rowsText(*dbs.tds,
                       "SELECT MotarCarUsed_1, Owner_1, Cubic_4, Driver_12, Usage_3, "
                       "AmountReimb_4, OtherCharges_9 FROM " +
                           t),
              "False|-1|-1|-1|-1|0|0");

    frmPerksMotarCar g;
    g.prpEmpid = "E1";
    driver->whenModal<frmPerksMotarCar>(
        "frmPerksMotarCar",
        [](frmPerksMotarCar& w) {
            // chkSameMonths is not ticked here, so each edit stays in its own row: row 0 reaches
            // the columns ending in _4 and leaves _5 False, while row 9 reaches those ending in
            // _1.
            w.chkVehicle[0].click();                        // April
            w.cmbCubic[9].userSelect("Less than 1.6 Lit");  // January
            // The thousands separator must be understood on saving: the stored amount is 1800.
            w.txtAmtReimb[9].enterText("1,800");
            w.cmdOk.click();
        },
        1);
    g.ShowModal();
    EXPECT_EQ(rowsText(*dbs.tds,
                       "SELECT MotarCarUsed_4, MotarCarUsed_5, Cubic_1, Cubic_4, "
                       "AmountReimb_1 FROM " +
                           t),
              "True|False|1|-1|1800");
}

// Covers the three limits of copyDown: nothing is copied before the box is ticked, rows above the
// edited one are left alone, and the copy ends with row 11, March.
TEST_F(MotorCarTest, SameValueForAllMonthsCopiesDownToMarchOnly) {
    frmPerksMotarCar f;
    f.prpEmpid = "E1";
    driver->whenModal<frmPerksMotarCar>(
        "frmPerksMotarCar",
        [](frmPerksMotarCar& w) {
            w.cmbCubic[0].userSelect("Exceeds 1.6 Lit");  // before ticking: no copy
            EXPECT_EQ(w.cmbCubic[1].ListIndex(), -1);
            w.chkSameMonths.click();
            w.cmbCubic[5].userSelect("Less than 1.6 Lit");  // September
            // Expected positions: row 0 keeps its earlier choice 0, rows 1 to 4 remain at -1, and
            // rows 5 to 11 hold 1 from the September choice.
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ(w.cmbCubic[k].ListIndex(), k == 0 ? 0 : k < 5 ? -1 : 1) << k;
            w.txtAmoutWearTear[10].enterText("250");  // February
            EXPECT_EQ(w.txtAmoutWearTear[11].Text(), "250");
            // January lies above the edited February row, and as no record was loaded its text is
            // still empty rather than a number.
            EXPECT_EQ(w.txtAmoutWearTear[9].Text(), "");
            w.cmdCancel.click();
        },
        1);
    f.ShowModal();
    // The window was left by Cancel, so none of the edits may have created a row.
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT count(*) FROM " + dbs.yearTable("MotarCar")), "0");
}

// Gives the list tests two employees. The base SetUp runs first because the records are added to
// what it prepares. E2 has an empty middle name, which is why the list later shows two spaces in
// "Ravi  Kumar".
class ListTest : public DeclarationTest {
  protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        addMasters();
        addEmployee("E1");
        addEmployee("E2", "Ravi", "", "Kumar");
    }
};

// Walks one record through Modify, a refused Delete and a confirmed one. The declaration of E2 is
// there to show that neither the list nor the deletion reaches another employee.
TEST_F(ListTest, NewModifyAndDeleteKeepTheRightRowCurrent) {
    declare(1, "E1", "T6-4", 100, 0);
    declare(2, "E1", "T14-1-21", 200, 0);
    declare(3, "E2", "T14-1-21", 300, 0);
    frmDecalarationList f;
    f.prpEmpid = "E1";
    driver->whenModal<frmDecalarationDetail>(
        "frmDecalarationDetail",
        [](frmDecalarationDetail& d) {
            EXPECT_EQ(d.prpADM, "M");
            EXPECT_EQ(d.prpFortheCode, "2");
            d.cmbDecalarationType.userSelect("Interest on NSC VIII");
            d.cmdSave.click();
        },
        1);
    // The answers are used in the order given: the first Delete gets No, the second gets Yes.
    driver->answerMsgBox(ui::vbNo, "Do you want to delete this record ");
    driver->answerMsgBox(ui::vbYes, "Do you want to delete this record ");
    driver->whenModal<frmDecalarationList>(
        "frmDecalarationList",
        [this](frmDecalarationList& w) {
            EXPECT_EQ(w.Caption(), "Declaration List");
            ASSERT_EQ(w.EmpList1.rows().size(), 2u);
            EXPECT_FALSE(w.EmpList1.column(0).visible);
            EXPECT_FALSE(w.EmpList1.column(1).visible);
            EXPECT_EQ(w.EmpList1.column("Decalartion").alignment, 1);
            EXPECT_EQ(w.EmpList1.column(3).caption, "Head");
            // Rows come in the database's own order: pick the row of key 2.
            const auto& rows = w.EmpList1.rows();
            const int second = rows[0][1] == "2" ? 0 : 1;
            w.EmpList1.userSelectRow(second);
            w.CmdModify.click();
            // Modify must leave the list on the record it edited, since the Delete that follows
            // acts on the current row. Landing on key 1 would delete the wrong declaration.
            EXPECT_EQ(w.EmpList1.recordset()["TRA_PID"].toString(), "2");
            w.CmdDelete.click();  // No
            // The new type is already stored as T6-4 for key 2 and the amount 200 is kept; the
            // refused deletion removed nothing.
            EXPECT_EQ(stored("Empid = 'E1'"), "1|E1|T6-4|100|0;2|E1|T6-4|200|0");
            w.CmdDelete.click();  // Yes
            EXPECT_EQ(stored(), "1|E1|T6-4|100|0;3|E2|T14-1-21|300|0");
            EXPECT_EQ(w.EmpList1.rows().size(), 1u);
            // After the deletion the remaining record must be current, so that the buttons still
            // have a row to work on.
            EXPECT_TRUE(w.EmpList1.hasCurrentRow());
            w.CmdClose.click();
        },
        1);
    f.ShowModal();
}

// Starts from an empty list, where Modify and Delete have no current row to act on. New then adds
// the first declaration, and the list must show it and make it current without being reopened.
TEST_F(ListTest, AnEmployeeWithoutRowsShowsAnEmptyListAndModifyDoesNothing) {
    frmDecalarationList f;
    f.prpEmpid = "E1";
    driver->whenModal<frmDecalarationDetail>(
        "frmDecalarationDetail",
        [](frmDecalarationDetail& d) {
            d.cmbDecalarationType.userSelect("Interest on NSC VIII");
            d.txtDeclaration.enterText("10");
            d.cmdSave.click();
        },
        1);
    driver->whenModal<frmDecalarationList>(
        "frmDecalarationList",
        [](frmDecalarationList& w) {
            EXPECT_TRUE(w.EmpList1.rows().empty());
            w.CmdModify.click();
            w.CmdDelete.click();
            w.CmdNew.click();
            ASSERT_EQ(w.EmpList1.rows().size(), 1u);
            EXPECT_TRUE(w.EmpList1.hasCurrentRow());
            w.CmdClose.click();
        },
        1);
    f.ShowModal();
    // One row with the amount typed in the detail window proves that the earlier Modify and Delete
    // clicks stored nothing.
    EXPECT_EQ(stored(), "1|E1|T6-4|10|0");
}

// Checks that the chosen employee is handed on to five different windows. Each handler notes the
// id it received and closes its window, so the collected texts prove both the target and the
// order.
TEST_F(ListTest, EmployeeListFollowsTheFilterAndOpensTheEmployeesWindows) {
    addEmployee("E3");
    dbs.company->Execute("UPDATE Employee SET GCode = 'G404' WHERE EmpId = 'E3'");  // no grade
    // Descending order puts E2 in row 0 and E1 in row 1, so selecting row 1 below must lead to E1.
    context().SortKeys = " ORDER BY Employee.EmpId DESC";
    // The handlers hold this vector by reference; they run inside ShowModal, while it is still
    // alive.
    std::vector<std::string> opened;
    driver->whenModal<frmProjectionInformation>(
        "frmProjectionInformation", [&](frmProjectionInformation& w) {
            opened.push_back("settings " + w.prpEmpid() + " " + w.prpEmpPAN());
            w.Unload();
        });
    driver->whenModal<frmRentFreeAccomdation>("frmRentFreeAccomdation",
                                              [&](frmRentFreeAccomdation& w) {
                                                  opened.push_back("rent free " + w.prpEmpid());
                                                  w.Unload();
                                              });
    driver->whenModal<frmTdsAdjustmentList>("frmTdsAdjustmentList", [&](frmTdsAdjustmentList& w) {
        opened.push_back("refunds " + w.prpEmpid);
        w.CmdClose.click();
    });
    driver->whenModal<frmDecalarationList>("frmDecalarationList", [&](frmDecalarationList& w) {
        opened.push_back("declarations " + w.prpEmpid);
        w.CmdClose.click();
    });
    driver->whenModal<frmPerksMotarCar>("frmPerksMotarCar", [&](frmPerksMotarCar& w) {
        opened.push_back("car " + w.prpEmpid);
        w.cmdCancel.click();
    });
    auto& f = ui::defaultInstance<FrmDeclarationEmployeeList>();
    // The filter is set explicitly because WithNoEmployeeTheEmployeeButtonsDoNothing puts a
    // restricting one into the same property of the default instance.
    f.prpALLEmpids = "";
    driver->whenModal<FrmDeclarationEmployeeList>(
        "FrmDeclarationEmployeeList",
        [&](FrmDeclarationEmployeeList& w) {
            EXPECT_EQ(w.Caption(), "Employees Declaration");
            ASSERT_EQ(w.EmployeeList1.rows().size(), 2u);  // E3 has no grade
            EXPECT_EQ(w.EmployeeList1.rows()[0][0], "E2");
            EXPECT_EQ(w.EmployeeList1.rows()[0][1], "Ravi  Kumar");
            EXPECT_EQ(w.EmployeeList1.column(0).caption, "Emp Code");
            EXPECT_TRUE(w.cmdShowDetails.Default());
            w.EmployeeList1.userSelectRow(1);
            // Return triggers the default button, cmdShowDetails, which is why "declarations E1"
            // comes first in the expected list.
            w.pressKey(ui::vbKeyReturn);
            w.cmdProjectionSettings.click();
            w.CmdRentFreeSettings.click();
            w.Command1.click();
            w.cmdShowTdsAdjustment.click();
            EXPECT_TRUE(driver->msgBoxes().empty());
            w.cmdClose.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(opened, (std::vector<std::string>{"declarations E1", "settings E1 ABCPR1234K",
                                                "rent free E1", "car E1", "refunds E1"}));
}

// The filter matches nobody, so the five buttons that need an employee must neither open a window
// nor show a message. The button for all employees still has to work.
TEST_F(ListTest, WithNoEmployeeTheEmployeeButtonsDoNothing) {
    auto& f = ui::defaultInstance<FrmDeclarationEmployeeList>();
    f.prpALLEmpids = " where EmpId in ( 'NOBODY')";
    driver->whenModal<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration",
                                                   [](frmMultipleEntryDeclaration& g) {
                                                       // Two rows are expected although the employee list
                                                       // is empty, as this window goes by the shared filter
                                                       // and not by prpALLEmpids.
                                                       EXPECT_EQ(g.fpGrid.MaxRows(), 2);
                                                       g.cmdClose.click();
                                                   });
    driver->whenModal<FrmDeclarationEmployeeList>(
        "FrmDeclarationEmployeeList",
        [](FrmDeclarationEmployeeList& w) {
            EXPECT_TRUE(w.EmployeeList1.rows().empty());
            for (auto* b : {&w.cmdShowDetails, &w.cmdProjectionSettings, &w.CmdRentFreeSettings,
                            &w.Command1, &w.cmdShowTdsAdjustment})
                b->click();
            w.cmdShowAllDetails.click();  // lists the shared filter's employees
            w.cmdClose.click();
        },
        1);
    f.ShowModal();
    EXPECT_TRUE(driver->msgBoxes().empty());
}

}  // namespace
}  // namespace tds::declarations_test
