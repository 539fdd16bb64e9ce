// The tax step: surcharge with marginal relief, cess, the higher rate without a
// valid PAN, relief, previous employer's TDS and the balance.
#include "projection/tax_step.h"

#include <gtest/gtest.h>

#include "projection/employee_tests.h"
#include "projection/steps_fixture_test.h"
#include "projection/taxable_income.h"

namespace tds {
namespace {

using tds::testing::rowsText;

// The fixture seeds T12 and T13 directly, so the tax step is tested without running the step that
// normally writes them.
class TaxStepTest : public tds::testing::StepsTest {
  protected:
    // The rows of the taxable-income step for an income, with its slab tax.
    void taxableIncome(double income, bool senior = false, bool verySenior = false) {
        report("T12", income);
        report("T13", TaxOnSlabs(income, senior, verySenior));
    }
    // Empties the report, the master rows and the year's declarations, but leaves the employee. A
    // test whose cases differ by birth date or PAN must also delete the Employee rows itself, in
    // both databases.
    void clear() {
        dbs.temp->Execute("DELETE * FROM ProjectionReport");
        dbs.temp->Execute("DELETE * FROM ProjectionMaster");
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("tblDeclaration"));
    }
    std::string amount(const std::string& code) { return taxable(code); }
};

// Surcharge is the smaller of 12% of the tax and what the cap leaves; 3% cess then goes on the
// sum. Ten rupees above one crore the slab tax is 2825003 and the cap 2825000 + 10, so the
// surcharge is 7 and T17 is 2825010 * 1.03 = 2909760. At 20000000 the cap no longer binds: 5825000
// + 699000, with cess 6719720.
TEST_F(TaxStepTest, SurchargeWithMarginalReliefAboveOneCrore) {
    struct Case {
        const char* name;
        vb::Variant birth;
        double income;
        const char *t16, *t17;
    } cases[] = {
        // 2855000 + 12% = 3197600, held to 2825000 + 100000.
        {"worked figure", vb::null, 10100000, "70000", "3012750"},
        {"exactly one crore", vb::null, 10000000, "0", "2909750"},
        {"ten rupees above", vb::null, 10000010, "7", "2909760"},
        {"far above: full 12%", vb::null, 20000000, "699000", "6719720"},
        {"senior at the edge", vb::DateSerial(1950, 6, 1), 10000010, "7", "2904610"},
        {"very senior at the edge", vb::DateSerial(1930, 6, 1), 10000010, "7", "2884010"},
    };
    for (const Case& c : cases) {
        clear();
        dbs.company->Execute("DELETE * FROM Employee");
        dbs.temp->Execute("DELETE * FROM Employee");
        employee(c.birth);
        // The age flags are read from the employee just stored, so the seeded slab tax and the cap
        // use the same category. A senior's cap starts from 2820000 and a very senior's from
        // 2800000; mixing categories would spoil the surcharge of 7.
        taxableIncome(c.income, IsSeniorCitizen(kEmp), IsVerySeniorCitizen(kEmp));
        projTaxYetTobeDeductedProc(kEmp, false, true, false, false);
        EXPECT_EQ(rows("T16"), std::string(c.t16) + "|" + c.t16 + "|Surcharge") << c.name;
        EXPECT_EQ(rows("T17"), std::string(c.t17) + "|" + c.t17 + "|TaxIncludingSurcharge")
            << c.name;
    }
    EXPECT_EQ(messageCount(), 0);
}

// Traces one balance through the rows: 45000 plus 3% cess is 46350 (T17), less relief of 1000
// gives 45350 (T29), less 3000 from the previous employer and 4000 from payroll gives 38350 (T31).
// T29 therefore stands before either deduction of tax.
TEST_F(TaxStepTest, EveryRowFromRebateToBalance) {
    employee();
    master("T30", {{4, 2000}, {5, 2000}});
    // The arguments are the declared and then the actual amount. They differ so that the result
    // shows which one the step took.
    declare("T18", 5000, 1000);         // relief: always the actual amount
    declare("T2-1-30TDS", 3000, 2500);  // previous employer's TDS, declared
    taxableIncome(600000);              // tax 45000
    projTaxYetTobeDeductedProc(kEmp, false, true, true, false);
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Tbl, Total, Taxable, ExtraText FROM ProjectionReport "
                       "WHERE Tbl NOT IN ('T12','T13') ORDER BY rowid"),
              "T14|0|0|Rebate;T14-2|0|0|;T14-3|0|0|;T14-4|0|0|;T16|0|0|Surcharge;"
              "T17|46350|46350|TaxIncludingSurcharge;T18|1000|1000|Relief 89;"
              "T28|3000|3000|Tax Already by other;T29|45350|45350|Tax to be deducted;"
              "T30|4000|4000|Tax already deducted;T31|38350|38350|Tax to be deducted");

    // Without the previous-employer option T28 is 0 whatever was declared.
    clear();
    // clear() also removed the relief declaration, so the balance here is simply 46350 - 4000 =
    // 42350.
    master("T30", {{4, 2000}, {5, 2000}});
    declare("T2-1-30TDS", 3000, 2500);
    taxableIncome(600000);
    projTaxYetTobeDeductedProc(kEmp, false, true, false, false);
    EXPECT_EQ(amount("T28"), "0");
    EXPECT_EQ(amount("T31"), "42350");

    // On actual investments the previous employer's actual TDS counts.
    clear();
    // The setting stays off for the rest of this test, because clear() resets only tables.
    engineState().ConsiderDeclaredInvestments = false;
    declare("T2-1-30TDS", 3000, 2500);
    taxableIncome(600000);
    projTaxYetTobeDeductedProc(kEmp, false, false, true, false);
    EXPECT_EQ(amount("T28"), "2500");
}

