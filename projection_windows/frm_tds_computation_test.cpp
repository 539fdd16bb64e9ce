/*
 * Drives the computation window from a script, as a person would, over a small company database
 * and its temp database. The fixture sets up the employees, one paid month and the host's filter;
 * inWindow opens the window modally, runs the script and closes the window, so checks after it see
 * the state that is left behind. What the grid shows, what is printed and what is exported are
 * held against the lines a run leaves in NewProjection1 or against fixed texts. The failure tests
 * break a table or fill a disk before the window opens, because opening already computes the first
 * employee.
 */
#include "projection_windows/frm_tds_computation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/frm_crystal_report_preview.h"
#include "core/table_services.h"
#include "platform/os/clock.h"
#include "platform/os/temp_files.h"
#include "platform/report/formula.h"
#include "platform/report/report.h"
#include "platform/vb/format.h"
#include "platform/xls/xls_readers_test.h"
#include "projection/projection_run.h"
#include "projection_windows/windows_fixture_test.h"
#include "testing/small_disk.h"

namespace tds::windows_test {
namespace {

// Of four employees three are listed: E1 and E2 were paid in April 2015, E3 was paid nothing, and
// E4 has a grade code without a grade row.
class ComputationTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        insertRow(*dbs.company, "Branch", {{"BCode", "B01"}, {"BDescription", "Pune"}});
        insertRow(*dbs.company, "Department", {{"DPCode", "DP1"}, {"DPDescription", "Accounts"}});
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(*db, "Designation", {{"DCode", "D01"}, {"DDescription", "Officer"}});
        insertRow(*dbs.company, "Grade", {{"GCode", "G1"}, {"GDescription", "Staff"}});
        for (const char* id : {"E1", "E2", "E3", "E4"}) employee(id, "ABCPR1234K");
        // Sets all four employees, so it must run before the update of E4 below; the other way
        // round E4 would get G1 back and be listed, and the record counts of 3 would fail.
        dbs.company->Execute("UPDATE Employee SET DPCode = 'DP1', GCode = 'G1'");
        // Without a grade row the employee is not listed.
        dbs.company->Execute("UPDATE Employee SET GCode = 'G9' WHERE EmpId = 'E4'");
        testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
        // Stands after the pay head is added. A test that adds another head makes this copy again
        // before it opens the window, as the print test does.
        CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
        payrollMonth("201504", {{"E1", {{"101", 40000}}}, {"E2", {{"101", 90000}}}});
        // The order by EmpId puts E1, E2 and E3 on list rows 0, 1 and 2, which the userSelectRow
        // calls rely on.
        context().SortKeys = " ORDER BY Employee.EmpId";
        // The filter names E4 too, so his absence from the list comes from his grade and not from
        // the filter.
        context().PassedEmpsFilter = hostFilter;
    }
    void inWindow(const std::function<void(frmTDSComputation&)>& script) {
        // The script is registered before ShowModal, which returns only once the window is closed.
        driver->whenModal<frmTDSComputation>(
            "frmTDSComputation",
            [&](frmTDSComputation& f) {
                script(f);
                // A script may close the window itself; otherwise this click ends the modal loop
                // and lets ShowModal return.
                if (f.Loaded()) f.CmdClose.click();
            },
            1);
        ui::defaultInstance<frmTDSComputation>().ShowModal();
    }
    // Column first, then row, both counted from 1 as in the grid.
    static std::string cell(frmTDSComputation& f, int col, int row) {
        return f.fpGrid.GetText(col, row);
    }
    // The state a computation must leave behind, however it ended.
    void expectRestored(frmTDSComputation& f) {
        // Compares with the fixture's own filter, so a test that sets another one, as the
        // empty-list test does, can't use this helper.
        EXPECT_EQ(context().PassedEmpsFilter, hostFilter);
        EXPECT_FALSE(f.busy());
        EXPECT_TRUE(f.Enabled());
        EXPECT_EQ(driver->mousePointer(), ui::vbDefault);
    }

    const std::string hostFilter = " where EmpId in ( 'E1','E2','E3','E4')";
};

