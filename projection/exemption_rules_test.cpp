// The exemption rules and the head dispatcher, against the worked figures of
// the rules, on real databases where a rule reads or writes a table.
#include "projection/exemption_rules.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "projection/employee_tests.h"
#include "projection/head_exemptions.h"
#include "projection/projection_fixture_test.h"

namespace tds {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// The row runs from month 1, so element 0 of `values` is month 1. Tests that need a row starting
// at 0 rebuild it as `MonthRow{0, ...}` from these values.
MonthRow same(double amount) {
    return MonthRow::filled(amount);
}

// Twelve months of which the first six hold `a` and the last six `b`.
MonthRow halves(double a, double b) {
    MonthRow row = same(a);
    // The index `m - 1` holds only because `same` gives a row whose first month is 1.
    for (int m = 7; m <= 12; ++m) row.values[static_cast<size_t>(m - 1)] = b;
    return row;
}

// One month holding `amount`, the others 0.
MonthRow oneMonth(int month, double amount, MonthRow row = same(0)) {
    // Subtracting the row's own lower bound lets the helper serve both kinds of row: month 1 of a
    // row from 1 and month 0 of a row from 0 both land on element 0. `row` is a copy, so calls can
    // be nested to set several months.
    row.values[static_cast<size_t>(month - row.lower)] = amount;
    return row;
}

// Fixes the financial year at April 2015 to March 2016 for each rule test. The age tests depend on
// its last day, so moving these dates changes who counts as senior.
class RulesTest : public tds::testing::ProjectionTest {
  protected:
    void SetUp() override {
        ProjectionTest::SetUp();
        context().FinancialYearStart = vb::DateSerial(2015, 4, 1);
        context().FinancialYearEnd = vb::DateSerial(2016, 3, 31);
    }

    // `rowsText` parts the columns with a bar and ends a row before the next with a semicolon,
    // which is the shape the expected texts below are written in.
    std::string notes() {
        return rowsText(*dbs.temp, "SELECT Emp_fid, [Group], Notes FROM tblTemp_ProjectionNotes");
    }
    void employee(const std::string& id, const std::string& birth,
                  const std::string& gender = "M") {
        insertRow(*dbs.company, "Employee",
                  {{"EmpId", id}, {"DateofBirth", birth}, {"Gender", gender}});
    }
};

// The first case traced: 10% of the salary is 20000, so the rent counts for 130000; half the
// salary is 100000; the allowance is 120000. The least, 100000, is exempt and 20000 stays taxable.
// City names match in any letter case.
TEST_F(RulesTest, HouseRentYearly) {
    struct Case {
        double allowance, rent, salary;
        const char* city;
        double taxable;
    } cases[] = {
        {120000, 150000, 200000, "MUMBAI", 20000},   // A1 130000, A2 100000, A3 120000
        {120000, 150000, 200000, "NNNN", 40000},     // A2 80000
        {120000, 0, 200000, "MUMBAI", 120000},       // A1 0
        {120000, 150000, 200000, "", 20000},         // empty city counts as Mumbai
        {120000, 150000, 200000, "MUMBAI ", 40000},  // a trailing blank is no metro
        {120000, 150000, 200000, "new delhi", 20000}, {0, 150000, 200000, "MUMBAI", 0},
    };
    // Seven cases run under the same employee id, and the one with a zero allowance returns before
    // writing a note, which is why six notes are counted below.
    for (const Case& c : cases)
        EXPECT_EQ(ProjectionGetHRATaxable(c.allowance, c.rent, c.city, c.salary, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, false, "E1"),
                  c.taxable)
            << c.city << " " << c.rent;
    // Every call with an allowance leaves one note; the call without none.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM tblTemp_ProjectionNotes"), "6");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Notes FROM tblTemp_ProjectionNotes WHERE rowid = 1"),
              "HRA Calculation\r\nMetro Type =Metro\r\nMinimum of following three would be "
              "Exempt.\r\n1) Rent Paid Execeeding 10% of Salary = 130000\r\n2) Amount Equal to "
              "50% of salary = 100000\r\n3) Actual Rent Paid =120000\r\n");
}

