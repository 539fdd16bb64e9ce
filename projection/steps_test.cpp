// The per-employee steps on small real databases: the rows each step writes
// from ProjectionMaster rows and declarations, checked against the worked
// figures of the rules.
#include <gtest/gtest.h>

#include "core/context.h"
#include "core/run_watch.h"
#include "platform/db/database.h"
#include "projection/allowance_step.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_lookups.h"
#include "projection/employee_projection.h"
#include "projection/engine_state.h"
#include "projection/investment_step.h"
#include "projection/month_filling.h"
#include "projection/perquisite_step.h"
#include "projection/projection_fixture_test.h"
#include "projection/result_rows.h"
#include "projection/salary_step.h"
#include "projection/valuations.h"

namespace tds {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// Each test seeds rows through master, declare and insertRow, calls a step or look-up directly,
// and compares what was written with one expected string: columns parted by "|", rows by ";". The
// helpers read in rowid order, so the order in which a step writes its rows is checked along with
// the figures. A step that writes an additional row fails the comparison too.
class StepsTest : public tds::testing::ProjectionTest {
  protected:
    // The engine state and the context are reached through free functions, not held by the
    // fixture, and several tests change their flags without putting them back. The reset therefore
    // runs before each test, and it comes ahead of the two flags so that it cannot undo them.
    void SetUp() override {
        ProjectionTest::SetUp();
        resetEngineState();
        context().FinancialYearStart = vb::DateSerial(2015, 4, 1);
        context().FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        engineState().ProjectedCoverage = true;
        engineState().ConsiderDeclaredInvestments = true;
    }

