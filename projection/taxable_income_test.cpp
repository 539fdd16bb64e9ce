// Taxable income and the tax by slabs: slab edges, age categories on the
// 31 March birthday, rounding of the taxable income.
#include "projection/taxable_income.h"

#include <gtest/gtest.h>

#include "projection/steps_fixture_test.h"

namespace tds {
namespace {

using TaxableIncomeTest = tds::testing::StepsTest;
using tds::testing::rowsText;

// Incomes lie on the slab edges and just beyond them. For 1000010 the slabs give 25000 + 100000 +
// 3 = 125003. For a very senior citizen 1100000 gives nothing at 10%, 100000 at 20% and 30000 at
// 30%, so 130000.
TEST(TaxOnSlabs, SlabEdgesByCategory) {
    struct Case {
        double income;
        bool senior, verySenior;
        double tax;
    } cases[] = {
        // Any other employee: nil up to 270000 while the income is not above 500000.
        {150000, false, false, 0},
        {270000, false, false, 0},
        {280000, false, false, 1000},
        {500000, false, false, 23000},
        {500010, false, false, 25002},
        {1000000, false, false, 125000},
        {1000010, false, false, 125003},
        {1200000, false, false, 185000},
        {10000000, false, false, 2825000},
        // Senior citizen: nil up to 320000, then 300000 above 500000.
        {320000, true, false, 0},
        {330000, true, false, 1000},
        {500000, true, false, 18000},
        {600000, true, false, 40000},
        {10000000, true, false, 2820000},
        // Very senior citizen: nil up to 500000.
        {500000, true, true, 0},
        {600000, true, true, 20000},
        {1100000, true, true, 130000},
        {10000000, true, true, 2800000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxOnSlabs(c.income, c.senior, c.verySenior), c.tax)
            << c.income << " senior " << c.senior << " very senior " << c.verySenior;
}

// Up to 500000 the plain tax exceeds the folded one by 10% of the 20000 band where the band is
// used in full: 25000 against 23000 at 500000. At 500010 both give 25002, and a very senior
// citizen never had the band.
TEST(TaxOnSlabs, PlainSlabsLeaveTheSmallIncomeBandOut) {
    struct Case {
        double income;
        bool senior, verySenior;
        double tax;
    } cases[] = {
        {260000, false, false, 1000},    {270000, false, false, 2000},
        {280000, false, false, 3000},    {500000, false, false, 25000},
        {500010, false, false, 25002},   {320000, true, false, 2000},
        {500000, true, false, 20000},    {500000, true, true, 0},
        {1200000, false, false, 185000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxOnSlabs(c.income, c.senior, c.verySenior, SmallIncomeBand::Plain), c.tax)
            << c.income << " senior " << c.senior << " very senior " << c.verySenior;
}

// The expected ages put the year end at 31 March 2016. An income of 330000 separates senior from
// general: 10000 above the nil band is taxed 1000, 60000 above it 6000. An income of 600000
// separates very senior (20000) from senior (40000). A missing birth date counts as the general
// category.
TEST_F(TaxableIncomeTest, AgeCategoryByCompletedYearsOn31March) {
    struct Case {
        vb::Variant birth;
        double income;
        const char* tax;
    } cases[] = {
        {vb::DateSerial(1956, 3, 31), 330000, "1000"},   // 60 on 31 March: senior
        {vb::DateSerial(1956, 4, 1), 330000, "6000"},    // 60 on 1 April: not yet
        {vb::DateSerial(1936, 3, 31), 600000, "20000"},  // 80 on 31 March: very senior
        {vb::DateSerial(1936, 4, 1), 600000, "40000"},   // 79: senior
        {vb::null, 330000, "6000"},                      // no date of birth
    };
    for (const Case& c : cases) {
        // Without this the T13 row of the previous case could be read back as the result of this
        // one.
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        dbs.company->Execute("DELETE * FROM Employee");
        dbs.temp->Execute("DELETE * FROM Employee");
        employee(c.birth);
        // Only T2 is seeded; the absent T3, T6 and T11 rows count as 0.
        report("T2", c.income);
        ProjectionCalculateTaxable(kEmp);
        EXPECT_EQ(taxable("T13"), c.tax) << tds::testing::variantText(c.birth);
    }
    // A woman pays what a man pays.
    dbs.temp->Execute("DELETE * FROM ProjectionReport");
    // The employee of the last case, without a birth date, is used again. The income lies 10000
    // above the general nil limit of 270000, so the tax is 1000.
    dbs.company->Execute("UPDATE Employee SET Gender = 'F'");
    report("T2", 280000);
    ProjectionCalculateTaxable(kEmp);
    EXPECT_EQ(taxable("T13"), "1000");
    EXPECT_EQ(messageCount(), 0);
}

// The last case runs the whole chain: 600000 - 150000 + 50000 is 500000 gross, less 150000 leaves
// 350000, and 10% of the 80000 above 270000 is 8000. The rupee setting changes the tax too: 280005
// stays as it is and its 1000.5 rounds up to 1001.
TEST_F(TaxableIncomeTest, GrossAndTaxableIncomeRowsAndRounding) {
    struct Case {
        double salary, houseProperty, other, chapterVIA;
        bool nearestRupee;
        const char *gti, *ti, *tax;
    } cases[] = {
        {270004, 0, 0, 0, false, "270004", "270000", "0"},
        {270005, 0, 0, 0, false, "270005", "270010", "1"},
        {280005, 0, 0, 0, true, "280005", "280005", "1001"},
        {300000, -200000, 20000, 0, false, "120000", "120000", "0"},
        {100000, -200000, 0, 0, false, "0", "0", "0"},      // a loss never makes GTI negative
        {400000, 0, 0, 500000, false, "400000", "0", "0"},  // nor VI-A the taxable income
        {600000, -150000, 50000, 150000, false, "500000", "350000", "8000"},
    };
    employee();
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        context().NearestNot10Setting = c.nearestRupee;
        report("T2", c.salary);
        report("T3", c.houseProperty);
        report("T6", c.other);
        // The total is twice the taxable amount, so reading the wrong column of T11 would double
        // the deduction and fail the test.
        report("T11", c.chapterVIA * 2, c.chapterVIA);
        ProjectionCalculateTaxable(kEmp);
        EXPECT_EQ(rows("T10"), std::string(c.gti) + "|" + c.gti + "|Gross Total Income");
        EXPECT_EQ(rows("T12"), std::string(c.ti) + "|" + c.ti + "|Taxable Income");
        EXPECT_EQ(rows("T13"), std::string(c.tax) + "|" + c.tax + "|Tax on Taxable Income");
    }
}

TEST_F(TaxableIncomeTest, AFailingAgeTestIsRetriedABoundedNumberOfTimes) {
    report("T2", 300000);
    // Only the age test needs this table, so T10 and T12 are already stored when it fails. The
    // three messages are the first run and its two repeats, after which T13 stays absent.
    dbs.company->Execute("DROP TABLE Employee");
    ProjectionCalculateTaxable(kEmp);
    EXPECT_EQ(messageCount(), 3);
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("in procedure ProjectionCalculateTaxable of Module "
                                                "Module2 at Line"),
              std::string::npos);
    EXPECT_EQ(rows("T12"), "300000|300000|Taxable Income");
    EXPECT_EQ(rows("T13"), "");
}

TEST_F(TaxableIncomeTest, RebateHooksAndTaxDeductedInPayroll) {
    EXPECT_TRUE(GetRebate2(50000, "", "").isEmpty());
    EXPECT_TRUE(GetRebate3(50000, "", "", "").isEmpty());
    EXPECT_TRUE(GetRebate4(500000, 50000).isEmpty());

    TdsMonths months;
    // A leftover value that must be gone after the call, even though the employee has no T30 row
    // yet.
    months[0] = 5;
    EXPECT_EQ(GetTDSDeductedMonthly(kEmp, months), 0);
    for (const vb::Variant& m : months) EXPECT_TRUE(m.isEmpty());

    // Each pair is a calendar month and its amount, so April lands in element 3 and December in
    // element 11. The sum is 1000 + 1500 + 2000 = 4500.
    master("T30", {{4, 1000}, {5, 1500}, {12, 2000}});
    EXPECT_EQ(GetTDSDeductedMonthly(kEmp, months), 4500);
    EXPECT_EQ(months[3].toDouble(), 1000);
    EXPECT_EQ(months[11].toDouble(), 2000);
    EXPECT_EQ(months[0].toDouble(), 0);
}

}  // namespace
}  // namespace tds