// Walks the list in both directions: E1 on opening, E2 by selection, E3 by the button, then
// against the last and the first row, where the buttons must leave the employee as he is.
TEST_F(ComputationTest, EachRowChangeComputesThatEmployeeAlone) {
    inWindow([&](frmTDSComputation& f) {
        EXPECT_EQ(f.Caption(),
                  "Qelvar Tolvana : TDS Computation Window - Assessment Year 20162017");
        EXPECT_EQ(f.employees().RecordCount(), 3);
        // The window opens on the list's first employee, computed.
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E1");
        // List rows count from 0, so 1 is E2. The computation is over when the call returns, and
        // the grid can be read at once.
        f.EmployeeList1.userSelectRow(1);
        expectRestored(f);
        EXPECT_EQ(cell(f, 1, 1),
                  "TDS Computation as on " + vb::Format(vb::Variant(os::today()), "dd/MM/yyyy"));
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E2");
        EXPECT_EQ(cell(f, 1, 3), "Employee Name : Asha  Rao");
        EXPECT_EQ(f.fpGrid.sheet().spanAt(2, 3)->numCols, 2);
        EXPECT_EQ(f.fpGrid.cellBorder(2, 3, grid::SideBottom).style, grid::BorderStyleSolid);
        // Row 4 is a blank line between the titles and the sheet, which is why the sheet's lines
        // are read from row 5 on.
        EXPECT_EQ(cell(f, 1, 4) + cell(f, 2, 4), "");
        // The sheet's lines in order, bold where the sheet is bold.
        const std::string lines = rows(
            *dbs.temp,
            "SELECT Heading, Total, IsBold FROM NewProjection1 WHERE Empid = 'E2' ORDER BY Srno");
        // Without this check a run that produced nothing would pass, since an empty grid text
        // equals an empty query result.
        ASSERT_FALSE(lines.empty());
        // E1 was computed when the window opened, yet only E2 is left: a run replaces the lines of
        // the one before.
        EXPECT_EQ(rows(*dbs.temp, "SELECT DISTINCT Empid FROM NewProjection1"), "E2");
        std::string shown;
        for (int r = 5; r <= f.fpGrid.MaxRows(); ++r) {
            // Builds the text in the form rows() gives: fields parted by "|", lines by ";", and an
            // empty amount written as Null. A bold heading without an amount ends in "|Null|True".
            shown += (r > 5 ? ";" : "") + cell(f, 1, r) + "|" +
                     (cell(f, 2, r).empty() ? "Null" : cell(f, 2, r)) + "|" +
                     (f.fpGrid.cellFormat(1, r).bold ? "True" : "False");
            EXPECT_EQ(f.fpGrid.cellFormat(1, r).bold, f.fpGrid.cellFormat(2, r).bold);
            EXPECT_EQ(f.fpGrid.cellFormat(2, r).hAlign, grid::TypeHAlignRight) << "row " << r;
        }
        EXPECT_EQ(shown, lines);

        f.CmdNextEmployee.click();
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E3");
        // E3 has no payroll in the year: the title rows alone.
        EXPECT_EQ(f.fpGrid.MaxRows(), 4);
        f.CmdNextEmployee.click();  // stays on the last
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E3");
        f.EmployeeList1.userSelectRow(0);
        f.CmdPreviousEmployee.click();  // stays on the first
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E1");
        expectRestored(f);
    });
    // Opened again, the window lists the host's employees, not the last one computed.
    inWindow([](frmTDSComputation& f) { EXPECT_EQ(f.employees().RecordCount(), 3); });
}

