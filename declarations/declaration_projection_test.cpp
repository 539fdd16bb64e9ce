// End to end: a clerk declares 80C, 80D and rent for an employee in the
// declaration windows, runs the projected computation from his list, and the
// projection deducts what was declared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/frm_crystal_report_preview.h"
#include "core/table_services.h"
#include "declarations/declaration_fixture_test.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "heads/head_codes.h"
#include "projection/engine_state.h"
#include "projection/projection_run.h"

namespace tds::declarations_test {
namespace {

// Two employees with equal pay are set up, but only E1 declares anything, and his projection is
// compared with itself before and after.
class DeclareAndProjectTest : public DeclarationTest {
  protected:
    void SetUp() override {
        // The base comes first because everything below writes to the databases and the context it
        // prepares.
        DeclarationTest::SetUp();
        const char* source = std::getenv("TDS_SOURCE_DIR");
        // A fatal failure here ends SetUp and keeps the test body from running; without it, a
        // missing variable would build a string from a null pointer.
        ASSERT_NE(source, nullptr);
        context().ReportPath = std::string(source) + "/templates";
        context().NearestNot10Setting = true;
        addMasters();
        addEmployee("E1");
        addEmployee("E2", "Ravi", "", "Kumar");
        testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
        testing::addPayHead(dbs, {.earningHead = "102", .alias = "HRA", .tdsCode = "T2-2-1"});
        testing::addPayHead(
            dbs, {.earningHead = "T30", .alias = "TDS", .tdsCode = "T30", .earning = false});
        CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
        // The head tables the host keeps in the Temp DB ([11], [14-1], ...).
        for (const auto& t : FixedHeadTables())
            for (const auto& item : FixedHeadTableItems(t))
                insertRow(*dbs.temp, t, {{"ID", item.id}, {"Head", item.caption}});
        // The monthly structure is 20000 under 101 and 8000 under 102, which over 12 months makes
        // the 240000 salary and 96000 HRA the test counts on.
        for (const char* id : {"E1", "E2"})
            for (const auto& [code, amount] : {std::pair{"101", 20000.0}, {"102", 8000.0}})
                insertRow(*dbs.temp, "SalaryStructureDefault",
                          {{"Empid", std::string(id)},
                           {"EarningHead", std::string(code)},
                           {"Amount", amount}});
        // Six paid months, 201504 to 201509, carry the same amounts as the salary structure, so
        // the yearly totals do not depend on which months are paid and which projected. The
        // "20150" prefix works for one-digit months only.
        for (int m = 4; m <= 9; ++m) {
            std::vector<testing::PayLine> lines;
            for (const char* id : {"E1", "E2"})
                lines.push_back({id, {{"101", 20000}, {"102", 8000}, {"DT30", 0}}});
            testing::addPayrollMonth(dbs, "20150" + std::to_string(m), lines);
        }
    }
    void TearDown() override {
        resetEngineState();
        DeclarationTest::TearDown();
    }
    // Total and taxable of a head code in the projection of an employee.
    std::string figure(const std::string& emp, const std::string& code) {
        // Gives the text "Total|Taxable" of the lowest rowid. After a second projection this shows
        // the new figures only if that run replaced the employee's earlier rows.
        return rowsText(*dbs.temp, "SELECT Total, Taxable FROM ProjectionReport WHERE EmpId = '" +
                                       emp + "' AND Tbl = '" + code + "' ORDER BY rowid LIMIT 1");
    }
    // Declares one head in the entry window of the employee's list.
    void declareInWindow(frmDecalarationList& list, const std::string& caption,
                         const std::string& amount, bool monthly) {
        // The handler is registered before the click on CmdNew, because the window opens modally
        // and the script has to be waiting for it. It captures by copy, so it does not depend on
        // the caller's strings staying alive.
        driver->whenModal<frmDecalarationDetail>(
            "frmDecalarationDetail",
            [=](frmDecalarationDetail& d) {
                d.cmbDecalarationType.userSelect(caption);
                // For a monthly declaration the amount argument is not used; the button opens the
                // monthly window, whose own handler types the figures.
                if (monthly) {
                    d.cmdMonthlyDeclared.click();
                } else {
                    d.txtDeclaration.enterText(amount);
                }
                d.cmdSave.click();
            },
            1);
        list.CmdNew.click();
    }
    void previewAndClose() {
        // Call it before the click that starts a projection, so that the preview is closed and
        // control returns to the list.
        driver->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview", [](FrmCrystalReportPreview& f) { f.CmdClose.click(); }, 1);
    }
};

TEST_F(DeclareAndProjectTest, DeclaredDeductionsAndRentReachTheProjection) {
    const std::string hostFilter = " where EmpId in ( 'E1','E2')";
    // The filter names both employees, which lets the last check tell it apart from a filter
    // narrowed to E1.
    context().PassedEmpsFilter = hostFilter;
    auto& employees = ui::defaultInstance<FrmDeclarationEmployeeList>();
    employees.prpALLEmpids = hostFilter;
    std::map<std::string, std::string> before, after;
    // Handlers are set up from the inside out here, and nothing runs until ShowModal below opens
    // the employee list.
    driver->whenModal<frmDeclarationMonthlyInput>("frmDeclarationMonthlyInput",
                                                  [](frmDeclarationMonthlyInput& w) {
                                                      // One amount of 9,000 is typed, while the expected
                                                      // rent is 108000 = 12 x 9000, so the test relies on
                                                      // Return carrying it to the other months.
                                                      w.txtAmt[4].enterText("9,000");
                                                      w.txtAmt[4].pressKey(ui::vbKeyReturn);
                                                      w.cmdOk.click();
                                                  });
    // The maps are captured by reference, which is sound because the handler runs inside
    // ShowModal, while they are still in scope.
    driver->whenModal<frmDecalarationList>("frmDecalarationList", [&](frmDecalarationList& list) {
        EXPECT_EQ(list.prpEmpid, "E1");
        previewAndClose();
        list.cmdQuickView.click();
        list.mnuProjectedComputation.click();
        // The baseline is read before anything is declared and before the second projection writes
        // its own figures.
        for (const char* code : {"T11", "T12", "T2-2-1"}) before[code] = figure("E1", code);
        declareInWindow(list, "Life Insurance Premium", "50,000", false);
        declareInWindow(list, "Mediclaim (80D)-Own", "15000", false);
        declareInWindow(list, "Rent Paid by Employee (HRA)", "", true);
        previewAndClose();
        list.cmdQuickView.click();
        list.mnuProjectedComputation.click();
        for (const char* code : {"T11", "T12", "T2-2-1"}) after[code] = figure("E1", code);
        list.CmdClose.click();
    });
    // Row 0 is expected to be E1, which the list's handler checks. The click on cmdShowDetails
    // returns after that list is closed, and then this window closes too.
    driver->whenModal<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList",
                                                  [](FrmDeclarationEmployeeList& w) {
                                                      w.EmployeeList1.userSelectRow(0);
                                                      w.cmdShowDetails.click();
                                                      w.cmdClose.click();
                                                  });
    employees.ShowModal();
    // No message box may have appeared in the whole run, so a refused entry or a failed save that
    // reports itself shows up here.
    EXPECT_EQ(prompts(), std::vector<std::string>{});