// The rent of 1e9 keeps the rent figure far above the others, so 40% of 50000, that is 20000, is
// the exempt part and the paise of the allowance reach the rounding.
TEST_F(RulesTest, HouseRentYearlyRoundsHalfAwayFromZero) {
    // Allowance less 40% of the salary: 9999.6 and 9999.5 both give 10000.
    EXPECT_EQ(ProjectionGetHRATaxable(29999.6, 1e9, "X", 50000, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, false, "E1"),
              10000);
    EXPECT_EQ(ProjectionGetHRATaxable(29999.5, 1e9, "X", 50000, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, false, "E1"),
              10000);
}

// The yearly salary is passed as 0 to show that the monthly rule takes its salary from the three
// rows, here 15000 + 5000 + 0 = 20000 a month. Rent above 10% is 10000, half the salary is 10000
// and the allowance is 10000, so the metro case exempts everything.
TEST_F(RulesTest, HouseRentMonthByMonth) {
    const MonthRow allowance = same(10000), rent = same(12000);
    const MonthRow basic = same(15000), da = same(5000), other = same(0);
    EXPECT_EQ(ProjectionGetHRATaxable(120000, 144000, "MUMBAI", 0, &allowance, &rent, &basic, &da,
                                      &other, true, "E1"),
              0);
    // Outside a metro the 40% figure, 8000, is the least each month, which leaves 2000 a month or
    // 24000 for the year.
    EXPECT_EQ(ProjectionGetHRATaxable(120000, 144000, "NNNN", 0, &allowance, &rent, &basic, &da,
                                      &other, true, "E2"),
              24000);
    // In the monthly mode the note shows each of the three figures added up over the year, such as
    // 12 times 8000 = 96000 for the non-metro case.
    EXPECT_EQ(notes(),
              "E1|HRA|HRA Calculation\r\nMetro Type =Metro\r\nMinimum of following three would be "
              "Exempt.\r\n1) Rent Paid Execeeding 10% of Salary = 120000\r\n2) Amount Equal to 50% "
              "of salary = 120000\r\n3) Actual Rent Paid =120000\r\n;"
              "E2|HRA|HRA Calculation\r\nMetro Type =Non Metro\r\nMinimum of following three would "
              "be Exempt.\r\n1) Rent Paid Execeeding 10% of Salary = 120000\r\n2) Amount Equal to "
              "40% of salary = 96000\r\n3) Actual Rent Paid =120000\r\n");

    // A rent row built from 0 holds January at element 0; the salary rows stay 1 to 12.
    const MonthRow rentFromZero{0, same(12000).values};
    const MonthRow allowanceFromZero{0, same(10000).values};
    // Rows with lower bounds 0 and 1 meet in one call and must give the same 24000 as the rows
    // that all start at 1.
    EXPECT_EQ(ProjectionGetHRATaxable(120000, 144000, "NNNN", 0, &allowanceFromZero, &rentFromZero,
                                      &basic, &da, &other, true, "E3"),
              24000);
}

