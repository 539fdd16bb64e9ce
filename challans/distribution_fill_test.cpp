// What the challan's distribution lists for a year of payroll: months, refunds,
// other challans' deposits, the challan's own amounts, surcharge, and the
// employee condition made from the employee dialog's result.
#include "challans/distribution_fill.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"
#include "platform/vb/numeric.h"

namespace tds::challantest {
namespace {

// Runs ReadDistribution on a stored payroll of 1000 a month per employee and compares the lines it
// returns. SetUp leaves the shared filter wide open, with every month ticked and pay code P; tests
// then narrow it or store refunds, deposits and projection rows before they call read(). brief()
// packs employee, month, deducted, deposited and balance into one text, so a single comparison
// checks both order and amounts. The last test does without the fixture and checks how
// EmployeeConditionFromSelection rewrites text.
class DistributionFillTest : public ChallanTest {
  protected:
    void SetUp() override {
        ChallanTest::SetUp();
        addPayrollYear(1000);
        filter.months.fill(true);
        filter.selectedPayCodes = "'P'";
        filter.employeeCondition = " and Employee.EmpId not in ('0000000')";
    }
    std::vector<DistributionLine> read(bool modify = false, std::int32_t id = 0) {
        return ReadDistribution(filter, modify, id,
                                [](const std::string& key) { return "name of " + key; });
    }
    static std::string brief(const std::vector<DistributionLine>& lines, std::size_t count) {
        std::string text;
        // Stops at the shorter of count and the list: asking for 9 where 3 lines are expected also
        // proves that no fourth line follows.
        for (std::size_t i = 0; i < lines.size() && i < count; ++i) {
            const auto& l = lines[i];
            text += l.empId + "/" + std::to_string(l.monthNo) + "/" + vb::NumberText(l.deducted) +
                    "/" + vb::NumberText(l.deposited) + "/" + vb::NumberText(l.balance) + " ";
        }
        return text;
    }
    DistributionFilter filter;
};

TEST_F(DistributionFillTest, TdsMonthsInOrderThenEmployees) {
    const auto lines = read();
    // Twelve months of three employees, with one pay code.
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(brief(lines, 4),
              "E1/4/1000/0/1000 E2/4/1000/0/1000 E3/4/1000/0/1000 "
              "E1/5/1000/0/1000 ");
    EXPECT_EQ(lines.back().monthNo, 3);
    EXPECT_EQ(lines[0].name, "Asha E1 Rao");
    EXPECT_EQ(lines[0].monthName, "April");
    EXPECT_EQ(lines[0].payTypeKey, "QelvarKeyP");
    EXPECT_EQ(lines[0].payTypeName, "name of QelvarKeyP");
}

TEST_F(DistributionFillTest, MonthsUntickedOrNotInThePayrollGiveNoRows) {
    filter.months.fill(false);
    EXPECT_TRUE(read().empty());
    filter.months[0] = true;   // April 2015
    filter.months[11] = true;  // March 2016
    // March stays ticked but loses its payroll rows, so only April's three lines are left.
    dbs.company->Execute("Delete * from PayrollData where Monthval=201603");
    EXPECT_EQ(brief(read(), 9), "E1/4/1000/0/1000 E2/4/1000/0/1000 E3/4/1000/0/1000 ");
    filter.selectedPayCodes = "";
    EXPECT_TRUE(read().empty());
}

TEST_F(DistributionFillTest, MarchToFebruaryStartsWithMarchOfTheFirstYear) {
    context().TdsMarchToFebSetting = true;
    // For 20162017 the months start in 2015: index 0 is March 2015 with the setting on, and index
    // 11 is February 2016, or March 2016 with it off.
    EXPECT_EQ(tdsMonthValue("20162017", 0, true), "201503");
    EXPECT_EQ(tdsMonthValue("20162017", 11, true), "201602");
    EXPECT_EQ(tdsMonthValue("20162017", 11, false), "201603");
    filter.months.fill(false);
    filter.months[0] = true;  // March 2015: not in the payroll
    filter.months[1] = true;  // April 2015
    EXPECT_EQ(brief(read(), 9), "E1/4/1000/0/1000 E2/4/1000/0/1000 E3/4/1000/0/1000 ");
}

TEST_F(DistributionFillTest, RefundsAndOtherChallansLowerTheBalance) {
    filter.months.fill(false);
    filter.months[0] = true;
    insertRow(
        *dbs.tds, "tblTDSAdjustments20162017",
        {{"TRA_PID", 1}, {"Empid", "E1"}, {"MonthNo", 4}, {"Amount", -300}, {"PaymentCode", "P"}});
    // A refund of the full 1000 leaves E2 nothing to deposit, so its line goes; E1 keeps 1000 -
    // 300 = 700 deducted, and a balance of 700 - 200 = 500 after the deposit below.
    insertRow(
        *dbs.tds, "tblTDSAdjustments20162017",
        {{"TRA_PID", 2}, {"Empid", "E2"}, {"MonthNo", 4}, {"Amount", -1000}, {"PaymentCode", "P"}});
    ChallanHeader h;
    SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h,
                {{"E1", 4, "P", 200, 200, 0, 0}, {"E3", 4, "P", 1000, 1000, 0, 0}});
    EXPECT_EQ(brief(read(), 9), "E1/4/700/200/500 ");
}

TEST_F(DistributionFillTest, ModifyShowsTheChallansOwnAmounts) {
    filter.months.fill(false);
    filter.months[0] = true;
    ChallanHeader h;
    SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h, {{"E1", 4, "P", 300, 300, 0, 0}});
    const std::int32_t own =
        SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h,
                    {{"E1", 4, "P", 1000, 0, 0, 0}, {"E2", 4, "P", 1030, 1000, 0, 30}});
    const auto lines = read(true, own);
    ASSERT_EQ(lines.size(), 3u);
    // Deposited leaves out the challan being modified: E1 shows the other challan's 300, not 1300,
    // and E2 shows 0 despite its own 1030. E3 is listed although the challan has no row for it.
    EXPECT_EQ(brief(lines, 3), "E1/4/1000/300/700 E2/4/1000/0/1000 E3/4/1000/0/1000 ");
    // No stored split: the whole amount reads as income tax.
    EXPECT_EQ(lines[0].amount, 1000);
    EXPECT_EQ(lines[0].incomeTax, 1000);
    EXPECT_EQ(lines[1].incomeTax, 1000);
    EXPECT_EQ(lines[1].ecess, 30);
    EXPECT_EQ(lines[2].amount, 0);
}

