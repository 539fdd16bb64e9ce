// The employee dialog and its list loading, driven by a scripted user on a
// real company database and Temp DB with several payroll months.
#include "selection/frm_select_employees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/os/settings_store.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/pay_codes.h"
#include "selection/selection_fixture_test.h"

namespace tds {
namespace {

using selection_test::SelectionTest;
using tds::testing::rowsText;

using Script = std::function<void(FrmSelectEmployees&)>;

// Tests fill the input fields of `dialog`, show it with a script and read the results from it. The
// default range is the twelve months from April 2015 to March 2016, and AOPId starts empty, so the
// load turns it into 'P' unless a test sets it.
class EmployeeDialogTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        addEmployer();
        dialog.FromMonths = true;
        dialog.FromMonth = "201504";
        dialog.ToMonth = "201603";
    }
    void TearDown() override {
        // Ok merely hides the dialog, so it is usually still loaded here, whereas Cancel has
        // already unloaded it. It goes before the base fixture is taken down.
        if (dialog.Loaded()) dialog.Unload();
        SelectionTest::TearDown();
    }
    // Shows the dialog; `act` plays the person, who then presses OK.
    void runOk(const Script& act = {}) {
        // A failed ASSERT inside `act` returns from `act` alone, so Ok is still clicked and
        // ShowModal can return.
        driver->whenModal<FrmSelectEmployees>(
            "FrmSelectEmployees",
            [&](FrmSelectEmployees& f) {
                if (act) act(f);
                f.CmdOk.click();
            },
            1);
        dialog.ShowModal();
    }
    // The list as "id" per employee row, "*" before ticked rows, "ALL" for the All row.
    std::string rows() {
        std::string text;
        for (int i = 1; i <= dialog.LstEmployees.count(); ++i) {
            ui::ListItem& row = dialog.LstEmployees.item(i);
            if (!text.empty()) text += ",";
            // The All row is recognised by its key, so the text stays right after a sort has moved
            // it.
            text += (row.Checked() ? "*" : "") +
                    (row.Key() == kAllEmployees ? std::string("ALL") : row.SubItems(1));
        }
        return text;
    }
    // Looking the row up by key keeps the scripts independent of the sort order.
    ui::ListItem& employee(const std::string& id) {
        return dialog.LstEmployees.item("QelvarKey" + id);
    }
    FrmSelectEmployees dialog;
};

// With P1 among the pay codes the full-and-final employee E3 is listed as well; the tests that run
// with 'P' alone do not see E3.
TEST_F(EmployeeDialogTest, OpensOnEveryEmployeePaidInTheYear) {
    dialog.AOPId = "'P','P1'";
    runOk([this](FrmSelectEmployees& f) {
        EXPECT_EQ(f.Caption(), "Select Employees");
        // E2 has a disabled grade, E4 no Employee row, E5 pay only in a month
        // whose data file is missing; E1 paid twice is listed once.
        EXPECT_EQ(rows(), "*ALL,E1,E10,E3,O'Neil");
        EXPECT_EQ(employee("E1").Text(), "Asha K Rao");
        EXPECT_EQ(employee("E10").Text(), "Binu  Nair");
        // Without a report name there are no variants to offer, so the box is hidden and
        // ReportName stays empty after Ok.
        EXPECT_FALSE(f.CmbReportType.Visible());
        EXPECT_TRUE(f.CmdOk.Enabled());
        EXPECT_EQ(f.LstEmployees.StripeColor(), ui::RGB(225, 236, 236));
        EXPECT_DOUBLE_EQ(f.LstEmployees.column(1).width, 6735 * 69 / 100.0);
    });
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_TRUE(dialog.Loaded());  // hidden: its caller reads the results and unloads it
    // The checked All row is written out as the listed ids, in list order, and the apostrophe in
    // O'Neil is doubled.
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'E1','E10','E3','O''Neil')");
    EXPECT_EQ(dialog.ReportName, "");
}