// The last argument is the figure returned on failure. It is -1, which no expected result equals,
// so a trapped error cannot pass for a correct answer.
TEST_F(RulesTest, UsedAmounts) {
    const MonthRow paid = same(5000), used = same(6000);
    const MonthRow paidYear = oneMonth(1, 60000), used50 = oneMonth(1, 50000),
                   used70 = oneMonth(1, 70000);
    // Of 50000 used only 40000 is within the maximum limit, so 20000 of the 60000 paid is taxable.
    // In the next call a maximum limit of 0 means no limit, and the whole 50000 is exempt.
    EXPECT_EQ(ProjectionGetTaxableWhenUsedPresent(&paidYear, &used50, true, "", 40000, 0, -1),
              20000);
    EXPECT_EQ(ProjectionGetTaxableWhenUsedPresent(&paidYear, &used50, true, "", 0, 0, -1), 10000);
    EXPECT_EQ(ProjectionGetTaxableWhenUsedPresent(&paidYear, &used70, true, "", 0, 0, -1), 0);
    // Each month 5000 is paid and 6000 used, but the monthly limit exempts 4000, leaving 1000
    // times 12.
    EXPECT_EQ(ProjectionGetTaxableWhenUsedPresent(&paid, &used, false, "", 0, 4000, -1), 12000);
}

TEST_F(RulesTest, MonthlyAndYearlyLimits) {
    const MonthRow thousand = same(1000), fiveHundred = same(500);
    const MonthRow mixed = oneMonth(2, -500, oneMonth(1, 1000));
    EXPECT_EQ(ProjectionGetTaxableWhenLimitPresent(&thousand, 12000, 800), 2400);
    EXPECT_EQ(ProjectionGetTaxableWhenLimitPresent(&fiveHundred, 6000, 800), 0);
    // The result is not held at 0: the first month exempts 800, the negative month exempts
    // nothing, and the total of 500 less 800 gives -300.
    EXPECT_EQ(ProjectionGetTaxableWhenLimitPresent(&mixed, 500, 800), -300);
    // The yearly rule works from the total it is given: the row adds up to 12000, yet 25000 less
    // 19200 gives 5800.
    EXPECT_EQ(ProjectionGetTaxableWhenMaximamLimitPresent(&thousand, 25000, 19200), 5800);
    EXPECT_EQ(ProjectionGetTaxableWhenMaximamLimitPresent(&thousand, 15000, 19200), 0);
}

TEST_F(RulesTest, AreaAndAltitudeAllowances) {
    const MonthRow amounts = same(2000);
    const MonthRow border = halves(0, 5), code6 = oneMonth(1, 6);
    // Six months at 1300 and six at 200 exempt 9000 of 24000.
    EXPECT_EQ(
        ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(&amounts, &border, 24000),
        15000);
    // Code 6 in January: no exemption that month; code 0 elsewhere: 1300.
    EXPECT_EQ(
        ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(&amounts, &code6, 24000),
        24000 - 11 * 1300);

    // Codes 9 and -1 lie just outside 0 to 8 and earn nothing, so ten months at 200 are exempt. In
    // `negative` the third month is -100, which makes the total 11 * 2000 - 100 = 21900 and leaves
    // eleven months with an exemption.
    const MonthRow tribal = oneMonth(1, 9, oneMonth(2, -1)),
                   negative = oneMonth(3, -100, same(2000));
    EXPECT_EQ(ProjectionGetTaxableTribalScheduledArea(&amounts, &tribal, 24000), 24000 - 10 * 200);
    const MonthRow zeros = same(0);
    EXPECT_EQ(ProjectionGetTaxableTribalScheduledArea(&negative, &zeros, 21900), 21900 - 11 * 200);

    // Code 1 means 3000 a month under the hill rule but 1600 under the armed-forces rule, so the
    // same `hill` row gives 24000 in one and 40800 in the other. Code 2 is past the armed-forces
    // codes and exempts nothing.
    const MonthRow hill = same(1), armed = same(2), big = same(5000);
    EXPECT_EQ(ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea(&big, &hill, 60000),
              24000);
    EXPECT_EQ(ProjectionGetTaxableHillhighAltitudeArmedForce(&big, &armed, 60000), 60000);
    EXPECT_EQ(ProjectionGetTaxableHillhighAltitudeArmedForce(&big, &hill, 60000),
              60000 - 12 * 1600);
}

