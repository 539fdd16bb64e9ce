// The fourth-quarter return of the demo employer agrees with itself: a
// statement that says in Annexure I that an employee's tax was deducted at
// the higher rate for want of a PAN, and in Annexure II that the higher rate
// did not decide his tax, is rejected or questioned.
#include <gtest/gtest.h>

#include <string>

#include "apps/tds/demo_folder_fixture_test.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "return_support/frm_return_info.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_columns.h"

namespace tds::app {
namespace {

class ReturnAgreementTest : public demotest::DemoFolderTest {};

// The column of a salary row (BE) that says whether the higher rate decided the tax.
constexpr int kHigherRateMark = 57;

// The whole year of the 200-employee demo, its fourth quarter built with
// "Mark Higher Rate Flag  for PAN Not Available" ticked. Every employee
// without a valid PAN is marked for the higher rate; for some of them 20 % of
// the taxable income decided the tax, for others (E0114) the tax on the slabs
// came to more and stood. Each deductee row's reason says "C" exactly when the
// salary row it points to (its column X) says the higher rate decided.
TEST_F(ReturnAgreementTest, AnnexureIGivesReasonCExactlyWhereAnnexureIISaysTheHigherRateDecided) {
    openDemo(12, 200);
    driver->whenModal<frmTDStobededucted>("frmTDStobededucted",
                                          [](frmTDStobededucted& l) { l.cmdClose.click(); });
    driver->whenModal<FrmReturnInfo>(
        "FrmReturnInfo",
        [](FrmReturnInfo& d) {
            d.CmbQuarter.userSelect(3);
            d.chkHigherRateFlag.click();
            d.CmdOk.click();
        },
        1);
    int atHigherRate = 0, withoutPanAtSlabs = 0, deductees = 0;
    driver->whenModal<FrmQuarterlyReturn>(
        "FrmQuarterlyReturn",
        [&](FrmQuarterlyReturn& w) {
            ASSERT_TRUE(w.BuildCompleted());
            grid::Spread& g = w.fpSpread1;
            for (int r = 2;; ++r) {
                g.Sheet(ret::sheet::Deductees);
                if (r > g.MaxRows()) break;
                const std::string name = g.GetText(ret::deductee::Name, r);
                if (name.empty()) continue;
                ++deductees;
                const std::string pan = g.GetText(ret::deductee::Pan, r);
                const std::string reason = g.GetText(ret::deductee::Reason, r);
                const int serial = std::stoi(g.GetText(ret::deductee::EmployeeSerial, r));
                g.Sheet(ret::sheet::Salaries);
                const int salaryRow = serial + ret::salary::HeaderRows;
                ASSERT_EQ(g.GetText(ret::salary::Name, salaryRow), name) << "deductee row " << r;
                const std::string mark = g.GetText(kHigherRateMark, salaryRow);
                EXPECT_EQ(reason == "C", mark == "Yes")
                    << name << ": deductee row " << r << " gives the reason \"" << reason
                    << "\", his salary row " << salaryRow << " says \"" << mark << "\"";
                if (mark == "Yes") ++atHigherRate;
                if (mark == "No" && !checkpan(pan)) ++withoutPanAtSlabs;
            }
            w.CmdCancel.click();
        },
        1);
    main->ShowReturnWindow();
    EXPECT_GT(deductees, 200);
    // Both kinds of employee without a PAN are among the deductees.
    EXPECT_GT(atHigherRate, 0);
    EXPECT_GT(withoutPanAtSlabs, 0);
}

}  // namespace
}  // namespace tds::app
