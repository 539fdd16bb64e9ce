// The printable projection sheet and the host's tax information row: the
// exact headings in their order, group lines with the payroll and projected
// parts, surcharge and cess, the per-month balance.
#include "projection/projection_sheet.h"

#include <gtest/gtest.h>

#include "projection/result_rows.h"
#include "projection/steps_fixture_test.h"
#include "projection/tds_information.h"

namespace tds {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// The tests seed detail rows, report totals and payroll rows, run FillNewProjection or one of its
// helpers, and compare the tables read back as text, so that one assertion covers the order, the
// exact heading and the difference between Null and 0. The sheet is read from the Temp DB, the tax
// information row from the company DB.
class ProjectionSheetTest : public tds::testing::StepsTest {
  protected:
    // Seeds one detail row. Without months the year adds up to 0 and the sheet leaves Amount1 and
    // Amount2 Null. A salary, allowance or perks row whose t and x differ is printed a second
    // time, under Exemption, with t less x.
    void detail(const std::string& code, const std::string& description, const std::string& group,
                double t, double x, const MonthAmounts& months = {}, const MonthFlags& flags = {}) {
        UpdateToProjDetail(kEmp, months, t, x, flags, code, description, group, false, *dbs.temp);
    }
    // Columns are parted by a bar and rows by a semicolon, with Null spelt out. Srno gives the
    // order of writing, which is part of what is tested.
    std::string lines() {
        return rowsText(*dbs.temp,
                        "SELECT Heading, [Group], Amount1, Amount2, Total, IsBold, "
                        "ISUpperLine FROM NewProjection1 ORDER BY Srno");
    }
    // The rate is rounded to two places here, so a test that needs it exactly must call
    // AverageTaxRate itself.
    std::string information() {
        return rowsText(*dbs.company,
                        "SELECT empid, TDS, TotalLiablity, BalanceTax, NoofMonths, "
                        "GrossTotalInc, Round(AverageRate, 2) FROM "
                        "tblTdsInformation ORDER BY rowid");
    }
    // An employee paid to December, projected January to March.
    void employeeWithEveryBlock() {
        MonthAmounts basic{}, tax{};
        MonthFlags basicFlags, taxFlags;
        for (int m = 1; m <= 12; ++m) {
            const size_t i = static_cast<size_t>(m - 1);
            basic[i] = 8000;
            // Index 0 is January. The months 1 to 3 and 10 to 12 carry P, so twelve months at 8000
            // split into 48000 for Amount1 and 48000 for Amount2.
            basicFlags[i] = m >= 10 || m <= 3 ? "P" : "";
            // The uneven February shows that amounts are summed month by month: the year is 11 *
            // 200 + 300 = 2500, of which January to March give 200 + 300 + 200 = 700 projected,
            // leaving 1800 as payroll.
            tax[i] = m == 2 ? 300 : 200;
            taxFlags[i] = m <= 3 ? "P" : "";
        }
        detail("T2-1-1", "Basic", "Salary", 96000, 96000, basic, basicFlags);
        // The only row that yields an exemption line: 24000 - 10000 = 14000. Its group is spelt
        // differently from the next row's, yet both print under Allowances, because groups are
        // compared in capitals.
        detail("T2-2-1", "HRA", "Allowance", 24000, 10000);
        detail("T2-2-9", "Special", "ALLOWANCE", 6000, 6000);  // fully taxable: no exemption
        detail("T2-5-3", "Professional Tax", "Deduction", 2500, 2500, tax, taxFlags);
        detail("T6", "Other Income", "Other Source", 15000, 15000);
        // T and x differ here too, but this group is not among those searched for exemptions, so
        // the sheet prints the whole 12000 and Total Exemption stays at 14000.
        detail("T11-2", "80D Mediclaim", "Chapter VI", 12000, 10000);
        detail("T14-1-5", "PPF", "Investment", 50000, 50000);
        // These totals are printed as stored and not summed from the detail lines: the Chapter VI
        // and Investment lines come to 62000 while the sheet shows T11 as 60000. Only Total
        // Earnings and Total Exemption are added up by the sheet.
        report("T2-4", 112000);
        report("T2", 109500);
        report("T10", 124500);
        report("T11", 60000);
        report("T12", 64500);
        report("T13", 3000000);
        // FillNewProjection does not read T16. The surcharge it prints is worked back from T17:
        // the cess is 3460800 - 3460800 * 100 / 103 = 100800, and 3460800 - 100800 - 3000000
        // leaves 360000.
        report("T16", 360000);
        report("T17", 3460800);
        report("T30", 60000);
        report("T31", 50000);
        // Gives the employee his three balance months, so the per-month line is 50000 / 3, rounded
        // to 16667.
        master("T2-1-1", {}, 8000, 12, 3);
    }
};

TEST_F(ProjectionSheetTest, EveryLineInItsPlaceWithTheExactHeadings) {
    employeeWithEveryBlock();
    FillNewProjection(kEmp);
    // T18 and T28 have no row here, and they print differently: the relief line turns a missing
    // row into 0, while the line for TDS on other income keeps it as Null.
    EXPECT_EQ(lines(),
              "Salary, Allowances & Perks|Null|Null|Null|Null|True|False;"
              "Basic|Salary|48000|48000|96000|False|False;"
              "HRA|Allowances|Null|Null|24000|False|False;"
              "Special|Allowances|Null|Null|6000|False|False;"
              "Total Earnings|Null|Null|Null|126000|True|True;"
              "(-)Exemption|Null|Null|Null|Null|True|False;"
              "HRA|Exemption|Null|Null|14000|False|False;"
              "Total Exemption|Null|Null|Null|14000|True|True;"
              "|Null|Null|Null|Null|False|False;"
              "Gross Salary|Null|Null|Null|112000|True|True;"
              "(-)Deductions|Null|Null|Null|Null|True|False;"
              "Professional Tax|Deduction|1800|700|2500|False|False;"
              "Total Income Salary|Null|Null|Null|109500|True|False;"
              "Other Incomes|Null|Null|Null|Null|True|False;"
              "Other Income|Other Source|Null|Null|15000|False|False;"
              "Gross Total Income|Null|Null|Null|124500|True|True;"
              "Investments (80CCC-80U)|Null|Null|Null|Null|True|False;"
              "80D Mediclaim|Chapter VI|Null|Null|12000|False|False;"
              "PPF|INVESTMENT|Null|Null|50000|False|False;"
              "Total Investments (80CCC-80U)|Null|Null|Null|60000|True|True;"
              "|Null|Null|Null|Null|False|False;"
              "Taxable Income|Null|Null|Null|64500|True|True;"
              "Income Tax|Null|Null|Null|3000000|False|False;"
              "(+)Surcharge|Null|Null|Null|360000|False|False;"
              "(+)Education Cess|Null|Null|Null|100800|False|False;"
              "|Null|Null|Null|3460800|False|True;"
              "|Null|Null|Null|Null|False|True;"
              "(-)Relief u/s 89(1)/90/91|Null|Null|Null|0|False|True;"
              "(-)TDS on Other Income reported|Null|Null|Null|Null|False|False;"
              "(-)TDS Deducted|Null|Null|Null|60000|False|False;"
              "Balance Tax Deductible|Null|Null|Null|50000|False|True;"
              "Balance Tax Deductible (Per Month for 3 months)|Null|Null|Null|16667|False|True");
    // The first row for the employee carries all six figures.
    EXPECT_EQ(information(), "E1|16667|3460800|50000|3|124500|0");
    EXPECT_EQ(messageCount(), 0);
}

// With no detail and no report rows, the group lines vanish but the headings, totals and blank
// lines stay: 23 fixed lines and the per-month line make 24.
TEST_F(ProjectionSheetTest, EmptyBlocksKeepTheirFixedLines) {
    FillNewProjection(kEmp);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Heading FROM NewProjection1 WHERE [Group] IS NOT NULL"),
              "");
    // These four are computed by the sheet and so come out as 0. A total taken straight from a
    // missing report row would be Null.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Total FROM NewProjection1 WHERE Heading IN ('Total "
                       "Earnings','Total Exemption','(+)Surcharge','(+)Education "
                       "Cess') ORDER BY Srno"),
              "0;0;0;0");
    // No balance months (no payroll rows): 0 months and 0 a month.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Heading, Total FROM NewProjection1 ORDER BY Srno DESC "
                       "LIMIT 1"),
              "Balance Tax Deductible (Per Month for 0 months)|0");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM NewProjection1"), "24");
}