    // A ProjectionMaster row: the amounts of the paid months April .. toMonth.
    void master(const std::string& emp, const std::string& code, double monthly, int toMonth,
                int tillMonth = 3, double masterValue = -1, bool singleUpdate = false,
                double exemptionPerMonth = 0) {
        // A negative masterValue means "the same as monthly", so the default projects the months
        // after toMonth at the paid amount. Passing 0 is different: it stores a master value of 0,
        // which leaves the later months unprojected.
        db::ColumnValues row{{"Empid", emp},
                             {"TblName", code},
                             {"Description", code + " head"},
                             {"MasterValue", masterValue < 0 ? monthly : masterValue},
                             {"ToMonth", toMonth},
                             {"TillMonth", tillMonth},
                             {"IsSingleUpdate", singleUpdate}};
        // Walks the financial year from April and wraps from 12 to 1, leaving only once toMonth
        // has been written. With toMonth 12 it fills nine columns, with 3 all twelve, with 4 April
        // alone. toMonth must be 1 to 12, otherwise the loop never ends.
        for (int m = 4;; m = m % 12 + 1) {
            row.emplace_back(std::to_string(m), monthly);
            if (exemptionPerMonth) row.emplace_back(std::to_string(m) + "E", exemptionPerMonth);
            if (m == toMonth) break;
        }
        insertRow(*dbs.temp, "ProjectionMaster", row);
    }
    void declare(const std::string& emp, const std::string& head, double declared,
                 double actual = 0, const std::string& remarks = "") {
        db::ColumnValues row{
            {"Empid", emp}, {"TDSHead", head}, {"Decalartion", declared}, {"Actual", actual}};
        // Without remarks the column is not named in the insert, so the row keeps the table's own
        // default rather than an empty text.
        if (!remarks.empty()) row.emplace_back("Remarks", remarks);
        insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"), row);
    }
    std::string report(const std::string& emp) {
        return rowsText(*dbs.temp,
                        "SELECT Tbl, Total, Taxable, ExtraText FROM ProjectionReport "
                        "WHERE EmpId = '" +
                            emp + "' ORDER BY rowid");
    }
    // The columns are pasted into the SELECT as given, so a caller has to bracket the month names,
    // as in [1]; a bare 1 would be read as the number.
    std::string detail(const std::string& emp, const std::string& columns) {
        return rowsText(*dbs.temp, "SELECT " + columns + " FROM ProjDetail WHERE Empid = '" + emp +
                                       "' ORDER BY rowid");
    }
};

TEST_F(StepsTest, MonthFilling) {
    // The arrays run January first, while first and till are calendar months ordered by the
    // financial year. So first 1 with till 3 fills January to March, but first 1 with till 12
    // fills nothing, because January comes after December in that order.
    struct Case {
        const char* name;
        MonthAmounts amounts;
        double master;
        int first, till;
        // The code and state matter only for the T2-5-3 cases: a master value of 200 becomes 300
        // in one month, giving 11 * 200 + 300 = 2500 for the year. That month is February, or
        // March when marchToFeb is set. Another state, or a value of 250, keeps twelve equal
        // months.
        const char* code;
        const char* state;
        bool marchToFeb;
        MonthAmounts expected;
        const char* flags;  // one letter a month, January first: P or .
    } cases[] = {
        {"after December",
         {0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         100,
         1,
         3,
         "",
         "",
         false,
         {100, 100, 100, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         "PPP........."},
        {"March itself",
         {0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         100,
         3,
         3,
         "",
         "",
         false,
         {0, 0, 100, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         "..P........."},
        {"till December, first January", {}, 100, 1, 12, "", "", false, {}, "............"},
        {"no master value", {}, 0, 4, 3, "", "", false, {}, "............"},
        {"left before the year", {}, 100, 4, 0, "", "", false, {}, "............"},
        {"professional tax",
         {},
         200,
         4,
         3,
         "T2-5-3",
         "",
         false,
         {200, 300, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
         "PPPPPPPPPPPP"},
        {"professional tax shifted",
         {},
         200,
         4,
         3,
         "T2-5-3",
         "maharashtra",
         true,
         {200, 200, 300, 200, 200, 200, 200, 200, 200, 200, 200, 200},
         "PPPPPPPPPPPP"},
        {"other state",
         {},
         200,
         4,
         3,
         "T2-5-3",
         "Karnataka",
         false,
         {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
         "PPPPPPPPPPPP"},
        {"250 stays",
         {},
         250,
         4,
         3,
         "T2-5-3",
         "",
         false,
         {250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250},
         "PPPPPPPPPPPP"},
        {"negative months kept",
         {0, 0, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         10,
         1,
         3,
         "",
         "",
         false,
         {10, 10, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "PP.........."},
    };
    for (const Case& c : cases) {
        context().TdsMarchToFebSetting = c.marchToFeb;
        MonthAmounts amounts = c.amounts;
        MonthFlags flags;
        // Every flag starts as "x" so that one left untouched shows up in marks. FilterAmount has
        // to clear the flags of the months it does not fill, even when it projects nothing at all.
        flags.fill("x");
        FilterAmount(amounts, c.master, c.first, c.code, flags, c.till, c.state);
        EXPECT_EQ(amounts, c.expected) << c.name;
        std::string marks;
        // An empty flag is written as a dot, which keeps marks at one character a month and lets
        // it line up with the expected twelve letters.
        for (const auto& f : flags) marks += f.empty() ? "." : f;
        EXPECT_EQ(marks, c.flags) << c.name;
    }
}

// Covers a projected head, two heads with exemptions, a head that is not projected and a payment
// known only from a declaration, first with projected and then with actual coverage.
TEST_F(StepsTest, SalaryStepProjectsAndExempts) {
    master("E1", "T2-1-1", 30000, 12);  // paid April to December, January to March projected
    // Months and master value are all 0 here, so the single month set by the UPDATE is the whole
    // year's total and nothing is projected on top of it. The T2-1-10 and LeaveExemption rows are
    // built the same way.
    master("E1", "T2-1-13", 0, 12, 3, 0);
    dbs.temp->Execute("UPDATE ProjectionMaster SET [5] = 300000 WHERE TblName = 'T2-1-13'");
    master("E1", "T2-1-10", 0, 12, 3, 0);
    dbs.temp->Execute("UPDATE ProjectionMaster SET [6] = 100000 WHERE TblName = 'T2-1-10'");
    master("E1", "LeaveExemption", 0, 12, 3, 0);
    dbs.temp->Execute("UPDATE ProjectionMaster SET [6] = 30000 WHERE TblName = 'LeaveExemption'");
    // The master value is 1000, yet only the nine paid months count: 9 * 1000 = 9000, not 12000.
    master("E1", "T2-1-5", 1000, 12, 3, -1, true);  // a single-update head is not projected
    declare("E1", "GR_TaxFree", 350000);
    declare("E1", "Lea_EncasTaxFree", 50000);
    declare("E1", "VRetirement", 700000);
    projSalaryProc("E1", *dbs.temp, true);
    // T2-1-1 is 9 * 30000 paid plus 3 * 30000 projected. T2-1-10 is taxed on 100000 - 50000
    // declared - 30000 from LeaveExemption = 20000, and LeaveExemption gets no row of its own.
    // T2-1-13 stops at 0 because 350000 exceeds the 300000 paid. The payroll rows come in text
    // order of the code, so T2-1-13 stands before T2-1-5, and the voluntary payment follows them.
    EXPECT_EQ(report("E1"),
              "T2-1-1|360000|360000|T2-1-1 head;T2-1-10|100000|20000|T2-1-10 head;"
              "T2-1-13|300000|0|T2-1-13 head;T2-1-5|9000|9000|T2-1-5 head;"
              "T2-1-25|700000|200000|Voluntary Payment");
    // The cut at 29 characters covers the whole first row and the start of the second. January and
    // March carry P as projected months, while December, a paid month, has an empty flag.
    EXPECT_EQ(detail("E1", "[1], [1A], [12], [12A], [3A], GroupText").substr(0, 29),
              "30000|P|30000||P|Salary;0||0|");
    // Index 0 is January, which was not paid, so the array holds the months after projection and
    // not just the payroll amounts.
    EXPECT_EQ(engineState().SalaryMonths211[0], 30000);
    EXPECT_EQ(engineState().SalaryMonths212[0], 0);

    // Actual coverage: the months as paid.
    dbs.temp->Execute("DELETE FROM ProjectionReport");
    // Only the nine paid months are left, 9 * 30000 = 270000. The report was emptied first because
    // the step adds its rows anew and the query would otherwise return the earlier 360000 as well.
    engineState().ProjectedCoverage = false;
    projSalaryProc("E1", *dbs.temp, true);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Total FROM ProjectionReport WHERE Tbl = 'T2-1-1'"),
              "270000");
}

// The voluntary payment is taxed only above 500000: 400000 gives 0 here, where 700000 gave 200000
// in the test before. E2 has no ProjectionMaster row, so the declaration alone is enough for a
// row, and E3, with neither, gets none.
TEST_F(StepsTest, VoluntaryRetirementAndNothingToWrite) {
    declare("E2", "VRetirement", 400000);
    projSalaryProc("E2", *dbs.temp, true);
    EXPECT_EQ(report("E2"), "T2-1-25|400000|0|Voluntary Payment");
    projSalaryProc("E3", *dbs.temp, true);
    EXPECT_EQ(report("E3"), "");
}

TEST_F(StepsTest, AllowancesWithRentChildrenAndManualExemptions) {
    // Basic 20000 a month for the house-rent rule; HRA 10000; declared rent 144000.
    master("E1", "T2-1-1", 20000, 3);
    master("E1", "T2-2-1", 10000, 3);
    master("E1", "T2-2-20", 150, 3);
    master("E1", "T2-2-25", 2500, 3);
    declare("E1", "T2-2-1U", 144000);
    insertRow(*dbs.company, "EmpPP", {{"EmpId", "E1"}, {"Children", 1}});
    // The salary step has to run before the allowance step, since the house-rent rule needs the
    // basic salary that it works out.
    projSalaryProc("E1", *dbs.temp, true);
    // T2-2-20 pays 12 * 150 = 1800, of which 12 * 100 is exempt, leaving 600. T2-2-25 pays 12 *
    // 2500 = 30000, of which 12 * 1600 = 19200 is exempt, leaving 10800.
    projAllowanceProc("E1", true, false, true);
    // Rent less 10% of 240000 = 120000; half of salary 120000; allowance 120000: all exempt.
    // Children education: 100 a month for one child; transport 1600 a month.
    EXPECT_EQ(report("E1"),
              "T2-1-1|240000|240000|T2-1-1 head;T2-2-1|120000|0|T2-2-1 head;"
              "T2-2-20|1800|600|T2-2-20 head;T2-2-25|30000|10800|T2-2-25 head");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM tblTemp_ProjectionNotes"), "1");

    // Non-metro, a manual HRA exemption of 50000 and a transport exemption of 20000.
    dbs.temp->Execute("DELETE FROM ProjectionReport");
    // A declared exemption takes the place of the computed one. T2-2-1 is then taxed on 120000 -
    // 50000 = 70000, although the rent rule had exempted all of it, and T2-2-25 on 30000 - 20000 =
    // 10000 instead of 10800.
    declare("E1", "HRARent_Exemption", 50000);
    declare("E1", "TA_Exemption", 20000);
    projAllowanceProc("E1", false, false, true);
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Tbl, Taxable FROM ProjectionReport WHERE Tbl IN "
                       "('T2-2-1', 'T2-2-25') ORDER BY Tbl"),
              "T2-2-1|70000;T2-2-25|10000");
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(StepsTest, UserExemptAllowanceUnderMaximumLimits) {
    // MaximumExemption is a yearly limit found by the TDSCode. It is spread evenly over the
    // months, 15000 / 12 = 1250, so the taxable part is 12 * (2000 - 1250) = 9000.
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", "X"}, {"TDSCode", "T2-2-45"}, {"MaximumExemption", 15000.0}});
    master("E1", "T2-2-45", 2000, 3);  // 24000 paid, nothing used
    projAllowanceProc("E1", true, false, false);
    // Every month's used amount becomes 1250: 750 a month taxable.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Total, Taxable FROM ProjectionReport"), "24000|9000");
}

// Brings the two sources of perquisites together: the heads listed in table 2-3, valued from
// declarations and the car table, and the payroll rows of ProjectionMaster. The closing T2-3 row
// adds up both.
TEST_F(StepsTest, PerquisitesFromTheHeadListAndThePayroll) {
    // Listing a head does not by itself produce a row. E1 has no values for 1, 15, 17 and 99, so
    // none of them appears in the report.
    for (int id : {1, 3, 10, 15, 17, 30, 99})
        insertRow(*dbs.temp, "2-3", {{"ID", id}, {"Head", "Perk " + std::to_string(id)}});
    declare("E1", "T2-3-10Charged", 10000, 0, "Laptop");
    declare("E1", "T2-3-10Received", 4000);
    declare("E1", "T2-3-30Charged", 30000);
    declare("E1", "T2-3-30TaxFree", 10000);
    // Motor car: employer's car above 1.6 litres, expenses met by the employer, chauffeur.
    db::ColumnValues car{{"Empid", "E1"}};
    for (int m = 1; m <= 12; ++m) {
        const std::string n = std::to_string(m);
        car.insert(car.end(), {{"MotarCarUsed_" + n, true},
                               {"Owner_" + n, 0},
                               {"Cubic_" + n, 0},
                               {"Driver_" + n, 0},
                               {"Usage_" + n, 1}});
    }
    insertRow(*dbs.tds, dbs.yearTable("MotarCar"), car);
    // The amount received from the employee lowers only the taxable side: the car is worth 12 *
    // 3300 = 39600 and is taxed on 39600 - 5000 = 34600.
    declare("E1", "T2-3-3AmtReceived", 5000);
    // Medical reimbursement by actual bills: 20000 paid, 12000 of bills, limit 15000.
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", "M"}, {"TDSCode", "T2-3-32"}, {"MaximumExemption", 15000.0}});
    master("E1", "T2-3-32", 0, 3, 3, 0, false);
    // Column [4] is the amount paid in April and [4E] the bills for it. The 12000 of bills are
    // below the limit of 15000, so all of them are exempt and 20000 - 12000 = 8000 is taxed.
    dbs.temp->Execute(
        "UPDATE ProjectionMaster SET [4] = 20000, [4E] = 12000 WHERE TblName = 'T2-3-32'");
    // A payroll row with no money in it. The 30000 and the 10000 tax free still come from the
    // declarations, but the result row takes its description from here and is written among the
    // payroll rows, once and not twice.
    master("E1", "T2-3-30", 0, 3, 3, 0);

    projPerksProc("E1", true, true);
    // The total row checks the sums: 39600 + 10000 + 30000 + 20000 = 99600, and 34600 + 6000 +
    // 20000 + 8000 = 68600.
    EXPECT_EQ(report("E1"),
              "T2-3-3|39600|34600|;T2-3-10|10000|6000|;T2-3-30|30000|20000|T2-3-30 head;"
              "T2-3-32|20000|8000|T2-3-32 head;T2-3|99600|68600|Perks");
    // Rows from the head list are marked as single update and payroll rows keep their own False. A
    // remark in the declaration, "Laptop", replaces the name from the head list.
    EXPECT_EQ(detail("E1", "TblName, Description, IsSingleUpdate"),
              "T2-3-3|Perk 3|True;T2-3-10|Laptop|True;T2-3-30|T2-3-30 head|False;"
              "T2-3-32|T2-3-32 head|False");
}

// The monthly figures follow from the codes. For the employee's own car a fixed part is taken off
// the reimbursement: 5000 - 1800 = 3200 for the small car, 1000 - 3300 = -2300 for the big one
// with a chauffeur, which is not raised to 0. For another vehicle it is 900, and there 600 - 900
// does stop at 0. Private use counts the whole cost, 700 + 300.
TEST_F(StepsTest, MotorCarValueByOwnerUsageAndEngine) {
    struct Case {
        const char* name;
        int owner, cubic, driver, usage;
        double reimbursed, other, monthly;
    } cases[] = {
        {"employer's big car, employer pays, chauffeur", 0, 0, 0, 1, 0, 0, 3300},
        {"own small car, employer pays, no chauffeur", 1, 1, 1, 1, 5000, 0, 3200},
        {"own big car, small reimbursement, chauffeur", 1, 0, 0, 1, 1000, 0, -2300},
        {"other vehicle, 600 reimbursed", 2, 0, 1, 2, 600, 0, 0},
        {"other vehicle, 1500 reimbursed", 2, 0, 1, 2, 1500, 0, 600},
        {"private use of the employer's car", 0, 0, 0, 0, 700, 300, 1000},
        {"owner never chosen", -1, 0, 0, 1, 5000, 0, 0},
    };
    for (const Case& c : cases) {
        // The previous case's row is removed first, so that E1 has exactly one car row when the
        // value is read.
        dbs.tds->Execute("DELETE FROM " + dbs.yearTable("MotarCar"));
        db::ColumnValues car{{"Empid", "E1"}};
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            car.insert(car.end(), {{"MotarCarUsed_" + n, true},
                                   {"Owner_" + n, c.owner},
                                   {"Cubic_" + n, c.cubic},
                                   {"Driver_" + n, c.driver},
                                   {"Usage_" + n, c.usage},
                                   {"AmountReimb_" + n, c.reimbursed},
                                   {"OtherCharges_" + n, c.other}});
        }
        insertRow(*dbs.tds, dbs.yearTable("MotarCar"), car);
        // Both outputs start at -1, which no case expects, so a call that left them unset would
        // fail, also where the right answer is 0.
        double total = -1, taxable = -1;
        GetMotorCarPerkValue("E1", MonthAmounts{}, total, taxable);
        EXPECT_EQ(total, 12 * c.monthly) << c.name;
        EXPECT_EQ(taxable, total) << c.name;
    }
    double total = -1, taxable = -1;
    GetMotorCarPerkValue("NOBODY", MonthAmounts{}, total, taxable);
    EXPECT_EQ(total, 0);
}

// Head 10 is listed but E9 has declared nothing for it, so no row is written for the head. The
// T2-3 total is written even when it is 0.
TEST_F(StepsTest, EmployeeWithoutPerquisitesGetsTheTotalRowOnly) {
    insertRow(*dbs.temp, "2-3", {{"ID", 10}, {"Head", "Assets"}});
    projPerksProc("E9", true, true);
    EXPECT_EQ(report("E9"), "T2-3|0|0|Perks");
}

TEST_F(StepsTest, RentFreeAccommodationByCityClass) {
    // Taxable salary 30000 a month in every month.
    MonthAmounts salary;
    salary.fill(30000);
    // The valuation takes a percentage of the taxable salary month by month, so the salary has to
    // be in ProjDetail before it is called.
    UpdateToProjDetail("E1", salary, 360000, 360000, MonthFlags{}, "T2-1-1", "Basic", "Salary",
                       false, *dbs.temp);
    struct Case {
        int cityClass;
        bool leased, furnished;
        // Of a yearly salary of 360000 the city classes 0, 1 and 2 give 15%, 10% and 7.5%: 54000,
        // 36000 and 27000. A leased home counts at the lower of that and the rent, here 12 * 3000
        // = 36000. Furniture adds 10% of its cost for each month, 12 * 10000.
        double value;
    } cases[] = {{0, false, false, 54000},
                 {1, false, false, 36000},
                 {2, false, false, 27000},
                 {0, true, false, 36000},
                 {0, false, true, 54000 + 12 * 10000}};
    for (const Case& c : cases) {
        dbs.tds->Execute("DELETE FROM " + dbs.yearTable("RentFreeAccomdation"));
        db::ColumnValues rfa{{"Empid", "E1"}};
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            rfa.insert(rfa.end(), {{"Accom_UnAccom_" + n, true},
                                   {"Owned_Leased_" + n, c.leased},
                                   {"New_Metro_UnMetro_" + n, c.cityClass},
                                   {"LeasePaid_" + n, 3000.0},
                                   {"Furnished_UnFurnished_" + n, c.furnished},
                                   {"FurnitureCost_" + n, 100000.0}});
        }
        insertRow(*dbs.tds, dbs.yearTable("RentFreeAccomdation"), rfa);
        MonthAmounts months{};
        double value = 0, perquisite = 0;
        GetRentFreeAccommodationValue("E1", months, value, perquisite);
        EXPECT_EQ(value, c.value) << c.cityClass << c.leased << c.furnished;
        EXPECT_EQ(perquisite, c.value);
    }
    // The rent the employee pays is taken off the perquisite, which stops at 0 instead of going
    // negative when the rent is the larger, as 1000000 is here.
    declare("E1", "T2-3-1RentPaid", 1e6);
    MonthAmounts months{};
    double value = 0, perquisite = 0;
    GetRentFreeAccommodationValue("E1", months, value, perquisite);
    EXPECT_EQ(perquisite, 0);
}

// The car's reimbursement and the lease rent and furniture cost of an
// accommodation stored as texts: a number as a person writes it counts
// whole, any other text is named for the run with its table and column.
TEST_F(StepsTest, CarAndAccommodationAmountsStoredAsTextsAreReadWholeOrNamed) {
    MonthAmounts salary;
    salary.fill(30000);
    UpdateToProjDetail("E1", salary, 360000, 360000, MonthFlags{}, "T2-1-1", "Basic", "Salary",
                       false, *dbs.temp);
    const struct {
        vb::Variant written;  // in January's column
        // Only whether this is nullptr is tested; the expected column names are spelled out in the
        // messages below.
        const char* named;    // the column named, nullptr: read as the number
    } cases[] = {{"5,000", nullptr}, {"Rs 5000", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toString());
        dbs.tds->Execute("DELETE FROM " + dbs.yearTable("MotarCar"));
        dbs.tds->Execute("DELETE FROM " + dbs.yearTable("RentFreeAccomdation"));
        db::ColumnValues car{{"Empid", "E1"}}, rfa{{"Empid", "E1"}};
        for (int m = 1; m <= 12; ++m) {
            const std::string n = std::to_string(m);
            // Just January holds the text and the other months hold real numbers. A total of
            // twelve equal months therefore proves that "5,000" was read as 5000, and each message
            // can name only a column ending in _1.
            const vb::Variant amount = m == 1 ? c.written : vb::Variant(5000.0);
            car.insert(car.end(), {{"MotarCarUsed_" + n, true},
                                   {"Owner_" + n, 1},
                                   {"Cubic_" + n, 1},
                                   {"Driver_" + n, 1},
                                   {"Usage_" + n, 1},
                                   {"AmountReimb_" + n, amount}});
            rfa.insert(rfa.end(), {{"Accom_UnAccom_" + n, true},
                                   {"Owned_Leased_" + n, true},
                                   {"LeasePaid_" + n, amount},
                                   {"Furnished_UnFurnished_" + n, true},
                                   {"FurnitureCost_" + n, amount}});
        }
        insertRow(*dbs.tds, dbs.yearTable("MotarCar"), car);
        insertRow(*dbs.tds, dbs.yearTable("RentFreeAccomdation"), rfa);
        // The watch and the place are set up before the two valuations run: the first gathers the
        // failures, the second supplies the "for E1" in their text. Both are made anew for each
        // case, so one case's failures are not counted in the next.
        const RunWatch watch;
        const RunPlace place("E1");
        double total = 0, taxable = 0, value = 0, perquisite = 0;
        MonthAmounts months{};
        GetMotorCarPerkValue("E1", MonthAmounts{}, total, taxable);
        GetRentFreeAccommodationValue("E1", months, value, perquisite);
        if (!c.named) {
            EXPECT_TRUE(watch.failures().empty());
            // Each month is 5000 - 1800 = 3200, as for the own small car without a chauffeur.
            // Reading "5,000" as 5 would change January and with it the total.
            EXPECT_EQ(total, 12 * 3200);
            // 15% of the salary, below the rent, and 10% of the furniture.
            EXPECT_EQ(value, 12 * (4500 + 500));
            continue;
        }
        const std::string text = "\"" + c.written.toString() +
                                 "\", which is not an amount as one is written (digits, grouped "
                                 "by commas or not).";
        // One message is expected for each unreadable column, in the order of reading: the car
        // first, then the rent, then the furniture. A text that cannot be read does not stop the
        // reading of the columns after it.
        EXPECT_EQ(runFailureLines(watch.failures()),
                  (std::vector<std::string>{
                      "Reading the table " + dbs.yearTable("MotarCar") +
                          " of the TDS database failed for E1: the column [AmountReimb_1] holds "
                          "the text " +
                          text,
                      "Reading the table " + dbs.yearTable("RentFreeAccomdation") +
                          " of the TDS database failed for E1: the column [LeasePaid_1] holds the "
                          "text " +
                          text,
                      "Reading the table " + dbs.yearTable("RentFreeAccomdation") +
                          " of the TDS database failed for E1: the column [FurnitureCost_1] holds "
                          "the text " +
                          text}));
    }
}

TEST_F(StepsTest, LoanValuesByCoverage) {
    // Loan 1, marked "2", has an Actual and a Projected row; loan 2, marked "1", has an Actual row
    // only. That way the mark and the coverage each change a different sum.
    insertRow(*dbs.temp, "LoanDistribution", {{"LDID", 1}, {"EmpId", "E1"}, {"ISUS24NEW", "2"}});
    insertRow(*dbs.temp, "LoanDistribution", {{"LDID", 2}, {"EmpId", "E1"}, {"ISUS24NEW", "1"}});
    for (const auto& [ldid, remarks] :
         {std::pair{1, "Actual"}, std::pair{1, "Projected"}, std::pair{2, "Actual"}})
        insertRow(*dbs.temp, "tblInterestFreeLoan",
                  {{"LDID_F", std::to_string(ldid)},
                   {"IntIncomeTax", 6000.0},
                   {"IntReceived", 1000.0},
                   {"ReceivedAmt", 5000.0},
                   {"Remarks", remarks}});
    double interest = -1, perquisite = -1, principal = -1, paid = -1;
    GetLoanPerkInterest("E1", interest, perquisite);
    // All three rows count whatever the loan's mark: 3 * 6000 = 18000 of interest, less 3 * 1000
    // received = 15000.
    EXPECT_EQ(interest, 18000);
    EXPECT_EQ(perquisite, 15000);
    GetHousingLoanAmounts("E1", principal, paid);
    EXPECT_EQ(principal, 10000);  // only the loan marked "2"
    // The interest paid is not narrowed to the marked loan as the principal is: 3000 is the
    // IntReceived of all three rows.
    EXPECT_EQ(paid, 3000);
    // With actual coverage the Projected row drops out, leaving 2 * 6000 of interest and one
    // principal amount of 5000.
    engineState().ProjectedCoverage = false;
    GetLoanPerkInterest("E1", interest, perquisite);
    EXPECT_EQ(interest, 12000);
    GetHousingLoanAmounts("E1", principal, paid);
    EXPECT_EQ(principal, 5000);
    // No loans: 0 and 0; the housing-loan outputs stay as the caller set them.
    GetLoanPerkInterest("E2", interest, perquisite);
    EXPECT_EQ(interest + perquisite, 0);
    principal = 7;
    paid = 8;
    GetHousingLoanAmounts("E2", principal, paid);
    EXPECT_EQ(principal + paid, 15);
}

// One head can give two rows: T14-1-1 has 9 * 1000 paid plus 3 * 1000 projected from the payroll,
// then the declared 5000 on its own. T14-1-11 has no declaration and takes the 50000 principal of
// the loan marked "2". T14-1-24 adds the 800 declared under T6-4 to its own 10000.
TEST_F(StepsTest, InvestmentsFromPayrollAndDeclarations) {
    for (int id : {1, 11, 24}) insertRow(*dbs.temp, "14-1", {{"ID", id}, {"Head", "I"}});
    master("E1", "T14-1-1", 1000, 12);  // payroll months April .. December, then projected
    declare("E1", "T14-1-1", 5000, 0, "LIC");
    declare("E1", "T14-1-24", 10000);
    declare("E1", "T6-4", 800);
    insertRow(*dbs.temp, "LoanDistribution", {{"LDID", 1}, {"EmpId", "E1"}, {"ISUS24NEW", "2"}});
    insertRow(*dbs.temp, "tblInterestFreeLoan",
              {{"LDID_F", "1"}, {"ReceivedAmt", 50000.0}, {"Remarks", "Actual"}});
    projInvestmentProc("E1", true);
    EXPECT_EQ(report("E1"),
              "T14-1-1|12000|12000|T14-1-1 head;T14-1-1|5000|5000|LIC (Declared);"
              "T14-1-11|50000|50000| (Declared);"
              "T14-1-24|10800|10800|NSC VIII(Purc(10000 + Int(800 ) (Declared)");
}

TEST_F(StepsTest, PreviousEmployerAndTotals) {
    declare("E1", "T2-1-30", 300000);
    // With the second argument false nothing is written although the declaration exists; the call
    // after it, with true, writes the row.
    projPreviousEmployerProc("E1", false, true);
    EXPECT_EQ(report("E1"), "");
    projPreviousEmployerProc("E1", true, true);
    UpdateToProjection("T2-1-1", 100000, 20000, "", "E1", false);
    // The totals are added up from the rows already in the report, so every T2-1 and T2-2 row has
    // to be there first: 300000 + 100000 = 400000 and 300000 + 20000 = 320000. An employee without
    // rows still gets both totals at 0.
    projSalaryAllSumm("E1");
    projSalaryAllSumm("E2");
    EXPECT_EQ(report("E1"),
              "T2-1-30|300000|300000|Previous Employer Income;T2-1-1|100000|20000|;"
              "T2-1|400000|320000|Salary;T2-2|0|0|Allowance");
    EXPECT_EQ(report("E2"), "T2-1|0|0|Salary;T2-2|0|0|Allowance");
}

// The twelve exempt amounts of 5000 move from basic to T2-2-1: 600000 - 60000 = 540000, and 60000
// with nothing taxable. The split corrects the report and ProjDetail alike, so it can run only
// after the salary step has written both.
TEST_F(StepsTest, HraSplitMovesTheExemptPartOutOfBasic) {
    master("E1", "T2-1-1", 50000, 3);
    master("E1", "HRAExemption", 5000, 3);
    projSalaryProc("E1", *dbs.temp, true);
    ApplyHRAExemptionSplit("E1");
    ApplyHRAExemptionSplit("E2");
    EXPECT_EQ(report("E1"), "T2-1-1|540000|540000|T2-1-1 head;T2-2-1|60000|0|HRA");
    EXPECT_EQ(report("E2"), "T2-2-1|0|0|HRA");
    EXPECT_EQ(detail("E1", "TblName, T, x, GroupText"),
              "T2-1-1|540000|540000|Salary;T2-2-1|60000|0|ALLOWANCE");
}

TEST_F(StepsTest, ResultRowsAndLookups) {
    // The code is cleaned before it is stored: the square brackets go, and so does a closing
    // capital Q. A small q stays, which makes T2-1-5q a code of its own.
    UpdateToProjection("[2-3]", 1, 1, "", "E1", false);
    UpdateToProjection("T2-1-5Q", 1, 1, "", "E1", false);
    UpdateToProjection("T2-1-5q", 1, 1, "", "E1", false);
    // The last argument asks to change an existing row. When there is none the row is added, and
    // when there are several only the first changes; with false a row is added each time, even for
    // a code already there.
    UpdateToProjection("T13", 5, 5, "a", "E1", true);  // added: none to update
    UpdateToProjection("T13", 7, 6, "b", "E1", false);
    UpdateToProjection("T13", 9, 8, "c", "E1", true);  // changes the first only
    EXPECT_EQ(report("E1"), "2-3|1|1|;T2-1-5|1|1|;T2-1-5q|1|1|;T13|9|8|c;T13|7|6|b");
    double total = -1, taxable = -1;
    // A missing row is told from a zero one by the result: it is Empty and both amounts are set to
    // 0, while a row whose Taxable is Null returns 0.0.
    EXPECT_TRUE(GetValueFromTbl("T99", total, taxable, "E1").isEmpty());
    EXPECT_EQ(total + taxable, 0);
    dbs.temp->Execute("UPDATE ProjectionReport SET Taxable = NULL WHERE Tbl = '2-3'");
    EXPECT_EQ(GetValueFromTbl("2-3", total, taxable, "E1"), vb::Variant(0.0));

    // Declarations: brackets, the pattern form, declared and actual.
    declare("E1", "T14-1-3", 20000, 15000, "Premium");
    declare("E1", "T14-1-30", 1, 1);
    declare("E1", "T14-1", 7, 7);
    declare("E1", "T14-10", 9, 9);
    std::string description;
    EXPECT_EQ(GetDeclaredAmount("[T14-1-3]", false, description, "E1", true), 20000);
    EXPECT_EQ(description, "Premium");
    // The setting adds the actual amount to the description, but only when the declared amount is
    // asked for. Asking for the actual amount gives the plain remark.
    context().ShowProjectionActualAmountSetting = true;
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E1", true), 20000);
    EXPECT_EQ(description, "Premium[Actual: 15000 /-]");
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E1", false), 15000);
    EXPECT_EQ(description, "Premium");
    // The pattern form adds up the heads below the code and not the code itself: 20000 + 1 from
    // T14-1-3 and T14-1-30. The 7 of T14-1 and the 9 of T14-10 stay out.
    EXPECT_EQ(GetDeclaredAmount("T14-1", true, description, "E1", true), 20001);
    // Without a declaration the description comes from the head aliases, which have to be loaded
    // before the look-up.
    LoadHeadAliases();
    EXPECT_EQ(GetDeclaredAmount("T2-1-30", false, description, "E1", true), 0);
    EXPECT_EQ(description, "Income From Previous Employer(Taxable)");
    // A declaration changed or added between two look-ups counts at once,
    // whoever wrote it; a small-letter code and a Null amount are read as the
    // database reads them.
    dbs.tds->Execute("UPDATE " + dbs.yearTable("tblDeclaration") +
                     " SET Decalartion = 25000 WHERE TDSHead = 'T14-1-3'");
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E1", true), 25000);
    declare("e1", "t14-1-3", 500);
    dbs.tds->Execute("UPDATE " + dbs.yearTable("tblDeclaration") +
                     " SET Decalartion = NULL WHERE Decalartion = 500");
    // The added row holds a Null declared amount and an actual amount of 0, so neither sum may
    // move.
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E1", true), 25000);
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E1", false), 15000);
    EXPECT_EQ(GetDeclaredAmount("T14-1-3", false, description, "E2", true), 0);

    // Projection settings and balance months.
    EXPECT_TRUE(GetProjectionInformation("E1", "HRAMonthly").isEmpty());
    insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
              {{"Empid", "E1"}, {"HRAMonthly", true}});
    EXPECT_TRUE(GetProjectionInformation("E1", "HRAMonthly").toBool());
    EXPECT_TRUE(GetProjectionInformation("E1", "NoSuchField").isEmpty());
    // TillMonth 0: he left before the year began, no month is left.
    for (const auto& [to, till, months] :
         {std::tuple{9, 3, 6}, std::tuple{3, 3, 1}, std::tuple{12, 2, 2}, std::tuple{4, 0, 0}}) {
        dbs.temp->Execute("DELETE FROM ProjectionMaster");
        master("E1", "T2-1-1", 1, to, till);
        EXPECT_EQ(GetBalanceMonths("E1"), months) << to << " " << till;
    }
    EXPECT_EQ(GetBalanceMonths("E2"), 0);
}

TEST_F(StepsTest, DriverRunsTheStepsInTheirOrder) {
    // The step lambdas capture nothing, so the log and the copy of the employee are reached
    // through static variables. The pointer is set anew on each run of the test because the log
    // itself is a local.
    static std::vector<std::string>* ran;
    std::vector<std::string> log;
    ran = &log;
    static EmployeeProjection seen;
    // The last member, true on "split" alone, marks a step that runs only with the context's HRA
    // setting on. The first run therefore skips it and the second, after the setting is switched
    // on, has it between its neighbours.
    std::vector<ProjectionStep> steps = {
        {1, "first",
         [](const EmployeeProjection& e) {
             ran->push_back("first");
             seen = e;
         }},
        {4, "split", [](const EmployeeProjection&) { ran->push_back("split"); }, true},
        {5, "last", [](const EmployeeProjection&) { ran->push_back("last"); }},
    };
    EmployeeProjection e;
    e.EmpId = "E1";
    e.DeclaredInvestments = true;
    e.ProjectedCoverage = false;
    ProcessEmployeeProjection(e, steps);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
    // No settings row: yearly HRA, metro.
    EXPECT_TRUE(seen.Metro);
    EXPECT_FALSE(seen.HRAMonthly);
    EXPECT_TRUE(engineState().ConsiderDeclaredInvestments);
    // SetUp had this flag true, so false shows that the driver copies the employee's choices into
    // the engine state, where the steps read them.
    EXPECT_FALSE(engineState().ProjectedCoverage);

    log.clear();
    context().VardholmHraSetting = true;
    insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
              {{"Empid", "E1"}, {"IsNonMetro", true}, {"HRAMonthly", true}});
    ProcessEmployeeProjection(e, steps);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "split", "last"}));
    EXPECT_FALSE(seen.Metro);
    EXPECT_TRUE(seen.HRAMonthly);

    // The real table has to be listed in ascending order of step number; equal numbers would pass.
    std::vector<int> numbers;
    for (const auto& step : ProjectionSteps()) numbers.push_back(step.Number);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

}  // namespace
}  // namespace tds
