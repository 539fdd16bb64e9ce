/*
 * Runs the list of employees with tax still to deduct against a filled Temp DB and checks its
 * rows, its one-employee report and its exported workbook. Each test stores its data and settings
 * first and then opens the window through inList, because the grid is filled only while the window
 * loads. Results that outlive the window are copied out or read back from the database or the
 * workbook.
 */
#include "projection_windows/frm_tds_tobe_deducted.h"

#include <gtest/gtest.h>

#include "core/frm_crystal_report_preview.h"
#include "platform/xls/xls_readers_test.h"
#include "projection_windows/windows_fixture_test.h"
#include "schema/report_sample.h"

namespace tds::windows_test {
namespace {

class TaxStillToDeductTest : public WindowsTest {
  protected:
    // The script is registered before ShowModal, which does not return until the window closes.
    // Close is pressed only if the script has left the window loaded.
    void inList(const std::function<void(frmTDStobededucted&)>& script) {
        driver->whenModal<frmTDStobededucted>(
            "frmTDStobededucted",
            [&](frmTDStobededucted& f) {
                script(f);
                if (f.Loaded()) f.cmdClose.click();
            },
            1);
        frmTDStobededucted list;
        list.SelectedReport("rptPROJECTION1");
        list.ShowModal();
    }
    // Writes only two sheet lines per employee, enough for the Taxable Income and Balance TAX
    // columns that the tests read.
    void owing(const std::string& id, double balance, const std::string& pan) {
        testing::EmployeeRow e;
        e.empId = id;
        e.pan = pan;
        testing::addEmployee(dbs, e);
        for (const auto& [heading, total] : std::vector<std::pair<std::string, double>>{
                 {"Taxable Income", 400000}, {"Balance Tax Deductible", balance}})
            insertRow(
                *dbs.temp, "NewProjection1",
                {{"Empid", id}, {"Heading", heading}, {"Total", total}, {"ProjectedMonth", 0}});
    }
};

// The balances stand on both sides of the limit: 0 and -20 stay out, while 1 and 5200 are listed.
TEST_F(TaxStillToDeductTest, OnlyEmployeesOwingTaxWithTheirPan) {
    owing("E1", 0, "ABCPR1234K");
    owing("E2", 1, "BADPAN");
    owing("E3", -20, "ABCPR1234K");
    owing("E4", 5200, "abcpr1234k");
    // Fixes the order, so that E2 is in row 3 and E4 in row 4.
    context().SortKeysOnlyEmpIdName = " ORDER BY NewProjection1.Empid";
    inList([](frmTDStobededucted& f) {
        EXPECT_EQ(f.Caption(), "Projection Summary Report");
        EXPECT_EQ(f.Label.BackColor(), ui::RGB(255, 128, 128));
        EXPECT_EQ(f.fpGrid.MaxCols(), 17);
        EXPECT_EQ(f.fpGrid.GetText(4, 0), "PAN");
        EXPECT_EQ(f.fpGrid.GetText(15, 0), "Balance TAX");
        EXPECT_EQ(f.fpGrid.ColWidth(16), 0);
        EXPECT_EQ(f.fpGrid.ColWidth(17), 0);
        // Two band rows and two employees.
        ASSERT_EQ(f.fpGrid.MaxRows(), 4);
        EXPECT_EQ(f.fpGrid.GetText(2, 3) + "|" + f.fpGrid.GetText(4, 3) + "|" +
                      f.fpGrid.GetText(12, 3) + "|" + f.fpGrid.GetText(15, 3),
                  "E2|BADPAN|400000|1");
        EXPECT_EQ(f.fpGrid.GetText(2, 4) + "|" + f.fpGrid.GetText(4, 4), "E4|ABCPR1234K");
        EXPECT_EQ(f.fpGrid.cellType(5, 4), grid::CellTypeNumber);
        EXPECT_EQ(f.fpGrid.cellType(4, 4), grid::CellTypeEdit);
        // No month buttons in the band.
        EXPECT_EQ(f.fpGrid.cellType(13, 1), grid::CellTypeEdit);
    });
}

TEST_F(TaxStillToDeductTest, DetailPrintsOneEmployeeAndLeavesAnActualRunsSheetAlone) {
    context().ReportPath = templatesFolder();
    schema::fillProjectionSample(*dbs.temp, 2, /*projectedCoverage=*/false);
    // Taken before the window opens and sorted by Srno, so that the comparison at the end shows a
    // changed, added or lost row.
    const std::string sheet = rows(*dbs.temp, "SELECT * FROM NewProjection1 ORDER BY Srno");
    std::vector<std::string> printed;
    driver->whenModal<FrmCrystalReportPreview>("FrmCrystalReportPreview",
                                               [&](FrmCrystalReportPreview& p) {
                                                   // Copied while the preview is still up, for the
                                                   // checks made after it has closed.
                                                   printed = p.CRView.ReportSource()->page(1).marks;
                                                   p.CmdClose.click();
                                               });
    inList([](frmTDStobededucted& f) {
        // A failed ASSERT leaves only this script, and inList still closes the window.
        ASSERT_GE(f.fpGrid.MaxRows(), 3);
        f.fpGrid.clickCell(1, 2);  // the band does nothing
        f.fpGrid.clickCell(1, 3);
    });
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].substr(0, 1), "E");
    EXPECT_EQ(rows(*dbs.temp, "SELECT * FROM NewProjection1 ORDER BY Srno"), sheet);
}

// The export holds the PAN column, a PAN stored in small letters in capitals
// as the list shows it.
TEST_F(TaxStillToDeductTest, ExportHoldsThePanColumn) {
    // Set before the click, so that the path of the workbook is there for openedPaths.
    recordOpens();
    owing("E2", 100, "abcpr1234k");
    inList([](frmTDStobededucted& f) { f.CmdExportToExcel.click(); });
    const auto opened = openedPaths(1);
    ASSERT_EQ(opened.size(), 1u);
    const auto sheets = xls::xlstest::readWithXlrd(opened[0], dbs.folder.path());
    ASSERT_EQ(sheets.size(), 1u);
    // The caption row, two band rows and one employee.
    ASSERT_GE(sheets[0].rows.size(), 4u);
    EXPECT_EQ(sheets[0].rows[0][3], "PAN");
    EXPECT_EQ(sheets[0].rows[3][3], "ABCPR1234K");
    // Workbook cells count from 0 and grid columns from 1, so Balance TAX, grid column 15, is cell
    // 14; rows keep the grid's numbers because the captions are grid row 0.
    EXPECT_EQ(sheets[0].rows[3][14], "100");
}

}  // namespace
}  // namespace tds::windows_test
