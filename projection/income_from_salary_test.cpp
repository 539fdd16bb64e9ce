// Gross salary, professional tax and income from salary on real databases.
#include "projection/income_from_salary.h"

#include <gtest/gtest.h>

#include "projection/steps_fixture_test.h"

namespace tds {
namespace {

using IncomeFromSalaryTest = tds::testing::StepsTest;
using tds::testing::insertRow;
using tds::testing::rowsText;

// An exact half moves away from zero: 100 + 0.5 gives 101 and -10 - 0.5 gives -11, where rounding
// half to even would give 100 and -10. With no rows at all the step still writes T2-4, as 0.
TEST_F(IncomeFromSalaryTest, GrossSalaryRoundsHalfAwayAndCountsPerquisitesOnce) {
    struct Case {
        std::vector<std::pair<const char*, double>> rows;
        const char* gross;
    } cases[] = {
        {{}, "0"},
        {{{"T2-1-1", 100}, {"T2-2-3", 0.5}}, "101"},
        {{{"T2-1-1", -10}, {"T2-2-3", -0.5}}, "-11"},
        // The perquisite total repeats its items: counted once.
        {{{"T2-1-1", 1000}, {"T2-3-1", 300}, {"T2-3", 300}, {"T2-1-30", 200}}, "1500"},
        // Rows outside T2- never count.
        {{{"T2-1-1", 1000}, {"T6", 700}, {"T14-1-2", 50}}, "1000"},
    };
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        // The second figure is twice the third, so a sum over the wrong one of the two would show
        // at once: 201 instead of 101 in the second case.
        for (const auto& [code, amount] : c.rows) report(code, amount * 2, amount);
        projStandardDeuctionProc(kEmp);
        EXPECT_EQ(rows("T2-4"), std::string(c.gross) + "|" + c.gross + "|Gross Salary") << c.gross;
        EXPECT_EQ(rows("T2-5-1"), "0|0|");
    }
    // The step shows its errors as messages instead of throwing them, so a failure would turn up
    // in this count.
    EXPECT_EQ(messageCount(), 0);
}

// Sets up an employee whose state is found through his branch and region, together with seven
// months of professional tax, and reads the detail row back. The months after October are left for
// the step to fill.
class ProfessionalTaxTest : public IncomeFromSalaryTest {
  protected:
    // April to October paid at 200; November to March still to come.
    void paidAprilToOctober(const std::string& state, bool withRegion = true) {
        // The state is reached from Employee over BCode to Branch and over RegCode to Region.
        // Leaving out the Region row breaks that chain although the branch still carries its
        // PTaxForm.
        employee();
        dbs.temp->Execute("UPDATE Employee SET BCode = 'B1'");
        insertRow(*dbs.temp, "Branch", {{"BCode", "B1"}, {"RegCode", "R1"}, {"PTaxForm", state}});
        if (withRegion) insertRow(*dbs.temp, "Region", {{"RegCode", "R1"}});
        // Seven paid months make 1400. The 200 after the months is what a projected month takes,
        // and 10 is the last month paid.
        master("T2-5-3", {{4, 200}, {5, 200}, {6, 200}, {7, 200}, {8, 200}, {9, 200}, {10, 200}},
               200, 10, 3, false, "Professional Tax");
    }
    // Column [n] holds the amount of calendar month n and [nA] its mark, "P" for a projected month
    // and blank for a paid one. October is read as a sample of the paid months.
    std::string detail() {
        return rowsText(*dbs.temp,
                        "SELECT [1], [1A], [2], [2A], [3], [3A], [10], [10A], T, "
                        "GroupText, IsSingleUpdate FROM ProjDetail");
    }
};

// The paid 1400 is joined by five projected months. With the February rule they are 4 x 200 + 300
// = 1100, total 2500; in a state without it 5 x 200 = 1000, total 2400. The March-to-February
// setting moves the 300 to the March column and leaves the total alone.
TEST_F(ProfessionalTaxTest, FebruaryTakes300InMaharashtraOrWithoutState) {
    struct Case {
        const char* state;
        bool withRegion;
        bool marchToFeb;
        const char* total;
        const char* detail;
    } cases[] = {
        {"Maharashtra", true, false, "2500", "200|P|300|P|200|P|200||2500|Deduction|False"},
        {"MAHARASHTRA", true, false, "2500", "200|P|300|P|200|P|200||2500|Deduction|False"},
        {"", true, false, "2500", "200|P|300|P|200|P|200||2500|Deduction|False"},
        {"Karnataka", true, false, "2400", "200|P|200|P|200|P|200||2400|Deduction|False"},
        // A branch without its region counts as having no state.
        {"Karnataka", false, false, "2500", "200|P|300|P|200|P|200||2500|Deduction|False"},
        {"Maharashtra", true, true, "2500", "200|P|200|P|300|P|200||2500|Deduction|False"},
    };
    for (const Case& c : cases) {
        // Each case inserts its employee, branch and master row anew. A master row left from the
        // case before would be projected too and add a second T2-5-3 row.
        for (const char* t :
             {"ProjectionReport", "ProjDetail", "ProjectionMaster", "Employee", "Branch", "Region"})
            dbs.temp->Execute(std::string("DELETE * FROM ") + t);
        dbs.company->Execute("DELETE * FROM Employee");
        context().TdsMarchToFebSetting = c.marchToFeb;
        paidAprilToOctober(c.state, c.withRegion);
        projProfessionalTaxProc(kEmp);
        const std::string label = std::string(c.state) + (c.withRegion ? "" : " no region");
        EXPECT_EQ(rows("T2-5-3"), std::string(c.total) + "|" + c.total + "|Professional Tax")
            << label;
        EXPECT_EQ(detail(), c.detail) << label;
        EXPECT_EQ(rows("T2-5"), std::string(c.total) + "|" + c.total + "|Professional Tax")
            << label;
    }
}

// Both ways of switching the projection off leave the 7 x 200 = 1400 paid, and the February rule
// adds nothing either.
TEST_F(ProfessionalTaxTest, NothingProjectedOnActualCoverageOrSingleUpdate) {
    engineState().ProjectedCoverage = false;
    paidAprilToOctober("Maharashtra");
    projProfessionalTaxProc(kEmp);
    EXPECT_EQ(rows("T2-5-3"), "1400|1400|Professional Tax");
    EXPECT_EQ(detail(), "0||0||0||200||1400|Deduction|False");

    // Coverage is switched back on, so that IsSingleUpdate alone can hold the projection back.
    // ProjDetail keeps its first row, which is why the detail is not compared again.
    dbs.temp->Execute("DELETE * FROM ProjectionReport");
    engineState().ProjectedCoverage = true;
    dbs.temp->Execute("UPDATE ProjectionMaster SET IsSingleUpdate = True");
    projProfessionalTaxProc(kEmp);
    EXPECT_EQ(rows("T2-5-3"), "1400|1400|Professional Tax");
}

TEST_F(ProfessionalTaxTest, ALastMonthOf13IsJanuary) {
    // Paid April to January after the March-to-February shift: February and
    // March are still to come.
    employee();
    std::map<int, double> paid;
    for (int m : {4, 5, 6, 7, 8, 9, 10, 11, 12, 1}) paid[m] = 200;
    // The 13 is January counted on from December, so only two months are filled: 10 x 200 + 300 +
    // 200 = 2500. No branch is set up, hence no state, and February takes 300.
    master("T2-5-3", paid, 200, 13, 3, false, "Professional Tax");
    projProfessionalTaxProc(kEmp);
    EXPECT_EQ(rows("T2-5-3"), "2500|2500|Professional Tax");
}

// March keeps its 2500: 1400 paid, 600 for November to January, 300 for February and 2500 make
// 4800. The second row projects 0 a month, gets no February 300 and stays at 100. T2-5 adds both
// to 4900 and carries the text of the last row.
TEST_F(ProfessionalTaxTest, PaidMonthsAreNeverOverwrittenAndRowsAddUp) {
    paidAprilToOctober("Maharashtra");
    // March already paid at 2500 in the payroll.
    dbs.temp->Execute("UPDATE ProjectionMaster SET [3] = 2500");
    // Inserted after the UPDATE, which has no WHERE and would otherwise put 2500 into this row's
    // March as well.
    master("T2-5-3", {{4, 100}}, 0, 4, 3, false, "PT second branch");
    report("T2-5-1", 0);
    projProfessionalTaxProc(kEmp);
    EXPECT_EQ(rows("T2-5-3"), "4800|4800|Professional Tax;100|100|PT second branch");
    EXPECT_EQ(rows("T2-5"), "4900|4900|PT second branch");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjDetail"), "2");
}

// T2-5 must be written even when there is nothing to deduct, because projNetSalaryProc cannot read
// a missing row and would then write no T2.
TEST_F(IncomeFromSalaryTest, WithoutProfessionalTaxTheDeductionsAreZeroWithoutText) {
    projProfessionalTaxProc(kEmp);
    EXPECT_EQ(rows("T2-5"), "0|0|");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjDetail"), "0");
}

// 2000 - 2500 would be -500 and is held at 0; 100.4 is rounded to 100.
TEST_F(IncomeFromSalaryTest, IncomeFromSalaryIsNeverNegative) {
    struct Case {
        double gross, deductions;
        const char* net;
    } cases[] = {{100000, 2500, "97500"}, {2000, 2500, "0"}, {100.4, 0, "100"}};
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        report("T2-4", c.gross);
        report("T2-5", c.deductions);
        projNetSalaryProc(kEmp);
        EXPECT_EQ(rows("T2"), std::string(c.net) + "|" + c.net + "|NetSalary");
    }
    EXPECT_EQ(messageCount(), 0);
}

TEST_F(IncomeFromSalaryTest, MissingGrossSalaryIsReportedAndWritesNoIncome) {
    report("T2-5", 2500);
    projNetSalaryProc(kEmp);
    EXPECT_EQ(rows("T2"), "");
    // Must stop the test when it fails, since the next check reads the first message by index.
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "Error 3021 (No current record.) in procedure projNetSalaryProc of Module Module2 at "
              "Line 10");
}

// Unlike the steps before and after it, this one lets the error through, so the caller has to be
// ready for it.
TEST_F(IncomeFromSalaryTest, MissingTableInTheProfessionalTaxStepRises) {
    dbs.temp->Execute("DROP TABLE ProjectionMaster");
    EXPECT_ANY_THROW(projProfessionalTaxProc(kEmp));
}

}  // namespace
}  // namespace tds