// A sheet of the months paid alone ends with the balance; the payroll's
// tax information stays as the last projected run wrote it, and is not
// made for an employee who has none.
TEST_F(ProjectionSheetTest, ActualCoverageEndsWithTheBalanceAndLeavesTheTaxInformation) {
    employeeWithEveryBlock();
    engineState().ProjectedCoverage = false;
    // Stands for the row left by an earlier projected run. The salary of 0 differs from the 109500
    // the sheet would pass, but the comparison is only between the row before and after.
    UpdateTdsInformation(kEmp, 16667, 3460800, 3, 50000, 124500, 0);
    const std::string projected = information();
    FillNewProjection(kEmp);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Heading FROM NewProjection1 ORDER BY Srno DESC LIMIT 1"),
              "Balance Tax Deductible");
    EXPECT_EQ(information(), projected);
    dbs.company->Execute("DELETE FROM tblTdsInformation");
    // The sheet is not emptied first, so this call appends a second set of lines; only the company
    // table matters for the check.
    FillNewProjection(kEmp);
    EXPECT_EQ(information(), "");
}

// Covers two cases at once: a negative balance, where -9000 / 3 = -3000 is cut to 0 a month while
// the balance line keeps its -9000, and a payable tax equal to the income tax, where surcharge and
// cess are both 0 even though T16 still holds 360000.
TEST_F(ProjectionSheetTest, ARefundGivesNothingPerMonth) {
    employeeWithEveryBlock();
    dbs.temp->Execute("UPDATE ProjectionReport SET Taxable = -9000 WHERE Tbl = 'T31'");
    dbs.temp->Execute("UPDATE ProjectionReport SET Taxable = 3000000 WHERE Tbl = 'T17'");
    FillNewProjection(kEmp);
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Heading, Total FROM NewProjection1 WHERE Heading LIKE "
                       "'Balance*' OR Heading LIKE '(+)*' ORDER BY Srno"),
              "(+)Surcharge|0;(+)Education Cess|0;Balance Tax Deductible|-9000;"
              "Balance Tax Deductible (Per Month for 3 months)|0");
}