    // Salary 240000 + HRA 96000 a year. HRA exempt: the least of HRA received
    // (96000), rent less a tenth of salary (108000 - 24000 = 84000) and 40% of
    // salary (96000).
    EXPECT_EQ(before["T2-2-1"], "96000|96000");
    // Of the 96000 received, 84000 is exempt, which leaves 12000 taxable; before the rent was
    // declared all 96000 was.
    EXPECT_EQ(after["T2-2-1"], "96000|12000");
    // Chapter VI-A: 50000 under 80C and 15000 under 80D.
    EXPECT_EQ(before["T11"].substr(before["T11"].find('|') + 1), "0");
    // The text after the bar is the second figure. If the row is missing, find gives npos, npos +
    // 1 wraps to 0, and the comparison runs on the empty text and fails.
    EXPECT_EQ(after["T11"].substr(after["T11"].find('|') + 1), "65000");
    // A missing row converts to 0 instead of raising an error, so the difference below is what
    // exposes it.
    const auto taxable = [](const std::string& row) {
        return std::atof(row.substr(row.find('|') + 1).c_str());
    };
    // Taxable income must fall by the exempt rent and the deductions together, 149000. Comparing
    // the difference keeps the check free of whatever else enters the taxable figure.
    EXPECT_EQ(taxable(before["T12"]) - taxable(after["T12"]), 84000 + 65000);
    // The quick printout's one-employee filter stayed its own.
    EXPECT_EQ(context().PassedEmpsFilter, hostFilter);
}

}  // namespace
}  // namespace tds::declarations_test
