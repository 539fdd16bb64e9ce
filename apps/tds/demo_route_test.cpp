// The README's route on the folder tds demo makes: the windows of the host's
// TDS menu doing their work end to end, called through TDSMain as tds gui
// calls them, with a person's choices scripted headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/demo_folder_fixture_test.h"
#include "platform/db/database.h"
#include "platform/ui/label.h"
#include "platform/vb/numeric.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"

namespace tds::app {
namespace {

// Rows of a grid from `first` on whose column `col` holds text.
std::vector<int> filledRows(grid::Spread& grid, int col, int first) {
    std::vector<int> rows;
    for (int r = first; r <= grid.MaxRows(); ++r)
        if (!grid.GetText(col, r).empty()) rows.push_back(r);
    return rows;
}

class DemoRouteTest : public demotest::DemoFolderTest {
  protected:
    // The quarter dialog with `quarter` chosen and OK pressed; `workbook` runs
    // in the built workbook window before it is cancelled.
    void returnOfQuarter(int quarter, const std::function<void(FrmQuarterlyReturn&)>& workbook) {
        driver->whenModal<FrmQuarterlyReturn>(
            "FrmQuarterlyReturn",
            [&](FrmQuarterlyReturn& w) {
                workbook(w);
                w.CmdCancel.click();
            },
            1);
        driver->whenModal<FrmReturnInfo>(
            "FrmReturnInfo",
            [&](FrmReturnInfo& d) {
                d.CmbQuarter.userSelect(quarter - 1);
                d.CmdOk.click();
            },
            1);
        main->ShowReturnWindow();
    }
};

// The projection window on the demo: the sec. 206AA counts of the employees
// paid in the year, and a run for every employee the employee dialog lists.
TEST_F(DemoRouteTest, TheProjectionWindowCountsAndProjectsThePaidEmployees) {
    openDemo();
    chooseEveryone();
    std::vector<std::string> summarised;
    driver->whenModal<frmTDSSummary>(
        "frmTDSSummary",
        [&](frmTDSSummary& s) {
            for (int r : filledRows(s.fpGrid, 2, 3)) summarised.push_back(s.fpGrid.GetText(2, r));
            s.cmdClose.click();
        },
        1);
    driver->whenModal<FrmProjection>(
        "FrmProjection",
        [](FrmProjection& f) {
            // Four of the forty have no valid PAN, each marked for the higher rate.
            const std::string counts = f.lbl206AA.Caption();
            EXPECT_NE(counts.find("Higher Rate Marked    = 4"), std::string::npos) << counts;
            EXPECT_NE(counts.find("Higher Rate NotMarked = 0"), std::string::npos) << counts;
            f.CmdProjection.click();
            f.cmdCancel.click();
        },
        1);
    main->ShowProjectionWindow();
    ASSERT_EQ(summarised.size(), static_cast<size_t>(demotest::kEmployees));
    EXPECT_EQ(summarised.front(), "E0001");
    EXPECT_NE(context().PassedEmpsFilter.find("'E0040'"), std::string::npos);
}

// A fourth-quarter return of the demo's nine months: Annexure II lists the
// year's taxable employees from the payroll month files, and the return, its
// deductor sheet filled from the demo's particulars, passes every check.
TEST_F(DemoRouteTest, AFourthQuarterReturnHasAnnexureIIAndPassesItsChecks) {
    openDemo();
    driver->whenModal<frmTDStobededucted>("frmTDStobededucted",
                                          [](frmTDStobededucted& l) { l.cmdClose.click(); });
    std::vector<FrmQuarterlyReturn::MarkedError> errors;
    int annexureRows = 0;
    returnOfQuarter(4, [&](FrmQuarterlyReturn& w) {
        ASSERT_TRUE(w.BuildCompleted());
        w.fpSpread1.Sheet(5);
        annexureRows = static_cast<int>(filledRows(w.fpSpread1, 3, 5).size());
        w.ValidateForm24Q();
        errors = w.markedErrors();
    });
    // The taxable employees with a valid PAN, and those without whose tax
    // was deducted: most of the forty.
    EXPECT_GT(annexureRows, demotest::kEmployees / 2);
    EXPECT_LE(annexureRows, demotest::kEmployees);
    for (const auto& e : errors)
        ADD_FAILURE() << "sheet " << e.sheet << ", column " << e.col << ", row " << e.row << ": "
                      << e.text;
}

// With the host's switch on (the demo's tds.ini), the quarter dialog offers
// its months and the dates of payment and deduction, which are kept per
// employee of a processed month.
TEST_F(DemoRouteTest, TheQuarterDialogOpensTheDatesWindow) {
    openDemo();
    std::vector<std::string> months;
    long employees = 0;
    driver->whenModal<FrmTaxPaymentDates>(
        "FrmTaxPaymentDates",
        [&](FrmTaxPaymentDates& f) {
            for (int i = 0; i < f.CmbMonth.ListCount(); ++i) months.push_back(f.CmbMonth.List(i));
            f.CmbMonth.userSelect(0);
            employees = f.fpSpread1.MaxRows();
            f.CmdSave.click();
            f.CmdCancel.click();
        },
        1);
    driver->whenModal<FrmReturnInfo>(
        "FrmReturnInfo",
        [](FrmReturnInfo& d) {
            EXPECT_TRUE(d.CmbFrom.Visible());
            EXPECT_TRUE(d.CmbTo.Visible());
            ASSERT_TRUE(d.CmdDateOfTaxDeductions.Visible());
            d.CmbQuarter.userSelect(2);
            d.CmdDateOfTaxDeductions.click();
            d.CmdCancel.click();
        },
        1);
    main->ShowReturnWindow();
    EXPECT_EQ(months, (std::vector<std::string>{"October", "November", "December"}));
    ASSERT_FALSE(driver->msgBoxes().empty());
    EXPECT_EQ(driver->msgBoxes().back().prompt,
              "Successfully Saved for the month of October 2015.");
    auto paid = opened.databases.temp->OpenRecordset("SELECT Count(*) AS N FROM PayMaster201510");
    EXPECT_GT(employees, 0);
    EXPECT_EQ(employees, paid["N"].toLong());
    auto saved = opened.databases.tds->OpenRecordset(
        "SELECT Count(*) AS N FROM tbl_dates WHERE Monthval = 201510");
    EXPECT_EQ(saved["N"].toLong(), employees);
}

// The payroll program's projection (ShowESSModule, projected figures) at the
// year's end finds nothing still due: March deducted the balance the same
// projection gave before it. Of the demo's first forty only those the payroll
// could not make even show a balance: E0002, deducted before March beyond his
// tax, and none who owes.
TEST_F(DemoRouteTest, AtTheYearsEndTheHostsProjectionFindsNothingStillDue) {
    openDemo(12);
    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool isprojected = true;
    main->ShowESSModule(lbl, isprojected);
    std::map<std::string, double> balances;
    auto rows = opened.databases.temp->OpenRecordset(
        "SELECT EmpId, Taxable FROM ProjectionReport WHERE Tbl = 'T31' ORDER BY EmpId");
    for (; !rows.Eof(); rows.MoveNext())
        if (rows["Taxable"].toDouble() != 0)
            balances[rows["EmpId"].toString()] = rows["Taxable"].toDouble();
    EXPECT_EQ(balances, (std::map<std::string, double>{{"E0002", -13}}));
}

// At the year's end (twelve months processed) the fourth-quarter return first
// lists the employees who still owe tax, each with a balance above nothing,
// and then holds the quarter's deductees. The demo's March payroll deducted
// what the payroll program's projection (declarations as declared) gave as
// due; the list takes the proofs and the bills, so it holds those who proved
// less than they declared and the leavers who owe: of the demo's first forty,
// E0012, who retired in February, among them.
TEST_F(DemoRouteTest, AtTheYearsEndTheReturnListsTheTaxStillToDeduct) {
    openDemo(12);
    std::vector<double> balances;
    std::vector<std::string> owing;
    driver->whenModal<frmTDStobededucted>(
        "frmTDStobededucted",
        [&](frmTDStobededucted& l) {
            for (int r : filledRows(l.fpGrid, 2, 3)) {
                owing.push_back(l.fpGrid.GetText(2, r));
                balances.push_back(vb::Val(l.fpGrid.GetText(15, r)));
            }
            l.cmdClose.click();
        },
        1);
    int deductees = 0;
    std::vector<FrmQuarterlyReturn::MarkedError> errors;
    returnOfQuarter(4, [&](FrmQuarterlyReturn& w) {
        w.fpSpread1.Sheet(4);
        deductees = static_cast<int>(filledRows(w.fpSpread1, 5, 2).size());
        w.ValidateForm24Q();
        errors = w.markedErrors();
    });
    // The checks find the one PAN the office keyed in a letter short, on the
    // deductee rows of its three months, and nothing else.
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) {
        EXPECT_EQ(e.sheet, 4);
        EXPECT_EQ(e.text, "Invalid PAN : Must be 10 Digits");
    }
    EXPECT_NE(std::find(owing.begin(), owing.end(), "E0012"), owing.end());
    for (double b : balances) EXPECT_GT(b, 0);
    // January to March were paid and deducted: the quarter has its deductees.
    EXPECT_GT(deductees, 0);
}

}  // namespace
}  // namespace tds::app