// The four ways the system opens the selection, from the constraint dialog on.
TEST_F(EmployeeDialogTest, OpeningRoutinesGetTheirEmployeesAndReport) {
    addReportFile("RptProjection.rpt");
    addReportFile("RptProjection2.rpt");
    vb::Collection codes = GetPaymentTypeCollection();
    struct Case {
        const char* caller;
        EmployeeSelectionRequest request;
        std::string employees;
        std::string reportName;
    };
    // E3 separates the cases: it appears when the codes include 'P1' or when the request's third
    // field is true. The other two cases come down to 'P', given or by default, and leave it out.
    const Case cases[] = {
        {"projection",
         {payCodeList(codes), "RptProjection", false},
         " where EmpId in ( 'E1','E10','E3','O''Neil')",
         "rptPROJECTION"},
        {"challan filter", {"'P'", "", false}, " where EmpId in ( 'E1','E10','O''Neil')", ""},
        {"certificates", {"", "", true}, " where EmpId in ( 'E1','E10','E3','O''Neil')", ""},
        {"declaration report", {"", "", false}, " where EmpId in ( 'E1','E10','O''Neil')", ""},
    };
    EXPECT_EQ(payCodeList(codes), "'P','P1'");
    for (const auto& c : cases) {
        // Both scripts are registered up front because SelectEmployeesForRun shows the two dialogs
        // one after the other within a single call.
        driver->whenModal<FrmSelectConstraints>(
            "FrmSelectConstraints", [](FrmSelectConstraints& f) { f.CmdSubmit.click(); }, 1);
        driver->whenModal<FrmSelectEmployees>(
            "FrmSelectEmployees", [](FrmSelectEmployees& f) { f.CmdOk.click(); }, 1);
        EmployeeSelection chosen = SelectEmployeesForRun(c.request);
        EXPECT_FALSE(chosen.cancelled) << c.caller;
        EXPECT_EQ(chosen.employees, c.employees) << c.caller;
        EXPECT_EQ(chosen.reportName, c.reportName) << c.caller;
    }
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(EmployeeDialogTest, CancelInEitherDialogEndsTheSelection) {
    // No script is registered for the employee dialog in this half, so the call has to end with
    // the first dialog.
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& f) { f.CmdCancel.click(); }, 1);
    EXPECT_TRUE(SelectEmployeesForRun({}).cancelled);
    driver->whenModal<FrmSelectConstraints>(
        "FrmSelectConstraints", [](FrmSelectConstraints& f) { f.CmdSubmit.click(); }, 1);
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees", [](FrmSelectEmployees& f) { f.CmdCancel.click(); }, 1);
    EXPECT_TRUE(SelectEmployeesForRun({}).cancelled);
}

// The two lists apply together: an employee must match both the branch and the grade, which leaves
// E1.
TEST_F(EmployeeDialogTest, ConstraintsNarrowTheMonthRecords) {
    dialog.Branches = "'B01'";
    dialog.Grades = "'G1'";
    runOk([this](FrmSelectEmployees&) { EXPECT_EQ(rows(), "*ALL,E1"); });
}

// With no constraint list, the disabled grades and the full-and-final rule
// are the only conditions and still make a valid statement.
TEST_F(EmployeeDialogTest, GradeAndFullAndFinalConditionsStandAlone) {
    // The fragment opens with "and" although no constraint list comes before it. Dropping G2
    // removes O'Neil from the usual E1, E10 and O'Neil.
    context().DisabledGradesFilter = " and GCode <> 'G9' and GCode <> 'G2'";
    runOk([this](FrmSelectEmployees& f) {
        // The script runs after the load, so it already sees the default pay code.
        EXPECT_EQ(f.AOPId, "'P'");
        EXPECT_EQ(rows(), "*ALL,E1,E10");
    });
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(EmployeeDialogTest, TickedEmployeesAloneRunAsTheProjectionFilter) {
    runOk([this](FrmSelectEmployees& f) {
        // The first tick on an employee clears the All row, which would otherwise still stand for
        // everyone.
        f.LstEmployees.userCheck(employee("O'Neil"), true);
        EXPECT_FALSE(f.allEmployeesRow()->Checked());
        f.LstEmployees.userCheck(employee("E10"), true);
    });
    // Ids follow the list and not the order of ticking: O'Neil was ticked first but comes second.
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'E10','O''Neil')");
    // The fragment begins with a blank and can be appended directly to a table name. It is run
    // here against both databases, because both hold tables with an EmpId column.
    EXPECT_EQ(
        rowsText(*dbs.company, "select EmpId from Employee" + dialog.Employees + " order by EmpId"),
        "E10;O'Neil");
    EXPECT_EQ(rowsText(*dbs.temp, "select distinct EmpId from PayMaster201504" + dialog.Employees +
                                      " order by EmpId"),
              "E10;O'Neil");
}