TEST_F(DistributionFillTest, SurchargeAppliesToEmployeesMarkedForIt) {
    filter.months.fill(false);
    filter.months[0] = true;
    // E1 gets no projection row here, which must read the same as E3's false.
    insertRow(*dbs.tds, "ProjectionInformation20162017",
              {{"Empid", "E2"}, {"IsManuallySurEcess", true}});
    insertRow(*dbs.tds, "ProjectionInformation20162017",
              {{"Empid", "E3"}, {"IsManuallySurEcess", false}});
    const auto lines = read();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].surchargeApplicable);
    EXPECT_TRUE(lines[1].surchargeApplicable);
    EXPECT_FALSE(lines[2].surchargeApplicable);
}

TEST(EmployeeCondition, OnlyWordsOutsideLiteralsAreRewritten) {
    // Words match in any letter case, text in quotes stays as it is, and the doubled quote in
    // 'O''where' does not end the literal. A blank or empty selection comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {" where EmpId in ( 'E1','E2')", "  and  Employee.EmpId in ( 'E1','E2')"},
        {" WHERE empid in ( 'where','EmpId')", "  and  Employee.EmpId in ( 'where','EmpId')"},
        {" where EmpId in ( 'O''where')", "  and  Employee.EmpId in ( 'O''where')"},
        {" ", " "},
        {"", ""},
    };
    for (const auto& [selection, condition] : cases)
        EXPECT_EQ(EmployeeConditionFromSelection(selection), condition) << selection;
}

}  // namespace
}  // namespace tds::challantest