// Without T12 and T13 the tax counts as 0 and every later row is still written. The balance is not
// held at 0: relief of 300 and 1200 already deducted give -1500, which shows an excess deduction.
TEST_F(TaxStepTest, NoTaxRowsStillGiveEveryRowAndANegativeBalance) {
    employee();
    master("T30", {{4, 1200}});
    declare("T18", 0, 300);
    projTaxYetTobeDeductedProc(kEmp, false, true, false, false);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Tbl FROM ProjectionReport ORDER BY rowid"),
              "T14;T14-2;T14-3;T14-4;T16;T17;T18;T28;T29;T30;T31");
    EXPECT_EQ(amount("T17"), "0");
    EXPECT_EQ(amount("T30"), "1200");
    EXPECT_EQ(amount("T31"), "-1500");
}

// With the rupee setting on, a T17 that differs from the payroll deduction by at most 4 takes the
// deducted figure, in either direction. So 30896 and 30904 replace 30900, while 30895 and 30905,
// which are 5 away, do not.
TEST_F(TaxStepTest, NearestRupeeSnapsWithinFourOfTheDeductedTax) {
    struct Case {
        bool setting;
        double deducted;
        const char* t17;
    } cases[] = {
        // A tax of 30000 gives 30900 with cess.
        {true, 30896, "30896"}, {true, 30904, "30904"},  {true, 30895, "30900"},
        {true, 30905, "30900"}, {false, 30896, "30900"}, {true, 30900, "30900"},
    };
    employee();
    for (const Case& c : cases) {
        clear();
        context().NearestNot10Setting = c.setting;
        master("T30", {{4, c.deducted}});
        // The slabs would give 35000 on this income. Storing 30000 shows that the step works from
        // the T13 it finds and does not compute the slab tax again.
        report("T12", 550000);
        report("T13", 30000);
        projTaxYetTobeDeductedProc(kEmp, false, true, false, false);
        EXPECT_EQ(amount("T17"), c.t17) << c.deducted << " setting " << c.setting;
    }
}

// The comparison is between 20% of the income and the tax with cess. For 600000 that is 120000
// against 46350, so 120000 goes into T13 and T17 with no surcharge or cess on top. For 100000 it
// is 20000 against 30900, so the seeded tax stays. A tax of 0 stays 0, though 20% of 260000 would
// be 52000.
TEST_F(TaxStepTest, HigherRateWithoutAValidPan) {
    struct Case {
        const char* pan;
        bool option;
        double income, tax;
        const char *t13, *t16, *t17;
    } cases[] = {
        {"", true, 600000, 45000, "120000", "0", "120000"},
        {"ABCDE1234", true, 600000, 45000, "120000", "0", "120000"},
        {"ABCPR1234K", true, 600000, 45000, "45000", "0", "46350"},  // valid PAN
        {"", false, 600000, 45000, "45000", "0", "46350"},           // option not set
        {"", true, 260000, 0, "0", "0", "0"},                        // no tax is never raised
        {"", true, 100000, 30000, "30000", "0", "30900"},            // already above 20%
    };
    for (const Case& c : cases) {
        clear();
        dbs.company->Execute("DELETE * FROM Employee");
        dbs.temp->Execute("DELETE * FROM Employee");
        employee(vb::null, c.pan);
        report("T12", c.income);
        report("T13", c.tax);
        projTaxYetTobeDeductedProc(kEmp, false, true, false, c.option);
        // The text shows whether T13 was rewritten: the step puts its own description on the
        // raised row, while an untouched row keeps the Null text it was seeded with.
        EXPECT_EQ(rows("T13"),
                  std::string(c.t13) + "|" + c.t13 + "|" +
                      (std::string(c.t13) == "120000" ? "Tax on Taxable Income" : "Null"))
            << c.pan << " " << c.option;
        EXPECT_EQ(amount("T16"), c.t16);
        EXPECT_EQ(rows("T17"), std::string(c.t17) + "|" + c.t17 + "|TaxIncludingSurcharge")
            << c.pan << " " << c.option;
        EXPECT_EQ(amount("T14"), "0");
    }
}

TEST_F(TaxStepTest, AFailingLookupIsRetriedThenTheStepGivesUp) {
    employee();
    taxableIncome(600000);
    // Relief is the first figure that needs this table, so the rows up to T17 are already written
    // when the lookup fails. T18 and everything after it stay absent, which reads as an empty
    // text.
    dbs.tds->Execute("DROP TABLE " + dbs.yearTable("tblDeclaration"));
    projTaxYetTobeDeductedProc(kEmp, false, true, false, false);
    EXPECT_EQ(messageCount(), 3);
    // The prompt is matched only up to the word Line, so the line number reported may change
    // without breaking the test.
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("in procedure projTaxYetTobeDeductedProc of "
                                                "Module Module2 at Line"),
              std::string::npos);
    EXPECT_EQ(amount("T17"), "46350");
    EXPECT_EQ(amount("T18"), "");
    EXPECT_EQ(amount("T31"), "");
}

}  // namespace
}  // namespace tds