// A leaver before the year (TillMonth 0) paid in April has no month left in
// which to deduct his balance.
TEST_F(ProjectionSheetTest, ALeaverBeforeTheYearHasNoMonthsLeft) {
    // With 0 months the division is skipped and the monthly figure stays 0, but the tax
    // information row must still carry the full 13369 as liability and balance.
    report("T10", 450000);
    report("T17", 13369);
    report("T31", 13369);
    master("T2-1-1", {{4, 30000}}, 0, 4, 0);
    FillNewProjection(kEmp);
    EXPECT_EQ(
        rowsText(*dbs.temp, "SELECT Heading, Total FROM NewProjection1 ORDER BY Srno DESC LIMIT 1"),
        "Balance Tax Deductible (Per Month for 0 months)|0");
    EXPECT_EQ(information(), "E1|0|13369|13369|0|450000|0");
}

// Income tax, surcharge and cess add up to the payable tax printed under
// them, also when T17 was taken as the tax already deducted (a few rupees off
// the tax with cess): the rupees the snap took off come out of the surcharge.
TEST_F(ProjectionSheetTest, TaxSurchargeAndCessAddUpToThePayableTax) {
    struct Case {
        double t13, t16, t17;
        const char* lines;
    };
    // In the first case 535 - 535 * 100 / 103 is 15.58, rounded to a cess of 16, and 535 - 16 -
    // 521 leaves a surcharge of -2. In the last case T17 equals T13, so no cess is split off at
    // all.
    const Case cases[] = {
        {521, 0, 535, "Income Tax|521;(+)Surcharge|-2;(+)Education Cess|16;|535"},
        {10000, 0, 10297, "Income Tax|10000;(+)Surcharge|-3;(+)Education Cess|300;|10297"},
        {3000000, 360000, 3460800,
         "Income Tax|3000000;(+)Surcharge|360000;(+)Education Cess|100800;|3460800"},
        {45000, 0, 45000, "Income Tax|45000;(+)Surcharge|0;(+)Education Cess|0;|45000"},
    };
    for (const Case& c : cases) {
        // Both tables must be emptied for each case: an old sheet would make the Income Tax
        // heading match more than one line, and of several report rows with one code the sheet
        // takes the first, which would be the previous case's.
        dbs.temp->Execute("DELETE FROM NewProjection1");
        dbs.temp->Execute("DELETE FROM ProjectionReport");
        report("T13", c.t13);
        report("T16", c.t16);
        report("T17", c.t17);
        FillNewProjection(kEmp);
        // Reads the Income Tax line and the three after it, counted from its own Srno, so the
        // check does not depend on where the numbering starts. The fourth line is the payable tax,
        // whose heading is blank.
        EXPECT_EQ(rowsText(*dbs.temp,
                           "SELECT Heading, Total FROM NewProjection1 WHERE Srno BETWEEN "
                           "(SELECT Srno FROM NewProjection1 WHERE Heading = 'Income Tax') AND "
                           "(SELECT Srno FROM NewProjection1 WHERE Heading = 'Income Tax') + 3 "
                           "ORDER BY Srno"),
                  c.lines)
            << c.t17;
    }
}