TEST_F(EmployeeDialogTest, NothingTickedMeansEveryEmployee) {
    runOk([this](FrmSelectEmployees& f) {
        f.LstEmployees.userCheck(*f.allEmployeesRow(), false);  // cannot be cleared by clicking
        EXPECT_TRUE(f.allEmployeesRow()->Checked());
        f.LstEmployees.userCheck(employee("E1"), true);
        // Removing the last tick does not check the All row again, so the list ends with no mark
        // at all.
        f.LstEmployees.userCheck(employee("E1"), false);
        EXPECT_EQ(rows(), "ALL,E1,E10,O'Neil");
    });
    // The single blank adds no condition when it is appended to a statement.
    EXPECT_EQ(dialog.Employees, " ");
}

TEST_F(EmployeeDialogTest, ToolsSelectAllAndRevert) {
    runOk([this](FrmSelectEmployees& f) {
        f.LstEmployees.userCheck(employee("E10"), true);
        // Each menu entry needs the menu open, so the script clicks the Tools button again before
        // each pick.
        f.CmdSelect.click();
        EXPECT_TRUE(f.Tools.poppedUp());
        EXPECT_DOUBLE_EQ(f.Tools.popupX(), f.CmdSelect.Left());
        // E10 alone was ticked, so flipping gives E1 and O'Neil.
        f.Revert.click();
        EXPECT_EQ(rows(), "ALL,*E1,E10,*O'Neil");
        f.CmdSelect.click();
        f.SelectAll.click();
        EXPECT_EQ(rows(), "*ALL,E1,E10,O'Neil");
        f.CmdSelect.click();
        // Starting from the All row, Revert ticks each employee instead of flipping.
        f.Revert.click();
        EXPECT_EQ(rows(), "ALL,*E1,*E10,*O'Neil");
        f.CmdSelect.click();
        // A second Revert flips the three ticks off and leaves the All row clear, which gives the
        // blank result.
        f.Revert.click();
    });
    EXPECT_EQ(dialog.Employees, " ");
}

// Sorting moves the All row among the employees; it keeps its meaning.
TEST_F(EmployeeDialogTest, SortedListKeepsTheAllRowByItsKey) {
    runOk([this](FrmSelectEmployees& f) {
        f.LstEmployees.userColumnClick(1);  // Name: the sort column already, so descending
        EXPECT_EQ(rows(), "O'Neil,E10,E1,*ALL");
        // Changing the column keeps the order, so this click sorts by id but still descending; the
        // next click on the same column turns it to ascending.
        f.LstEmployees.userColumnClick(2);  // Emp Id, keeping the descending order
        EXPECT_EQ(rows(), "O'Neil,E10,E1,*ALL");
        f.LstEmployees.userColumnClick(2);
        EXPECT_EQ(rows(), "*ALL,E1,E10,O'Neil");
        // The first click returns to the name column in ascending order and the second reverses
        // it, which puts O'Neil in row 1, where the All row stood at the start.
        f.LstEmployees.userColumnClick(1);
        f.LstEmployees.userColumnClick(1);
        f.LstEmployees.userCheck(f.LstEmployees.item(1), true);  // O'Neil, now first
        EXPECT_EQ(rows(), "*O'Neil,E10,E1,ALL");
        // Checking the All row clears the tick on O'Neil, although the row is now the last one.
        f.LstEmployees.userCheck(*f.allEmployeesRow(), true);
        EXPECT_EQ(rows(), "O'Neil,E10,E1,*ALL");
    });
    // The ids are collected in the order shown, here descending.
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'O''Neil','E10','E1')");
}

