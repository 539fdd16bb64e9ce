#include "projection/result_months.h"

#include <gtest/gtest.h>

#include "projection/projection_fixture_test.h"

namespace tds {
namespace {

using testing::insertRow;
using testing::rowsText;

class ResultMonthsTest : public testing::ProjectionTest {
  protected:
    void masterRow(const std::string& empId, const vb::Variant& from, const vb::Variant& to,
                   const vb::Variant& till) {
        insertRow(*dbs.temp, "ProjectionMaster",
                  {{"EmpId", empId},
                   {"TblName", "T2-1-1"},
                   {"FromMonth", from},
                   {"ToMonth", to},
                   {"TillMonth", till}});
    }
    void line(const std::string& empId, const std::string& heading, double total,
              const vb::Variant& projectedMonth = vb::null) {
        insertRow(*dbs.temp, "NewProjection1",
                  {{"Empid", empId},
                   {"Heading", heading},
                   {"Total", total},
                   {"ProjectedMonth", projectedMonth}});
    }
    // A sheet's closing lines as the tax step leaves them.
    void sheet(const std::string& empId, double balance, double perMonth, int months) {
        line(empId, "Income Tax", 0, months);
        line(empId, "Balance Tax Deductible", balance, months);
        line(empId, "Balance Tax Deductible (Per Month for " + std::to_string(months) + " months)",
             perMonth, months);
    }
    void snapshot(const std::string& empId, double balanceTax, const vb::Variant& months) {
        insertRow(*dbs.temp, "tbl_OnSpotTDS",
                  {{"Empid", empId}, {"BalanceTax", balanceTax}, {"BalanceMonth", months}});
    }
    std::string perMonthLine(const std::string& empId) {
        return rowsText(*dbs.temp, "SELECT Total FROM NewProjection1 WHERE Empid = '" + empId +
                                       "' AND Heading Like 'Balance Tax Deductible (Per Month*'");
    }
};

TEST_F(ResultMonthsTest, ActualAndProjectedMonthsOnTheAprilToMarchScale) {
    struct Case {
        const char* empId;
        vb::Variant from, to, till;
        const char* expected;  // ActualMonth|ProjectedMonth
    };
    const Case cases[] = {
        {"A", 4, 11, 3, "8|4"},  // April to November, December to March
        {"B", 6, 2, 3, "9|1"},        {"C", 4, 9, 11, "6|2"},  // retires in November
        {"D", 4, 13, 3, "10|2"},       // 13 after the March-to-February shift is January
        {"E", 4, 7, vb::null, "4|5"},  // not analysed: up to December
        {"F", 4, 4, 0, "1|0"},         // left before the year: nothing projected
    };
    for (const auto& c : cases) {
        masterRow(c.empId, c.from, c.to, c.till);
        line(c.empId, "Income Tax", 0);
        line(c.empId, "Balance Tax Deductible", 0);
    }
    UpdateProjectedActualMonths();
    for (const auto& c : cases)
        EXPECT_EQ(
            rowsText(*dbs.temp, std::string("SELECT DISTINCT ActualMonth, ProjectedMonth FROM "
                                            "NewProjection1 WHERE Empid = '") +
                                    c.empId + "'"),
            c.expected)
            << c.empId;
}

TEST_F(ResultMonthsTest, AFailingStepShowsItsDescriptionAndTheOthersGoOn) {
    masterRow("A", 4, 11, 3);
    masterRow("B", 4, 11, 3);
    line("A", "Income Tax", 0);
    line("B", "Income Tax", 0);
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE UPDATE ON NewProjection1 WHEN NEW.Empid = 'A' "
        "BEGIN SELECT RAISE(ABORT, 'sheet locked'); END;");
    UpdateProjectedActualMonths();
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("sheet locked"), std::string::npos);
    EXPECT_EQ(driver->msgBoxes()[0].title, kComponentTitle);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Empid, ActualMonth FROM NewProjection1 ORDER BY Empid"),
              "A|Null;B|8");

    // Without the master table the routine shows why and ends.
    dbs.temp->ExecuteScript("DROP TABLE ProjectionMaster;");
    UpdateProjectedActualMonths();
    EXPECT_EQ(driver->msgBoxes().size(), 2u);
}