// A child whose row holds zeros earns no limit, so the first case exempts 100 of each 150 and
// leaves 50 times 12.
TEST_F(RulesTest, ChildrenAllowances) {
    const MonthRow edu = same(150), first100 = same(100), none = same(0);
    EXPECT_EQ(ProjectionGetTaxableWhenThreeRowsPresentWithLimit(&edu, &first100, &none, 1800, 100),
              600);
    // The total is passed as 0 here, so the 2400 must come from the monthly amounts: 800 less 300
    // for each of two children is 200 a month. At 500 a month the limits exceed the amount and the
    // result stops at 0.
    const MonthRow hostel800 = same(800), hostel500 = same(500), two300 = same(300);
    EXPECT_EQ(
        ProjectionGetTaxableWhenThreeRowsPresentWithLimit(&hostel800, &two300, &two300, 0, 300),
        2400);
    EXPECT_EQ(
        ProjectionGetTaxableWhenThreeRowsPresentWithLimit(&hostel500, &two300, &two300, 0, 300), 0);
}

TEST_F(RulesTest, VoluntaryPaymentToWidowIsNotTaxable) {
    insertRow(*dbs.temp, "T2-1-21", {{"ID", "W"}, {"ToWidowOrLegalHeirs", true}});
    insertRow(*dbs.temp, "T2-1-21", {{"ID", "N"}, {"ToWidowOrLegalHeirs", false}});
    EXPECT_FALSE(GetVoluantryTaxable_True_False("W"));
    EXPECT_TRUE(GetVoluantryTaxable_True_False("N"));
    EXPECT_TRUE(GetVoluantryTaxable_True_False("nobody"));
    EXPECT_TRUE(GetVoluantryTaxable_True_False("x' OR '1'='1"));  // bound, not spliced
    // An employee without a row is an ordinary taxable case, not a trapped error, so no message
    // may appear.
    EXPECT_TRUE(driver->msgBoxes().empty());
}

// Neither loan in the last case passes 20000 alone, but together they make 25000, so both bear
// interest: 1500 at 10% and 1300 at 13%. A balance of exactly 20000 bears none, and interest paid
// above the perquisite gives 0, not a negative figure.
TEST_F(RulesTest, ConcessionalLoan) {
    const MonthRow z{0, same(0).values};
    auto from0 = [](double a) { return MonthRow{0, MonthRow::filled(a).values}; };
    struct Case {
        MonthRow a, b, paid;
        bool flow;
        double total, taxable;
    } cases[] = {
        {from0(30000), z, z, false, 3000, 3000},
        {from0(30000), z, from0(300), false, 3000, 0},
        {from0(20000), z, z, false, 0, 0},
        {z, from0(24000), z, false, 3120, 3120},
        {from0(15000), from0(10000), z, false, 2800, 2800},
    };
    for (const Case& c : cases) {
        const LoanTotals r = GetLoanTotalAndTaxable(&c.a, &c.b, &c.paid, &z, &z, &z, c.flow);
        EXPECT_EQ(r.Total, c.total);
        EXPECT_EQ(r.Taxable, c.taxable);
    }
    // 60000 lent in the first month, 5000 repaid in each later one.
    const MonthRow lent = oneMonth(0, 60000, z), repaid = oneMonth(0, 0, from0(5000)),
                   paid100 = from0(100);
    // The balance falls from 60000 by 5000 a month and reaches 20000 in the ninth month, so eight
    // months count. Their balances add up to 340000, and a twelfth of 10% of that is 2833.33. The
    // interest paid, 100 in all twelve months, takes off 1200 and leaves 1633.33; both are then
    // rounded.
    LoanTotals r = GetLoanTotalAndTaxable(&lent, &z, &paid100, &z, &z, &repaid, true);
    EXPECT_EQ(r.Total, 2833);
    EXPECT_EQ(r.Taxable, 1633);
    EXPECT_TRUE(driver->msgBoxes().empty());

    // Months given from 1 fail on element 0: nothing, after the message.
    const MonthRow oneBased = same(30000);
    r = GetLoanTotalAndTaxable(&oneBased, &oneBased, &oneBased, &oneBased, &oneBased, &oneBased,
                               false);
    EXPECT_EQ(r.Total, 0);
    EXPECT_EQ(r.Taxable, 0);
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "Error 9 (Subscript out of range) in procedure GetLoanTotalAndTaxable of Module "
              "Module1 at Line 10");
}