// The tax information is written only after the sheet has been flushed, so a sheet that cannot be
// written must leave the company table without a row.
TEST_F(ProjectionSheetTest, MissingSheetTableRises) {
    dbs.temp->Execute("DROP TABLE NewProjection1");
    EXPECT_ANY_THROW(FillNewProjection(kEmp));
    EXPECT_EQ(information(), "");
}

TEST_F(ProjectionSheetTest, TaxInformationRowIsAddedWholeThenUpdated) {
    UpdateTdsInformation("E1", 1000, 12000, 3, 3000, 500000, 450000);
    EXPECT_EQ(information(), "E1|1000|12000|3000|3|500000|0");
    // Two rows of one employee are both updated.
    insertRow(*dbs.company, "tblTdsInformation", {{"empid", "E1"}});
    // The added row holds nothing but the employee's id, so the matching figures in both rows show
    // that the update goes by employee and fills every column read here.
    UpdateTdsInformation("E1", 2000, 24000, 2, 4000, 600000, 550000);
    EXPECT_EQ(information(), "E1|2000|24000|4000|2|600000|0;E1|2000|24000|4000|2|600000|0");
}

// The setting must match exactly, since other case or a leading space gives 0, and the salary must
// reach 1000000: one rupee less gives 0 as well.
TEST_F(ProjectionSheetTest, AverageRateOnlyForTheNamedClient) {
    struct Case {
        const char* setting;
        double salary;
        double rate;
    } cases[] = {
        {"OSTREL", 999999, 0},  {"OSTREL", 1000000, 14.42}, {"OSTREL", 2000000, 24.514},
        {"ostrel", 1000000, 0}, {" OSTREL", 1000000, 0},    {"", 2000000, 0},
    };
    for (const Case& c : cases) {
        context().TdsCompanyNameSetting = c.setting;
        EXPECT_NEAR(AverageTaxRate(c.salary), c.rate, 1e-9) << c.setting << " " << c.salary;
    }
}

TEST_F(ProjectionSheetTest, ReportQueryJoinsNamesInLineOrder) {
    employee();
    insertRow(*dbs.temp, "Designation", {{"DCode", "D01"}, {"DDescription", "Engineer"}});
    // The query starts as a plain select, so the name columns read below can only come from the
    // text that SetProjectionReportQuery puts in its place.
    dbs.temp->QueryDefs("rptNewProjection2").SQL("SELECT * FROM NewProjection1");
    AddProjectionLine(kEmp, "Income Tax", false, false, 100);
    AddProjectionLine(kEmp, "Balance Tax Deductible", false, true, 50);
    AddProjectionLine("E9", "Income Tax", false, false, 1);  // no employee row
    SetProjectionReportQuery();
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Empid, Heading, Total, FName, DDescription FROM rptNewProjection2"),
              "E1|Income Tax|100|Asha|Engineer;E1|Balance Tax Deductible|50|Asha|Engineer");
}

}  // namespace
}  // namespace tds