TEST_F(ResultMonthsTest, SnapshotKeepsStepOneFiguresPerEmployee) {
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "OLD"}, {"BalanceTax", 1}});
    line("E1", "Income Tax", 52000, 4);
    line("E1", "(+)Surcharge", 0, 4);
    line("E1", "(+)Education Cess", 1560, 4);
    line("E1", "(-)TDS Deducted", 20000, 4);
    line("E1", "Balance Tax Deductible", 33560, 4);
    line("E1", "Balance Tax Deductible (Per Month for 4 months)", 8390, 4);
    line("E2", "Income Tax", 1000, 0);
    TakeOnSpotSnapshot();
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Empid, TotalLiablity, TdsDeducted, BalanceTax, BalancePerMonth, "
                       "BalanceMonth FROM tbl_OnSpotTDS ORDER BY Empid"),
              "E1|53560|20000|33560|8390|4;E2|1000|0|0|0|0");
}

TEST_F(ResultMonthsTest, OnSpotSpreadPutsTheRiseIntoTheNextMonth) {
    struct Case {
        const char* empId;
        double stepOneBalance;
        vb::Variant months;
        double balance, perMonth;
        const char* expected;
    };
    const Case cases[] = {
        {"A", 12000, 4, 18000, 4500, "9000"},  // 18000 - 12000 + 3000
        {"B", 12000, 4, 18000, 3000, "3000"},  // no rise: unchanged
        {"C", 12000, 4, 11000, 2750, "2750"},
        {"D", 1001, 2, 1500, 750, "1000"},   // 500.5 rounds to the even 500
        {"E", 5000, 0, 9000, 9000, "9000"},  // no month left: skipped
        {"F", 5000, -1, 9000, 9000, "9000"},
        // Step 1 ends in a refund of 241 over 7 months, step 2 in 296 due: the
        // refund spreads nothing and the month takes the 296 due, never more
        // (not 296 + 238 - 34).
        {"R", -241, 7, 296, 42, "296"},
        {"S", -241, 7, -100, 0, "0"},  // nothing due: unchanged
        {"T", 0, 7, 296, 42, "296"},
        // Part of a month left: the share of step 1's balance is more than the
        // balance itself, and the month still takes no more than is due (not
        // 1000 - 800 + 1600).
        {"H", 800, 0.5, 1000, 2000, "1000"},
    };
    for (const auto& c : cases) {
        sheet(c.empId, c.balance, c.perMonth, 4);
        snapshot(c.empId, c.stepOneBalance, c.months);
    }
    // An employee whose sheet has no per-month line is left alone.
    line("G", "Balance Tax Deductible", 7000, 4);
    line("G", "Net Tax", 10, 4);
    snapshot("G", 100, 4);
    AdjustOnSpotTDS();
    for (const auto& c : cases) EXPECT_EQ(perMonthLine(c.empId), c.expected) << c.empId;
    EXPECT_EQ(
        rowsText(*dbs.temp, "SELECT Total FROM NewProjection1 WHERE Empid = 'G' ORDER BY Srno"),
        "7000;10");
    // The balance line itself stays as step 2 computed it.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Total FROM NewProjection1 WHERE Empid = 'A' AND "
                       "Heading = 'Balance Tax Deductible'"),
              "18000");
}

TEST_F(ResultMonthsTest, NotesKeepEveryLine) {
    AddProjectionNote("E1", "HRA", "Rent paid 120000\r\nLess 10% of salary 30000");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Emp_fid, [Group], Notes FROM tblTemp_ProjectionNotes"),
              "E1|HRA|Rent paid 120000\r\nLess 10% of salary 30000");
}

}  // namespace
}  // namespace tds