TEST_F(RulesTest, DeductionLimits) {
    // On 31 March 2016 these two are 35 and 65, which decides the limit on their own cover: 28000
    // is cut to 25000 for the first and allowed whole for the second.
    employee("YOUNG", "1980-05-01");
    employee("OLD", "1950-05-01");
    const MonthRow tuition = same(2500), small = same(1000);
    // Rebates come back negative: twelve times 2500 is 30000, held at 24000, while 12000 passes
    // whole.
    EXPECT_EQ(ProjectionGetRebateUptoLimit(&tuition), -24000);
    EXPECT_EQ(ProjectionGetRebateUptoLimit(&small), -12000);
    EXPECT_EQ(ProjectionGetRebateCostofNewHouseConstruction(&small), -12000);

    EXPECT_EQ(GetMediclaimDeduction(true, 28000, 0, 0, "YOUNG"), 25000);
    EXPECT_EQ(GetMediclaimDeduction(true, 28000, 0, 0, "OLD"), 28000);
    // The cover for others and for seniors does not add up without limit: 20000 and 35000 give
    // 30000. In the next call the 30000 for others is cut to 25000 and added to the employee's own
    // 10000.
    EXPECT_EQ(GetMediclaimDeduction(true, 0, 20000, 35000, "YOUNG"), 30000);
    EXPECT_EQ(GetMediclaimDeduction(true, 10000, 30000, 0, "YOUNG"), 35000);
    EXPECT_EQ(GetMediclaimDeduction(false, 28000, 20000, 35000, "YOUNG"), 0);
    EXPECT_EQ(GetMediclaimDeduction(true, "", vb::Variant(), 0, "YOUNG"), 0);

    // The deduction is a fixed sum that does not depend on how much was spent: an outlay of 1
    // earns all of it, an outlay of 0 none.
    EXPECT_EQ(GetDisabledDependentDeduction(1, false), 75000);
    EXPECT_EQ(GetDisabledDependentDeduction(1, true), 125000);
    EXPECT_EQ(GetDisabledDependentDeduction(0, true), 0);

    EXPECT_EQ(GetSpecifiedDiseaseDeduction(50000, 20000, false, "", false), 30000);
    EXPECT_EQ(GetSpecifiedDiseaseDeduction(50000, 60000, false, "resident", false), 0);
    // The limit is 60000 for a senior and 80000 for a very senior person; when both flags are set
    // the higher one holds. The status is matched in any letter case.
    EXPECT_EQ(GetSpecifiedDiseaseDeduction(100000, 0, true, "RESIDENT", false), 60000);
    EXPECT_EQ(GetSpecifiedDiseaseDeduction(100000, 0, true, "", true), 80000);
    EXPECT_EQ(GetSpecifiedDiseaseDeduction(50000, 0, false, "NRI", false), 0);

    EXPECT_EQ(GetDeductionInFull("45000"), 45000);
    // Rent above 10% of the income is 30000 here, held at 24000. With 40000 of rent the excess of
    // 10000 is allowed whole, and a negative income gives 0 instead of raising the deduction.
    EXPECT_EQ(GetRentPaidDeduction(300000, 60000), 24000);
    EXPECT_EQ(GetRentPaidDeduction(300000, 40000), 10000);
    EXPECT_EQ(GetRentPaidDeduction(300000, 20000), 0);
    EXPECT_EQ(GetRentPaidDeduction(-50000, 60000), 0);
    EXPECT_EQ(GetSelfDisabilityDeduction(true, true), 125000);
    EXPECT_EQ(GetSelfDisabilityDeduction(true, false), 75000);
    EXPECT_EQ(GetSelfDisabilityDeduction(false, false), 0);
}