TEST_F(EmployeeDialogTest, FindWrapsAroundTheList) {
    runOk([](FrmSelectEmployees& f) {
        auto selectedId = [&f] {
            ui::ListItem* row = f.LstEmployees.SelectedItem();
            return row ? row->SubItems(1) : std::string("none");
        };
        // With an untouched name box the search goes to the ids and looks for the text "<< Emp ID
        // >>", which none of them contains.
        f.cmdSearch.click();  // both boxes at their placeholders
        EXPECT_EQ(selectedId(), "none");

        f.txtSearchEmpCode.focus();
        EXPECT_EQ(f.txtSearchEmpCode.Text(), "");
        // The lower-case text fits both E1 and E10, because case is ignored and a part of the id
        // is enough.
        f.txtSearchEmpCode.typeText("e1");
        std::vector<std::string> found;
        for (int i = 0; i < 4; ++i) {
            f.cmdSearch.click();
            found.push_back(selectedId());
            EXPECT_EQ(f.LstEmployees.visibleItem(), f.LstEmployees.SelectedItem());
        }
        EXPECT_EQ(found, (std::vector<std::string>{"E1", "E10", "E1", "E10"}));

        f.txtSearchEmpName.focus();  // the id box loses the focus and keeps its text
        EXPECT_EQ(f.txtSearchEmpCode.Text(), "e1");
        // The typed name wins over the "e1" still standing in the id box.
        f.txtSearchEmpName.typeText("o'n");
        f.cmdSearch.click();
        EXPECT_EQ(selectedId(), "O'Neil");
        // An emptied name box gets its placeholder back when the focus leaves it, and the id box
        // selects its kept text on entry.
        f.txtSearchEmpName.enterText("");
        f.txtSearchEmpCode.focus();
        EXPECT_EQ(f.txtSearchEmpName.Text(), "<< Emp Name >>");
        EXPECT_EQ(f.txtSearchEmpCode.SelText(), "e1");
    });
}

// The dialog opens on the list, where Enter is Ok; Enter on Find runs Find
// and leaves the dialog open.
TEST_F(EmployeeDialogTest, EnterOnFindFindsAndOnTheListIsOk) {
    // The script is registered directly instead of through runOk, which would click Ok by itself
    // and hide whether Enter does it.
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees",
        [](FrmSelectEmployees& f) {
            // Activation puts the focus on the list, not on the first control in tab order.
            EXPECT_EQ(f.ActiveControl(), &f.LstEmployees);
            f.txtSearchEmpCode.focus();
            f.txtSearchEmpCode.typeText("E10");
            f.pressKey(ui::vbKeyTab);
            ASSERT_EQ(f.ActiveControl(), &f.cmdSearch);
            // While a button has the focus Enter presses that button and not the default one, so
            // the dialog stays visible.
            f.pressKey(ui::vbKeyReturn);
            ASSERT_TRUE(f.Visible());
            ASSERT_NE(f.LstEmployees.SelectedItem(), nullptr);
            EXPECT_EQ(f.LstEmployees.SelectedItem()->SubItems(1), "E10");
            f.LstEmployees.userCheck(*f.LstEmployees.SelectedItem(), true);
            // Back on the list, Enter reaches the default button; it is what ends this dialog.
            f.LstEmployees.focus();
            f.pressKey(ui::vbKeyReturn);
        },
        1);
    dialog.ShowModal();
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'E10')");
}

// Right after Find (the focus still on it), Space ticks the row found, and
// again after Enter found the next; once the focus has left Find and come
// back, Space presses Find and ticks nothing.
TEST_F(EmployeeDialogTest, SpaceRightAfterFindTicksTheRowFound) {
    // The list is captured at two moments inside the script and compared after the dialog has
    // closed.
    std::string afterFind, afterLeaving;
    runOk([&](FrmSelectEmployees& f) {
        f.txtSearchEmpCode.focus();
        f.txtSearchEmpCode.typeText("e1");
        f.cmdSearch.click();
        ASSERT_EQ(f.ActiveControl(), &f.cmdSearch);
        // This Space ticks E1; Enter then runs Find again, which moves to E10, and the next Space
        // ticks that row.
        f.pressKey(ui::vbKeySpace);
        f.pressKey(ui::vbKeyReturn);
        f.pressKey(ui::vbKeySpace);
        afterFind = rows();
        // Leaving Find clears the found key, so coming back with Shift+Tab does not restore the
        // ticking by Space.
        f.pressKey(ui::vbKeyTab);
        f.pressKey(ui::vbKeyTab, ui::vbShiftMask);
        ASSERT_EQ(f.ActiveControl(), &f.cmdSearch);
        f.pressKey(ui::vbKeySpace);
        afterLeaving = rows();
        EXPECT_EQ(f.LstEmployees.SelectedItem()->SubItems(1), "E1") << "Space pressed Find";
    });
    EXPECT_NE(afterFind.find(",*E1,"), std::string::npos) << afterFind;
    EXPECT_NE(afterFind.find(",*E10"), std::string::npos) << afterFind;
    // Exactly two marks means that the All row lost its own when E1 was ticked.
    EXPECT_EQ(std::count(afterFind.begin(), afterFind.end(), '*'), 2) << afterFind;
    EXPECT_EQ(afterLeaving, afterFind);
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'E1','E10')");
}