// Looking at computations changes nothing the payroll deducts: the
// window's runs are of the months paid alone, and the tax information the
// last projected run left stays byte for byte.
TEST_F(ComputationTest, LookingLeavesThePayrollsTaxInformationAsItWas) {
    // April is the only month paid, so eleven months of the year remain to be projected, the
    // NoofMonths looked for below.
    insertRow(*dbs.temp, "SalaryStructureDefault",
              {{"Empid", "E2"}, {"EarningHead", "101"}, {"Amount", 90000}});
    ASSERT_TRUE(RunTaxProjection(
        {.declaredInvestments = true, .projectedCoverage = true, .previousEmployerIncome = true},
        {}));
    // typeof adds each value's storage class, so a number written back as another type shows up
    // even where its text is the same.
    const std::string information =
        rows(*dbs.company,
             "SELECT *, typeof(TDS), typeof(NoofMonths) FROM tblTdsInformation "
             "ORDER BY rowid");
    // Makes sure there is something to lose: E2 has a tax above zero over 11 projected months
    // before the window opens.
    ASSERT_EQ(rows(*dbs.company,
                   "SELECT empid FROM tblTdsInformation WHERE TDS > 0 AND "
                   "NoofMonths = 11"),
              "E2");
    inWindow([&](frmTDSComputation& f) {
        f.CmdNextEmployee.click();
        EXPECT_EQ(cell(f, 1, 2), "Employee Code : E2");
        // Proves that looking did run a projection; without it the unchanged table would prove
        // nothing.
        EXPECT_NE(rows(*dbs.temp, "SELECT Count(*) FROM NewProjection1 WHERE Empid = 'E2'"), "0");
    });
    EXPECT_TRUE(driver->msgBoxes().empty());
    EXPECT_EQ(rows(*dbs.company,
                   "SELECT *, typeof(TDS), typeof(NoofMonths) FROM tblTdsInformation ORDER BY "
                   "rowid"),
              information);
}

TEST_F(ComputationTest, AFailingComputationRestoresFilterBusyFlagAndWindow) {
    // Any run now fails, the one made on opening included, so the table is dropped before the
    // window is shown.
    dbs.temp->Execute("DROP TABLE tblTemp_ProjectionNotes");
    inWindow([&](frmTDSComputation& f) {
        // The window opened on the first employee's computation, which failed.
        ASSERT_EQ(driver->msgBoxes().size(), 1u);
        expectRestored(f);
        // The next row change computes again.
        f.CmdNextEmployee.click();
        // The count is cumulative: one message from opening and one from the click, so each failed
        // run reports once.
        EXPECT_EQ(driver->msgBoxes().size(), 2u);
        expectRestored(f);
    });
}

TEST_F(ComputationTest, AnEmptyListComputesAndPrintsNothing) {
    // Replaces the filter from SetUp before the window reads it.
    context().PassedEmpsFilter = " where EmpId in ( 'NOBODY')";
    inWindow([&](frmTDSComputation& f) {
        f.CmdNextEmployee.click();
        f.CmdPreviousEmployee.click();
        f.CmdPrint.click();
        // Not even the title rows are written when there is no current employee.
        EXPECT_EQ(f.fpGrid.DataRowCnt(), 0);
    });
    EXPECT_TRUE(driver->msgBoxes().empty());
    // The computation window is the only modal one, so Print opened no preview.
    EXPECT_EQ(driver->modalWindows(), std::vector<std::string>{"frmTDSComputation"});
}

// "Export to Excel" on a full disk says so, naming the disk's mount.
TEST_F(ComputationTest, AnExportOnAFullDiskSaysTheDiskIsFull) {
    payrollMonth("201505", {{"E1", {{"101", 40000}}}});
    recordOpens();
    const std::string mount = os::privateTempFolder();
    // The small disk is mounted over the private temp folder and then filled, so that the export's
    // own writing is what fails.
    tds::testing::SmallDisk disk(mount, "256k");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    disk.fillLeaving(0);
    inWindow([&](frmTDSComputation& f) {
        f.EmployeeList1.userSelectRow(0);
        f.CmdExport.click();
    });
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].starts_with(
        "The workbook could not be exported: Disk full: the disk mounted at '" + mount +
        "' is full"))
        << prompts()[0];
    // A workbook that could not be written must not be opened either.
    EXPECT_EQ(openedSoFar(), std::vector<std::string>{});
}