TEST_F(RulesTest, AgeCategoriesOnThirtyFirstMarch) {
    employee("S60", "1956-03-31");  // 60 on 31 March 2016
    employee("N60", "1956-04-01");  // 60 a day later
    // A very senior employee is a senior one too, so code that asks both questions must test the
    // higher age first.
    employee("S80", "1936-03-31");
    employee("LEAP", "1956-02-29");  // 60 on 28 February 2016
    employee("W", "1990-01-01", "F");
    // A record without a birth date or gender, like an id with no record, falls into no special
    // category.
    insertRow(*dbs.company, "Employee", {{"EmpId", "NODATE"}});
    struct Case {
        const char* id;
        bool senior, verySenior;
    } cases[] = {{"S60", true, false},  {"N60", false, false},    {"S80", true, true},
                 {"LEAP", true, false}, {"NODATE", false, false}, {"MISSING", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsSeniorCitizen(c.id), c.senior) << c.id;
        EXPECT_EQ(IsVerySeniorCitizen(c.id), c.verySenior) << c.id;
    }
    EXPECT_TRUE(IsFemaleEmployee("W"));
    EXPECT_FALSE(IsFemaleEmployee("S60"));
    EXPECT_FALSE(IsFemaleEmployee("NODATE"));
    // A birthday on 29 February counts as reached on 28 February in a common year. An end date
    // before the start gives 0 years, not a negative number.
    EXPECT_EQ(GetCompletedYears(vb::DateSerial(2000, 2, 29), vb::DateSerial(2001, 2, 28)), 1);
    EXPECT_EQ(GetCompletedYears(vb::DateSerial(2010, 1, 1), vb::DateSerial(2000, 1, 1)), 0);
}

// ---------------------------------------------------------------- dispatcher

HeadTotals dispatch(long code, const MonthRow& amounts, HeadExemptionInputs in = {}) {
    // `in` is a copy, so a caller can reuse its inputs. `Amounts` is only a pointer, but a
    // temporary row passed by the caller lives until the call has returned.
    in.HeadCode = code;
    in.Amounts = &amounts;
    in.EmpId = in.EmpId.empty() ? "E1" : in.EmpId;
    return ReturnTotalAndTaxable(in);
}

// Codes settled without a sum, such as 227 and both ends of 61 to 75, report a total of 0, whereas
// wholly exempt ones such as 228 keep their total. Codes 2232 and 2252 match no rule and are fully
// taxable; 215, 2222 and 2223 are so because the exemption is not claimed in the default inputs.
TEST_F(RulesTest, DispatcherByHeadCode) {
    struct Case {
        long code;
        double monthly, total, taxable;
    } cases[] = {
        {2125, 650000.0 / 12, 650000, 150000},  // gratuity above 500000
        {2125, 450000.0 / 12, 450000, 0},
        {2219, 10000, 120000, 48000},  // 70% above 72000
        {2219, 5000, 60000, 18000},
        {215, 1000, 12000, 12000},
        {2222, 1000, 12000, 12000},
        {2223, 1000, 12000, 12000},
        {227, 1000, 0, 0},
        {2115, 1000, 0, 0},
        {228, 1000, 12000, 0},
        {2110, 1000, 12000, 0},
        {2232, 1000, 12000, 12000},
        {2252, 1000, 12000, 12000},
        {1414, 1000, 12000, 12000},
        {220, 1000, 12000, 12000},
        {61, 1000, 0, 0},
        {75, 1000, 0, 0},
        {2226, 1000, 12000, 2400},
        // Repayments through the payroll are kept with positive figures.
        {14111, 10000, 120000, 120000},
        {14131, 2500, 30000, 24000},
    };
    for (const Case& c : cases) {
        const HeadTotals t = dispatch(c.code, same(c.monthly));
        // A twelfth of 650000 has no exact binary form, so the sum of twelve may miss the round
        // figure by a tiny amount.
        EXPECT_NEAR(t.Total, c.total, 1e-6) << c.code;
        EXPECT_NEAR(t.Taxable, c.taxable, 1e-6) << c.code;
    }
    EXPECT_TRUE(driver->msgBoxes().empty());
}

