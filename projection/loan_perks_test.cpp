/*
 * Rebuilds the loan table from a few loans and repayments and compares its month rows with figures
 * worked out by hand. Most tests insert loans and repayments first, then call build for the year
 * April 2015 to March 2016, then read the rows of one loan in month order. The last payroll month
 * passed to build decides which months without a record are projected. The closing test sets up
 * its own databases and context for another assessment year.
 */
#include "projection/loan_perks.h"

#include <gtest/gtest.h>

#include "projection/projection_fixture_test.h"

namespace tds {
namespace {

using testing::insertRow;
using testing::rowsText;

// Filled by position, so the order of the fields matters to every test. The defaults describe a
// connected loan without interest or limit that is repaid at 5000 a month.
struct Loan {
    std::string ldid;
    std::string empId = "E1";
    const char* loanDate;  // ISO
    double amount;
    double installment = 5000;
    // Per cent of the opening balance for one projected month, or the monthly amount itself when
    // fixedInterest is set.
    double interestRate = 0;
    bool fixedInterest = false;
    // Null sets no limit, and the installment alone then decides the principal.
    vb::Variant maximumDeduction = vb::null;
    bool connected = true;
    double bankRate = 12;
};

class LoanPerksTest : public testing::ProjectionTest {
  protected:
    // The rate for 2014-15 is a fixed 8, so reading the wrong year's column would change the
    // bank's interest: 120000 would give 800 a month instead of 1200.
    void loan(const Loan& l) {
        insertRow(*dbs.temp, "LoanDistribution",
                  {{"LDID", l.ldid},
                   {"EmpId", l.empId},
                   {"LCode", "L1"},
                   {"LoanDate", vb::Variant(l.loanDate).toDate()},
                   {"AmountTaken", l.amount},
                   {"SBIRATEAY1617", l.bankRate},
                   {"SBIRATEAY1415", 8},
                   {"IsConnectToTDS", l.connected},
                   {"InterestRate", l.interestRate},
                   {"InstallmentAmount", l.installment},
                   {"FixedInt", l.fixedInterest},
                   {"MaximumDeduction", l.maximumDeduction}});
    }
    // The month is YYYYMM text. One before 201504 only lowers the opening balance of the year; a
    // later one becomes that month's actual row.
    void repaid(const std::string& ldid, const std::string& month, double amount,
                double interest = 0) {
        insertRow(
            *dbs.temp, "LoanRecovered",
            {{"LDID", ldid}, {"Monthval", month}, {"Amount", amount}, {"Interest", interest}});
    }
    // With 200001 every month lacking a recorded repayment counts as projected; the default leaves
    // December to March.
    void build(long lastPayrollMonth = 201511, const std::string& filter = "") {
        BuildInterestFreeLoanPerks(201504, 201603, lastPayrollMonth, *dbs.temp, filter);
    }
    std::string rows(const std::string& ldid, const std::string& columns) {
        return rowsText(*dbs.temp, "SELECT " + columns +
                                       " FROM tblInterestFreeLoan WHERE LDID_F = '" + ldid +
                                       "' ORDER BY zMonthYear");
    }
};

// SEP runs from month 9 to March, seven rows. OLD starts in April with 100000 - 12000 - 8000 =
// 80000. NEW is taken in 201604, after the last month 201603, and gets no rows.
TEST_F(LoanPerksTest, MonthsRunFromTheLoansMonthOrAprilToMarch) {
    loan({"SEP", "E1", "2015-09-10", 100000});
    loan({"OLD", "E1", "2014-02-01", 100000});
    loan({"NEW", "E1", "2016-04-01", 100000});
    repaid("OLD", "201403", 12000);
    repaid("OLD", "201503", 8000);
    build(200001);
    EXPECT_EQ(rows("SEP", "zMonthYear"), "201509;201510;201511;201512;201601;201602;201603");
    EXPECT_EQ(rows("OLD", "Count(*)"), "12");
    EXPECT_EQ(rows("OLD", "OpeningAmt").substr(0, 5), "80000");
    EXPECT_EQ(rows("NEW", "Count(*)"), "0");
}

TEST_F(LoanPerksTest, RecordedMonthsAreActualAndLaterMonthsProjected) {
    loan({"L", "E1", "2015-01-15", 60000});
    for (const char* m : {"201504", "201505", "201506", "201507", "201508", "201509", "201510"})
        repaid("L", m, 5000, 100);
    // November is a payroll month without a recorded repayment.
    build(201511);
    // November is not later than the last payroll month, so it stays "Actual" with nothing repaid
    // and the balance holds at 25000. From December the installment of 5000 applies, down to 5000
    // in March.
    EXPECT_EQ(rows("L", "zMonthYear, OpeningAmt, ReceivedAmt, BalanceAmt, IntReceived, Remarks"),
              "201504|60000|5000|55000|100|Actual;"
              "201505|55000|5000|50000|100|Actual;"
              "201506|50000|5000|45000|100|Actual;"
              "201507|45000|5000|40000|100|Actual;"
              "201508|40000|5000|35000|100|Actual;"
              "201509|35000|5000|30000|100|Actual;"
              "201510|30000|5000|25000|100|Actual;"
              "201511|25000|0|25000|0|Actual;"
              "201512|25000|5000|20000|0|Projected;"
              "201601|20000|5000|15000|0|Projected;"
              "201602|15000|5000|10000|0|Projected;"
              "201603|10000|5000|5000|0|Projected");
    // The bank's interest on the closing balance: 12% a year on 55000 is 550 a month.
    EXPECT_EQ(rows("L", "IntIncomeTax").substr(0, 4), "550;");
}

TEST_F(LoanPerksTest, WorkedFiguresOfTheProjectedMonths) {
    // A closing balance of 120000 at 12% gives 1200.
    loan({"BAL", "E1", "2015-04-01", 120000, 0});
    // Balance used up before March.
    loan({"END", "E1", "2015-04-01", 12000, 5000});
    // Fixed interest of 250 a month, also once the balance is 0.
    loan({"FIX", "E1", "2015-04-01", 5000, 5000, 250, true});
    // Deduction limited to 3000 a month, interest included.
    loan({"MAX1", "E1", "2015-04-01", 100000, 5000, 1, false, 3000});
    // Interest of 3500 already exceeds the limit of 3000, so the principal is held at 0 instead of
    // going to -500, and the balance never falls. In MAX1 the interest is 1000, which leaves 2000
    // for principal.
    loan({"MAX2", "E1", "2015-04-01", 100000, 5000, 3.5, false, 3000});
    // A recorded repayment larger than the balance.
    loan({"OVER", "E1", "2015-04-01", 4000, 0});
    // A recorded month is taken as it stands even though build(200001) projects the rest. The row
    // shows the full 6000, but the balance drops by only 4000 and ends at 0.
    repaid("OVER", "201504", 6000);
    build(200001);
    EXPECT_EQ(rows("BAL", "DISTINCT IntIncomeTax"), "1200");
    // The last principal is what is left, 12000 - 5000 - 5000 = 2000, and the later months still
    // get their rows, with 0.
    EXPECT_EQ(rows("END", "ReceivedAmt"), "5000;5000;2000;0;0;0;0;0;0;0;0;0");
    EXPECT_EQ(rows("FIX", "DISTINCT IntReceived"), "250");
    EXPECT_EQ(rows("FIX", "BalanceAmt").substr(0, 4), "0;0;");
    EXPECT_EQ(rows("MAX1", "ReceivedAmt, IntReceived").substr(0, 9), "2000|1000");
    EXPECT_EQ(rows("MAX2", "DISTINCT ReceivedAmt"), "0");
    EXPECT_EQ(rows("OVER", "ReceivedAmt, BalanceAmt").substr(0, 6), "6000|0");
}

// A blank filter leaves out employee '0' and loans not connected to TDS. A given filter is added
// to the query as it is, so it has to bring its own leading space and "where".
TEST_F(LoanPerksTest, OnlyConnectedLoansOfTheFilteredEmployees) {
    loan({"A", "E1", "2015-04-01", 1000});
    loan({"B", "E2", "2015-04-01", 1000});
    loan({"C", "E1", "2015-04-01", 1000, 5000, 0, false, vb::null, /*connected=*/false});
    loan({"Z", "0", "2015-04-01", 1000});
    const struct {
        const char* filter;
        const char* loans;
    } cases[] = {{"", "A;B"}, {" ", "A;B"}, {" where EmpId in ( 'E2')", "B"}};
    for (const auto& c : cases) {
        // Each build empties the table first, so a case sees its own loans only, and after the
        // last one just B of E2 remains for the report query below.
        build(200001, c.filter);
        EXPECT_EQ(
            rowsText(*dbs.temp, "SELECT DISTINCT LDID_F FROM tblInterestFreeLoan ORDER BY LDID_F"),
            c.loans)
            << "'" << c.filter << "'";
    }
    // The report query lists the table with the employee's name and the loan.
    insertRow(*dbs.temp, "Loan", {{"LCode", "L1"}, {"LDescription", "Vehicle loan"}});
    testing::addEmployee(dbs, {"E2"});
    // The query joins Employee and Loan strictly, so both rows have to exist. The name puts a
    // space after the first and the middle part, and a blank middle name leaves two spaces.
    EXPECT_EQ(
        rowsText(*dbs.temp, "SELECT DISTINCT EmpId, Name, LDescription FROM rptInterestFreePerks"),
        "E2|Asha  Rao|Vehicle loan");
}

TEST_F(LoanPerksTest, NoLoansLeavesAnEmptyTableAndCancelStopsAfterTheLoan) {
    insertRow(*dbs.temp, "tblInterestFreeLoan", {{"LDID_F", "STALE"}});
    build();
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Count(*) FROM tblInterestFreeLoan"), "0");

    loan({"A", "E1", "2015-04-01", 1000});
    loan({"B", "E1", "2015-04-01", 1000});
    // Cancelling is looked at only after a loan's rows are written, so even a flag set beforehand
    // lets the first loan through.
    context().ProjectionCancelled = true;
    build();
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Count(DISTINCT LDID_F) FROM tblInterestFreeLoan"), "1");
}

// With an installment of 0 the balance stays at 120000, and 8% a year is 800 a month; the 12 of
// the other year would give 1200.
TEST(LoanPerksYear, TheRateColumnFollowsTheAssessmentYear) {
    testing::TestDatabases dbs("20142015");
    resetContext();
    context().AssessmentYear = "20142015";
    insertRow(*dbs.temp, "LoanDistribution",
              {{"LDID", "A"},
               {"EmpId", "E1"},
               {"LoanDate", vb::Variant("2013-04-01").toDate()},
               {"AmountTaken", 120000},
               {"SBIRATEAY1415", 8},
               {"SBIRATEAY1617", 12},
               {"IsConnectToTDS", true},
               {"InstallmentAmount", 0}});
    BuildInterestFreeLoanPerks(201304, 201403, 200001, *dbs.temp, "");
    EXPECT_EQ(testing::rowsText(*dbs.temp, "SELECT DISTINCT IntIncomeTax FROM tblInterestFreeLoan"),
              "800");
    // A year whose rate column the loans do not carry ends the rebuild.
    context().AssessmentYear = "20202021";
    // 20202021 asks for the column SBIRATEAY2021, which the table lacks.
    EXPECT_THROW(BuildInterestFreeLoanPerks(201904, 202003, 200001, *dbs.temp, ""), vb::VbError);
    // Puts the context back, so that the changed assessment year does not reach later tests.
    resetContext();
}

}  // namespace
}  // namespace tds