TEST_F(EmployeeDialogTest, TicksByTaxDeducted) {
    // E1 had tax only in March 2015, a month of the year only from March to February.
    schema::createMonthTables(*dbs.temp, "201503");
    insertRow(*dbs.temp, "PayrollData", {{"Monthval", 201503}});
    insertRow(*dbs.temp, "PayDetails201503", {{"EmpId", "E1"}, {"DT30", 100.0}});
    struct Case {
        bool marchToFeb;
        bool tick;
        std::string rows;
    };
    // Each pick sets all the marks afresh, so the expected rows do not depend on the case before.
    // E1's tax of March 2015 lies outside April to March, but inside March to February, where E1
    // joins E10.
    const Case cases[] = {
        {false, true, "ALL,E1,*E10,O'Neil"},
        {false, false, "ALL,*E1,E10,*O'Neil"},
        {true, true, "ALL,*E1,*E10,O'Neil"},
    };
    runOk([&](FrmSelectEmployees& f) {
        for (const auto& c : cases) {
            // The setting changes while the dialog is open, so it has to be read at the moment the
            // menu entry is picked.
            context().TdsMarchToFebSetting = c.marchToFeb;
            f.CmdSelect.click();
            (c.tick ? f.mnuSelectTDSDeductedemployees : f.mnuNoTDSDeductedEmployees).click();
            EXPECT_EQ(rows(), c.rows);
        }
        // A column name that is not a plain identifier is refused with a message, and the ticks of
        // the last case, E1 and E10, stay as they were.
        context().T30Column = "DT30] from Employee --";
        f.CmdSelect.click();
        f.mnuSelectTDSDeductedemployees.click();
    });
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "Invalid tax column name: DT30] from Employee -- at line 20");
    EXPECT_EQ(dialog.Employees, " where EmpId in ( 'E1','E10')");
}

TEST_F(EmployeeDialogTest, ReportVariantIsListedAndRemembered) {
    // Of these six files two are listed: the bare report name and the one with a number after it.
    // A letter after the name, another extension or a further suffix keeps a file out.
    for (const char* file : {"RptProjection.rpt", "RptProjection2.rpt", "RptProjection.rpt.verify",
                             "RptProjectionX.rpt", "rptprojection3.txt", "Other.rpt"})
        addReportFile(file);
    dialog.ReportName = "RptProjection";
    runOk([](FrmSelectEmployees& f) {
        ASSERT_EQ(f.CmbReportType.ListCount(), 2);
        // The variant without a number keeps a trailing blank, which Ok removes when it builds the
        // report name.
        EXPECT_EQ(f.CmbReportType.List(0), "PROJECTION ");
        EXPECT_EQ(f.CmbReportType.List(1), "PROJECTION 2");
        EXPECT_EQ(f.CmbReportType.Text(), "PROJECTION ");
        f.CmbReportType.userSelect("PROJECTION 2");
    });
    EXPECT_EQ(dialog.ReportName, "rptPROJECTION2");
    // The setting holds the text as shown, with its blank, under the report name the caller gave
    // and not under the new one.
    EXPECT_EQ(os::GetSetting("Qelvar Tolvana", "ReportChoosenRptProjection", "Format"),
              "PROJECTION 2");

    // A second object with the original report name shows that the choice comes from the stored
    // setting and not from the first dialog.
    FrmSelectEmployees again;
    again.FromMonths = true;
    again.FromMonth = "201504";
    again.ToMonth = "201603";
    again.ReportName = "RptProjection";
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees",
        [](FrmSelectEmployees& f) {
            EXPECT_EQ(f.CmbReportType.Text(), "PROJECTION 2");
            f.CmdOk.click();
        },
        1);
    again.ShowModal();
    EXPECT_EQ(again.ReportName, "rptPROJECTION2");
    // Ok left this dialog hidden but loaded, and TearDown looks after the fixture's own dialog
    // alone, so the test unloads it.
    again.Unload();
}