// Disability is checked before the setting: 3200 a month covers the whole 2500 even with the
// setting on. The other two routes both exempt 19200 here because the months are equal; they
// differ when the months are uneven.
TEST_F(RulesTest, TransportAllowanceLimitByDisabilityAndSetting) {
    const MonthRow amounts = same(2500);  // 30000 a year
    struct Case {
        bool disabled, setting;
        double taxable;
    } cases[] = {{true, true, 0}, {false, true, 30000 - 19200}, {false, false, 30000 - 12 * 1600}};
    for (const Case& c : cases) {
        // The dispatcher reads this setting from the shared context, not from its inputs, so it
        // must be set before the call.
        context().TransportExemptSetting = c.setting;
        HeadExemptionInputs in;
        in.Disability = c.disabled;
        EXPECT_EQ(dispatch(2225, amounts, in).Taxable, c.taxable) << c.disabled << c.setting;
    }
}

TEST_F(RulesTest, AllowanceHeadsWithUsedAmounts) {
    const MonthRow paid = same(5000), used = same(4000);
    HeadExemptionInputs in;
    in.SecondRow = &used;
    // Codes without a limit of their own: paid less used for the year.
    HeadTotals t = dispatch(2212, paid, in);
    EXPECT_EQ(t.Total, 60000);
    EXPECT_EQ(t.SecondTotal, 48000);
    EXPECT_EQ(t.Taxable, 12000);
    // A user exempt allowance with a monthly limit.
    in.NoMonthlyLimit = false;
    // The limit of 3000 is below the 4000 used, so 2000 of each 5000 stays taxable.
    in.MonthlyLimit = 3000;
    EXPECT_EQ(dispatch(2245, paid, in).Taxable, 24000);
}

TEST_F(RulesTest, AFailingRuleLeavesTheHeadTaxable) {
    const MonthRow amounts = same(1000);
    // The border-area rule without its codes row fails: its own message, and
    // the head is taxable as a whole instead of wholly exempt.
    HeadTotals t = dispatch(2217, amounts);
    EXPECT_EQ(t.Total, 12000);
    // The first total was taken before the rule failed and is handed to it as the figure to
    // return, so the rule itself gives 12000. For head 221 below, the dispatcher's own handler
    // copies the total instead.
    EXPECT_EQ(t.Taxable, 12000);
    // The house-rent rule traps nothing: the dispatcher's message.
    t = dispatch(221, amounts, HeadExemptionInputs{.HRAMonthly = true});
    EXPECT_EQ(t.Taxable, 12000);
    // Each routine that traps shows its own message: the sum of the missing
    // second row, the rule, and the dispatcher for the rule without a trap.
    std::vector<std::string> prompts;
    // The messages of both calls gather in one list, so the order checked here is two from head
    // 2217 followed by two from head 221.
    for (const auto& m : driver->msgBoxes()) prompts.push_back(m.prompt);
    const std::string mismatch = "Error 13 (Type mismatch) in procedure ";
    EXPECT_EQ(prompts,
              (std::vector<std::string>{
                  mismatch + "GetTotals of Module Module1 at Line 10",
                  mismatch + "ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance of "
                             "Module Module1 at Line 10",
                  mismatch + "GetTotals of Module Module1 at Line 10",
                  mismatch + "ReturnTotalAndTaxable of Module Module1 at Line 70"}));
}

}  // namespace
}  // namespace tds