// The printed computation is the window's sheet: every line in the sheet's
// order with its caption and amount, bold where the sheet is bold, the
// salary and allowance blocks before the balance.
TEST_F(ComputationTest, PrintPreviewsTheComputationReportAndExportOpensTheWorkbook) {
    testing::addPayHead(dbs, {.earningHead = "102", .alias = "Special", .tdsCode = "T2-2-3"});
    CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
    // With April this makes 40,000 + 40,000 = 80,000 basic and 15,000 special for E1, the two
    // amounts checked near the end.
    payrollMonth("201505", {{"E1", {{"101", 40000}, {"102", 15000}}}});
    recordOpens();
    context().ReportPath = templatesFolder();
    std::string printed;
    std::vector<std::string> pageRows;
    // Registered before the window opens, because Print shows the preview from inside the script.
    // The texts are copied out here, while the preview is still open.
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview", [&](FrmCrystalReportPreview& p) {
            printed = p.prpFortheRptName;
            // The page's texts row by row (items of one row share their top).
            std::map<double, std::string> rowsByTop;
            for (const auto& it : p.CRView.ReportSource()->page(1).items) {
                if (it.kind != report::PageItem::Text) continue;
                // A new top starts an empty string, so the first item gets no separator. The map
                // keeps the rows from top to bottom.
                std::string& row = rowsByTop[it.y];
                row += (row.empty() ? "" : "|") + it.text + (it.font.bold ? "*" : "");
            }
            for (auto& [top, row] : rowsByTop) pageRows.push_back(row);
            p.CmdClose.click();
        });
    inWindow([&](frmTDSComputation& f) {
        f.EmployeeList1.userSelectRow(0);
        f.CmdPrint.click();
        f.CmdExport.click();
    });
    EXPECT_EQ(printed, "rptTDSComputation");

    // The sheet's lines as printed: caption and amount, "*" on bold texts.
    std::vector<std::string> sheet;
    // Read after the window has closed; the table still holds E1's lines, as his was the last run.
    auto lines = dbs.temp->OpenRecordset(
        "SELECT Heading, Total, IsBold FROM NewProjection1 WHERE Empid = 'E1' ORDER BY Srno");
    for (; !lines.Eof(); lines.MoveNext()) {
        const std::string bold = lines["IsBold"].toBool() ? "*" : "";
        std::string row = lines["Heading"].isNull() ? "" : lines["Heading"].toString();
        if (!row.empty()) row += bold;
        // A null amount prints nothing, but a zero does: the last line reads "Balance Tax
        // Deductible|0".
        if (!lines["Total"].isNull())
            row += (row.empty() ? "" : "|") + report::indianAmount(lines["Total"].toDouble(), 0) +
                   bold;
        // A line with neither heading nor amount puts no text on the page, so it is left out here
        // as well.
        if (!row.empty()) sheet.push_back(row);
    }
    ASSERT_GT(sheet.size(), 20u);
    EXPECT_EQ(sheet.front(), "Salary, Allowances & Perks*");
    EXPECT_EQ(sheet.back(), "Balance Tax Deductible|0");
    // Skips the titles printed above the sheet by starting at its first heading.
    const auto first = std::find(pageRows.begin(), pageRows.end(), sheet.front());
    ASSERT_NE(first, pageRows.end()) << ::testing::PrintToString(pageRows);
    // The slice stops at the page's end, so a page that is too short fails the comparison instead
    // of being read past its end. Rows after the sheet are ignored.
    EXPECT_EQ(std::vector<std::string>(
                  first, first + std::min<std::ptrdiff_t>(pageRows.end() - first, sheet.size())),
              sheet);
    // April's and May's basic, and May's special allowance, under their captions.
    EXPECT_EQ(sheet[1], "Basic|80,000");
    EXPECT_EQ(sheet[2], "Special|15,000");

    const auto opened = openedPaths(1);
    ASSERT_EQ(opened.size(), 1u);
    const auto sheets = xls::xlstest::readWithXlrd(opened[0], dbs.folder.path());
    ASSERT_EQ(sheets.size(), 1u);
    // The title may stand in any cell of the workbook's single sheet.
    bool found = false;
    for (const auto& row : sheets[0].rows)
        for (const auto& text : row) found = found || text == "Employee Code : E1";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tds::windows_test