TEST_F(EmployeeDialogTest, ForgottenOrMissingVariants) {
    addReportFile("RptProjection.rpt");
    // The remembered variant has no file, so the box falls back to the one that exists, and Ok
    // then stores that one.
    os::SaveSetting("Qelvar Tolvana", "ReportChoosenRptProjection", "Format", "PROJECTION 7");
    dialog.ReportName = "RptProjection";
    runOk([](FrmSelectEmployees& f) { EXPECT_EQ(f.CmbReportType.Text(), "PROJECTION "); });
    EXPECT_EQ(dialog.ReportName, "rptPROJECTION");

    FrmSelectEmployees none;  // no file of the report folder qualifies
    none.FromMonths = true;
    none.FromMonth = "201504";
    none.ToMonth = "201603";
    none.ReportName = "RptForm16";
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees", [](FrmSelectEmployees& f) { f.CmdOk.click(); }, 1);
    none.ShowModal();
    // With nothing to choose from, the prefix "rpt" is all that remains.
    EXPECT_EQ(none.ReportName, "rpt");
    // The fallback "absent" does not come back, so Ok has stored the empty text of the box.
    EXPECT_EQ(os::GetSetting("Qelvar Tolvana", "ReportChoosenRptForm16", "Format", "absent"), "");
    none.Unload();
}

TEST_F(EmployeeDialogTest, NoEmployeeLeavesOnlyCancel) {
    const std::pair<const char*, const char*> ranges[] = {{"201601", "201602"},   // no data file
                                                          {"201604", "201504"}};  // reversed
    // A reversed range reads no month, so it ends like a range without data files: the checked All
    // row alone in the list, and Ok disabled.
    for (const auto& [from, to] : ranges) {
        FrmSelectEmployees empty;
        empty.FromMonths = true;
        empty.FromMonth = from;
        empty.ToMonth = to;
        driver->whenModal<FrmSelectEmployees>(
            "FrmSelectEmployees",
            [](FrmSelectEmployees& f) {
                EXPECT_EQ(f.LstEmployees.count(), 1);
                EXPECT_TRUE(f.LstEmployees.item(1).Checked());
                EXPECT_FALSE(f.CmdOk.Enabled());
                // Cancel unloads the dialog itself, so no Unload is needed at the end of the loop.
                f.CmdCancel.click();
            },
            1);
        empty.ShowModal();
        EXPECT_TRUE(empty.Cancelled);
        EXPECT_FALSE(empty.Loaded());
    }
}

TEST_F(EmployeeDialogTest, FullAndFinalPayTypeIsAddedWhenAMonthIsRead) {
    // The table is emptied first so that a row found later must have come from opening the dialog.
    dbs.company->Execute("DELETE FROM SupplimentaryPayments");
    const std::string payments = "select PayMasterCode, FNF from SupplimentaryPayments";
    dialog.FromMonth = "201601";  // no month file in 201601..201602
    dialog.ToMonth = "201602";
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees", [](FrmSelectEmployees& f) { f.CmdCancel.click(); }, 1);
    dialog.ShowModal();
    // Opening the dialog over a range without month files has written nothing.
    EXPECT_EQ(rowsText(*dbs.company, payments), "");

    FrmSelectEmployees reading;
    reading.FromMonths = true;
    reading.FromMonth = "201504";
    reading.ToMonth = "201603";
    driver->whenModal<FrmSelectEmployees>(
        "FrmSelectEmployees", [](FrmSelectEmployees& f) { f.CmdCancel.click(); }, 1);
    reading.ShowModal();
    EXPECT_EQ(rowsText(*dbs.company, payments), "P1|True");
}

TEST_F(EmployeeDialogTest, OnlyTheFirstMonthsFailureStopsTheDialog) {
    // June 2015 is a later month of the range; its missing table costs none of the employees, who
    // are found through the other months.
    dbs.temp->Execute("DROP TABLE PayMaster201506");
    runOk([this](FrmSelectEmployees&) { EXPECT_EQ(rows(), "*ALL,E1,E10,O'Neil"); });

    // April 2015 is the first month of the range, and its failure leaves ShowModal as an
    // exception. No script is registered, since the load fails before a person could act.
    dbs.temp->Execute("DROP TABLE PayMaster201504");
    FrmSelectEmployees failing;
    failing.FromMonths = true;
    failing.FromMonth = "201504";
    failing.ToMonth = "201603";
    EXPECT_THROW(failing.ShowModal(), vb::VbError);
    // The failed load must not leave a half-opened dialog behind.
    EXPECT_FALSE(failing.Loaded());
}

}  // namespace
}  // namespace tds
