#include "projection/projection_master.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/progress.h"
#include "core/run_watch.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"
#include "projection/projection_fixture_test.h"
#include "testing/context_fixture.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using testing::addPayHead;
using testing::addPayrollMonth;
using testing::insertRow;
using testing::PayLine;
using testing::rowsText;

// Four payroll months of a small employer (assessment year 2016-17):
//  E1  regular salary April to July, an additional run in May;
//  E2  regular salary, retires on 15 November 2015;
//  E3  first paid in June by an additional run only, regular salary in July;
//  E4  in April's pay master without pay lines, left before the year began;
//  E5  paid in April, missing from the Temp DB's employees.
// Heads: basic 101 (T2-1-1), HRA 102 (T2-2-1), special 104 (T2-2-3, repeat
// last month), medical 105 (T2-3-32, a reimbursement head), PF deduction
// 201 (T14-1-1).
class ProjectionMasterTest : public testing::ProjectionTest {
  protected:
    void SetUp() override {
        ProjectionTest::SetUp();
        addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
        addPayHead(dbs, {.earningHead = "102", .alias = "HRA", .tdsCode = "T2-2-1"});
        addPayHead(dbs, {.earningHead = "104",
                         .alias = "Special",
                         .tdsCode = "T2-2-3",
                         .repeatLastMonth = true});
        addPayHead(dbs, {.earningHead = "105",
                         .alias = "Medical",
                         .tdsCode = "T2-3-32",
                         .reimbursement = true});
        addPayHead(dbs, {.earningHead = "201",
                         .alias = "Provident Fund",
                         .tdsCode = "T14-1-1",
                         .earning = false});
        refreshSettingsCopy();
        for (const char* id : {"E1", "E2", "E3", "E4"}) testing::addEmployee(dbs, {id});
        dbs.temp->Execute("UPDATE Employee SET RetirementDate = #11/15/2015# WHERE EmpId = 'E2'");
        dbs.temp->Execute("UPDATE Employee SET RetirementDate = #01/10/2015# WHERE EmpId = 'E4'");
        for (const auto& [id, basic] : {std::pair{"E1", 10000}, {"E2", 20000}, {"E3", 15000}}) {
            insertRow(*dbs.temp, "SalaryStructureDefault",
                      {{"Empid", id}, {"EarningHead", "101"}, {"Amount", basic}});
            insertRow(*dbs.temp, "SalaryStructureDefault",
                      {{"Empid", id}, {"EarningHead", "104"}, {"Amount", 999}});
        }
        insertRow(*dbs.temp, "SalaryStructureDefault",
                  {{"Empid", "E1"}, {"EarningHead", "201"}, {"Amount", 1200}});
    }

    static std::map<std::string, double> pay(double basic, double hra, double special,
                                             double medical = 0, double pf = 0) {
        return {{"101", basic}, {"102", hra}, {"104", special}, {"105", medical}, {"D201", pf}};
    }

    void fourMonths() {
        addPayrollMonth(dbs, "201504",
                        {{"E1", pay(10000, 4000, 1000, 0, 1200)},
                         {"E2", pay(20000, 8000, 2000)},
                         {"E5", pay(5000, 0, 0)}});
        insertRow(*dbs.temp, "PayMaster201504", {{"EmpId", "E4"}});
        addPayrollMonth(dbs, "201505",
                        {{"E1", pay(10000, 4000, 1100, 0, 1200)},
                         {"E1", {{"104", 500}}, "A"},
                         {"E2", pay(20000, 8000, 2000)}});
        addPayrollMonth(dbs, "201506",
                        {{"E1", pay(10000, 4000, 1200, 0, 1200)},
                         {"E2", pay(20000, 8000, 2000)},
                         {"E3", pay(3000, 0, 300), "A"}});
        addPayrollMonth(dbs, "201507",
                        {{"E1", {{"104", 700}}, "A"},
                         {"E2", pay(20000, 8000, 2000)},
                         {"E3", pay(15000, 6000, 1500)}});
        // Months outside the year are not read.
        for (const char* outside : {"201503", "201604"})
            insertRow(*dbs.company, "PayrollData", {{"Monthval", vb::Val(outside)}});
        // Bills for medical: two in May (one kept as a text with a grouping
        // comma, read whole), one in a month without payroll.
        for (const auto& [date, amount] : {std::pair<const char*, vb::Variant>{"2015-05-20", 500.0},
                                           {"2015-05-03", "1,250"},
                                           {"2015-08-10", 900.0}})
            insertRow(*dbs.company, "Reimbursements",
                      {{"EmpId", "E1"},
                       {"EarningHead", "105"},
                       {"DateOfPayment", vb::Variant(date).toDate()},
                       {"BillsRaised", amount}});
    }

    std::string master(const std::string& columns, const std::string& where = "") {
        return rowsText(*dbs.temp, "SELECT " + columns + " FROM ProjectionMaster " + where +
                                       " ORDER BY EmpId, TblName");
    }

    void build() { PrepareProjectionMaster(LabelProgress(label)); }

    ui::Label label{nullptr, "lblProgress"};
};

TEST_F(ProjectionMasterTest, MonthsRangeAndMasterValueFollowThePayroll) {
    fourMonths();
    std::vector<std::string> captions;
    label.onChange = [&] { captions.push_back(label.Caption()); };
    build();

    // Every employee held by any month has a row for every head.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Count(*) FROM ProjectionMaster"), "25");
    EXPECT_EQ(master("EmpId, [4], [5], [6], [7], FromMonth, ToMonth, TillMonth, MasterValue",
                     "WHERE TblName = 'T2-1-1'"),
              "E1|10000|10000|10000|0|4|6|3|10000;"       // July: additional run only
              "E2|20000|20000|20000|20000|4|7|11|20000;"  // retires in November
              "E3|Null|Null|3000|15000|6|7|3|15000;"      // first paid by an additional run
              "E4|0|Null|Null|Null|4|4|0|0;"              // no pay lines; left before the year
              "E5|5000|Null|Null|Null|4|4|Null|5000");    // not analysed
    // A repeat-last-month head projects the last month's amount, additional
    // runs included.
    EXPECT_EQ(master("EmpId, [4], [5], [6], [7], MasterValue", "WHERE TblName = 'T2-2-3'"),
              "E1|1000|1600|1200|700|700;E2|2000|2000|2000|2000|2000;E3|Null|Null|300|1500|1500;"
              "E4|0|Null|Null|Null|0;E5|0|Null|Null|Null|0");
    // Deduction columns and their structure amounts.
    EXPECT_EQ(master("[4], MasterValue", "WHERE TblName = 'T14-1-1' AND EmpId = 'E1'"),
              "1200|1200");
    // Bills of May only; the August bill has no payroll month.
    EXPECT_EQ(master("[4E], [5E], [6E], [7E], [8E]", "WHERE TblName = 'T2-3-32' AND EmpId = 'E1'"),
              "0|1750|0|0|Null");
    EXPECT_EQ(master("Description, GroupText, IsSingleUpdate",
                     "WHERE TblName = 'T2-1-1' AND EmpId = 'E1'"),
              "Basic|Salary|False");
    EXPECT_EQ(master("Count(*)", "WHERE [3] IS NOT NULL OR [8] IS NOT NULL GROUP BY EmpId"), "");

    auto has = [&](const std::string& c) {
        return std::find(captions.begin(), captions.end(), c) != captions.end();
    };
    EXPECT_TRUE(has("Preparing Month April 2015"));
    EXPECT_TRUE(has("Preparing Month April 2015: Employee 3/4"));
    EXPECT_TRUE(has("Preparing Month July 2015: Employee 3/3"));
    EXPECT_TRUE(has("Analyzing 4/4"));
    EXPECT_FALSE(has("Analyzing 5/5"));
    EXPECT_EQ(captions.back(), "");
}

TEST_F(ProjectionMasterTest, RetirementDecidesTheLastMonthToProject) {
    struct Case {
        const char* retirement;  // ISO date or empty
        const char* tillMonth;
    };
    const Case cases[] = {{"2015-11-15", "11"}, {"2016-03-31", "3"}, {"2016-04-01", "3"},
                          {"2015-01-10", "0"},  {"2015-04-01", "4"}, {"", "3"}};
    addPayrollMonth(dbs, "201504", {{"E1", pay(10000, 4000, 1000)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retirement);
        dbs.temp->Execute("UPDATE Employee SET RetirementDate = ? WHERE EmpId = 'E1'",
                          *c.retirement ? vb::Variant(vb::Variant(c.retirement).toDate())
                                        : vb::Variant(vb::null));
        build();
        EXPECT_EQ(master("DISTINCT TillMonth", "WHERE EmpId = 'E1'"), c.tillMonth);
    }
}

TEST_F(ProjectionMasterTest, TheFilterLimitsEveryMonthAndItsIdsStayIntact) {
    fourMonths();
    context().PassedEmpsFilter = " where EmpId in ( 'E1','E3')";
    build();
    EXPECT_EQ(master("DISTINCT EmpId"), "E1;E3");

    // An id that contains the column's name is not rewritten.
    testing::addEmployee(dbs, {"empid-7"});
    addPayrollMonth(dbs, "201508", {{"empid-7", pay(9000, 0, 0)}, {"E1", pay(1, 1, 1)}});
    context().PassedEmpsFilter = " where EmpId in ( 'empid-7')";
    build();
    EXPECT_EQ(master("DISTINCT EmpId"), "empid-7");
    // Blank filters read everybody.
    for (const char* all : {"", " "}) {
        context().PassedEmpsFilter = all;
        build();
        EXPECT_EQ(master("Count(DISTINCT EmpId)"), "6");
    }
}

// A list of ids that names everyone of the year's payroll reads it as no
// filter does, in any case and spacing; a list that misses someone of any
// month, or a filter of another form, still limits the months.
TEST_F(ProjectionMasterTest, AListNamingEveryoneReadsAsNoFilterAndAShorterOneStillLimits) {
    fourMonths();
    const char* const columns =
        "EmpId, TblName, [4], [5], [6], [7], FromMonth, ToMonth, MasterValue";
    context().PassedEmpsFilter = "";
    build();
    const std::string everyone = master(columns);
    const struct {
        const char* filter;
        const char* ids;  // "" for the master of no filter
    } cases[] = {
        {" where EmpId in ( 'E1','E2','E3','E4','E5')", ""},
        {"WHERE [empid] IN ('e5' , 'e4','E3','e2','E1' )", ""},
        {" where EmpId in ('E1','E2','E4','E5')", "E1;E2;E4;E5"},  // E3 is paid from June
        {" where EmpId in ('E1','E2','E3','E4','E5') and EmpId <> 'E2'", "E1;E3;E4;E5"},
        {" where EmpId in ('E1','E2','E3','E4','E5','O''Hara')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        context().PassedEmpsFilter = c.filter;
        build();
        if (*c.ids)
            EXPECT_EQ(master("DISTINCT EmpId"), c.ids);
        else
            EXPECT_EQ(master(columns), everyone);
    }
}

TEST_F(ProjectionMasterTest, MarchToFebruaryReadsMarchToFebruary) {
    context().TdsMarchToFebSetting = true;
    addPayrollMonth(dbs, "201503", {{"E1", pay(9000, 0, 0)}});
    addPayrollMonth(dbs, "201602", {{"E1", pay(11000, 0, 0)}});
    addPayrollMonth(dbs, "201603", {{"E1", pay(12000, 0, 0)}});
    build();
    EXPECT_EQ(master("[3], [2], FromMonth, ToMonth", "WHERE TblName = 'T2-1-1'"), "9000|11000|3|2");
}

TEST_F(ProjectionMasterTest, TheMarchToFebruaryShiftFillsTheAprilToMarchColumns) {
    context().TdsMarchToFebSetting = true;
    addPayrollMonth(dbs, "201503", {{"E1", pay(9000, 0, 0)}});
    addPayrollMonth(dbs, "201512", {{"E1", pay(10000, 0, 0)}});
    addPayrollMonth(dbs, "201602", {{"E1", pay(11000, 0, 0)}});
    build();
    dbs.temp->Execute("UPDATE ProjectionMaster SET [12A] = 7, [3E] = 5, [12Acc] = 2, T = 1");
    ShiftProjectionMasterMarchToFeb();
    // March 2015 in April's column, December in January's, February 2016 in March's.
    EXPECT_EQ(master("[4], [1], [3], [2], [12], FromMonth, ToMonth, TillMonth",
                     "WHERE TblName = 'T2-1-1'"),
              "9000|10000|11000|Null|Null|4|3|3");
    EXPECT_EQ(master("DISTINCT [1A], [4E], [1Acc], T, MasterValue", "WHERE TblName = 'T2-1-1'"),
              "7|5|2|1|10000");
    // The unshifted rows stay in tempProjectionMaster.
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT [3], [12], FromMonth, ToMonth FROM tempProjectionMaster "
                       "WHERE TblName = 'T2-1-1'"),
              "9000|10000|3|2");

    // A row read with FromMonth 3 and ToMonth 12 ends with 4 and 13.
    dbs.temp->Execute("UPDATE ProjectionMaster SET FromMonth = 3, ToMonth = 12");
    ShiftProjectionMasterMarchToFeb();
    EXPECT_EQ(master("DISTINCT FromMonth, ToMonth"), "4|13");
}

TEST_F(ProjectionMasterTest, CancelStopsReadingThePayroll) {
    fourMonths();
    // DoEvents 1 is April's caption, 2 and 3 its first two employees.
    driver->injectEvent([] { context().ProjectionCancelled = true; }, 2);
    build();
    // The first employee complete, the second with one head, nothing after.
    EXPECT_EQ(master("EmpId, Count(*)", "GROUP BY EmpId"), "E1|5;E2|1");
    EXPECT_EQ(master("Count(*)", "WHERE [5] IS NOT NULL"), "0");
    // The analysing pass handles the employee it is on, then stops.
    EXPECT_EQ(master("Count(*)", "WHERE TillMonth IS NOT NULL"), "5");
    EXPECT_EQ(label.Caption(), "");
}

// A refused row is noted for the run that watches the build, with its
// employee and month, and the build goes on with the employees after him.
TEST_F(ProjectionMasterTest, ARefusedRowIsNotedWithWhoWhenAndWhyAndTheBuildGoesOn) {
    fourMonths();
    const struct {
        const char* raise;
        const char* reason;
    } cases[] = {
        {"RAISE(IGNORE)", "set aside without an error"},
        {"RAISE(ABORT, 'E3 refused')", "One or more values are prohibited (E3 refused)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raise);
        dbs.temp->ExecuteScript(std::string("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse "
                                            "BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId = "
                                            "'E2' BEGIN SELECT ") +
                                c.raise + "; END;");
        const RunWatch watch;
        PrepareProjectionMaster(LabelProgress(label));
        // E2 is paid from April to July; nothing is shown: the run says so.
        EXPECT_EQ(runFailureLines(watch.failures()),
                  std::vector<std::string>{
                      std::string("The Temp DB refused the ProjectionMaster rows of E2 for April "
                                  "2015, May 2015, June 2015 and July 2015: ") +
                      c.reason});
        EXPECT_TRUE(driver->msgBoxes().empty());
        // Those after him in each month are written.
        EXPECT_EQ(master("DISTINCT EmpId"), "E1;E3;E4;E5");
    }
}

// An amount of the payroll, the salary structures or the bills stored as a
// text is read whole when it is a number as a person writes it; any other
// text is named with the employee, the month, the table and the column, and
// the build goes on so that every one is named.
TEST_F(ProjectionMasterTest, AnAmountStoredAsATextIsReadWholeOrNamed) {
    fourMonths();
    const struct {
        const char* change;
        const char* undo;
        const char* column;  // of the master, for E1's head
        const char* head;
        std::string expected;  // the master's value, or the line of the failure
    } cases[] = {
        {"UPDATE PayDetails201506 SET [101] = '10,500' WHERE EmpId = 'E1'",
         "UPDATE PayDetails201506 SET [101] = 10000 WHERE EmpId = 'E1'", "[6]", "T2-1-1", "10500"},
        {"UPDATE PayDetails201506 SET [D201] = '1,00,200' WHERE EmpId = 'E1'",
         "UPDATE PayDetails201506 SET [D201] = 1200 WHERE EmpId = 'E1'", "[6]", "T14-1-1",
         "100200"},
        {"UPDATE SalaryStructureDefault SET Amount = '10,500' WHERE Empid = 'E1' AND "
         "EarningHead = '101'",
         "UPDATE SalaryStructureDefault SET Amount = 10000 WHERE Empid = 'E1' AND EarningHead = "
         "'101'",
         "MasterValue", "T2-1-1", "10500"},
        {"UPDATE Reimbursements SET BillsRaised = '2,250' WHERE BillsRaised = '1,250'",
         "UPDATE Reimbursements SET BillsRaised = '1,250' WHERE BillsRaised = '2,250'", "[5E]",
         "T2-3-32", "2750"},
        {"UPDATE PayDetails201506 SET [101] = 'Rs 10500' WHERE EmpId IN ('E2', 'E1')",
         "UPDATE PayDetails201506 SET [101] = 10000 WHERE EmpId = 'E1'; UPDATE PayDetails201506 "
         "SET [101] = 20000 WHERE EmpId = 'E2'",
         nullptr, nullptr,
         "Reading the table PayDetails201506 of the Temp DB failed for E1 and E2 in June 2015: the "
         "column [101] holds the text \"Rs 10500\", which is not an amount as one is written "
         "(digits, grouped by commas or not)."},
        {"UPDATE PayDetails201505 SET [D201] = '1,200x' WHERE EmpId = 'E1'",
         "UPDATE PayDetails201505 SET [D201] = 1200 WHERE EmpId = 'E1'", nullptr, nullptr,
         "Reading the table PayDetails201505 of the Temp DB failed for E1 in May 2015: the column "
         "[D201] holds the text \"1,200x\", which is not an amount as one is written (digits, "
         "grouped by commas or not)."},
        {"UPDATE SalaryStructureDefault SET Amount = 'abc' WHERE Empid = 'E3' AND EarningHead = "
         "'104'",
         "UPDATE SalaryStructureDefault SET Amount = 999 WHERE Empid = 'E3' AND EarningHead = "
         "'104'",
         nullptr, nullptr,
         "Reading the table SalaryStructureDefault of the Temp DB failed for E3: the column "
         "[Amount] holds the text \"abc\", which is not an amount as one is written (digits, "
         "grouped by commas or not)."},
        {"UPDATE Reimbursements SET BillsRaised = '250/-' WHERE BillsRaised = '1,250'",
         "UPDATE Reimbursements SET BillsRaised = '1,250' WHERE BillsRaised = '250/-'", nullptr,
         nullptr,
         "Reading the table Reimbursements of the company database failed for E1 in May 2015: the "
         "column [BillsRaised] holds the text \"250/-\", which is not an amount as one is written "
         "(digits, grouped by commas or not)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        db::Database& database = std::string(c.change).find("Reimbursements") != std::string::npos
                                     ? *dbs.company
                                     : *dbs.temp;
        database.ExecuteScript(c.change);
        const RunWatch watch;
        build();
        if (c.column) {
            EXPECT_TRUE(watch.failures().empty());
            EXPECT_EQ(
                master(c.column, std::string("WHERE EmpId = 'E1' AND TblName = '") + c.head + "'"),
                c.expected);
        } else {
            EXPECT_EQ(runFailureLines(watch.failures()), std::vector<std::string>{c.expected});
            // Everyone is read all the same.
            EXPECT_EQ(master("DISTINCT EmpId"), "E1;E2;E3;E4;E5");
        }
        database.ExecuteScript(c.undo);
    }
}

// A month refused by an update (a later month of an employee met earlier)
// is named with its month, for every employee it refuses.
TEST_F(ProjectionMasterTest, ALaterMonthRefusedByAnUpdateIsNamedWithItsMonth) {
    fourMonths();
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuseIn BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId IN ('E2', "
        "'E3') AND NEW.[7] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'no July'); END;"
        "CREATE TRIGGER refuseUp BEFORE UPDATE ON ProjectionMaster WHEN NEW.EmpId IN ('E2', "
        "'E3') AND NEW.[7] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'no July'); END;");
    const RunWatch watch;
    PrepareProjectionMaster(LabelProgress(label));
    EXPECT_EQ(runFailureLines(watch.failures()),
              std::vector<std::string>{"The Temp DB refused the ProjectionMaster rows of E2 and "
                                       "E3 for July 2015: One or more values are prohibited (no "
                                       "July)."});
}

// The master's rows of a build before, which the Temp DB keeps for one
// employee when they are deleted: the refusal names him.
TEST_F(ProjectionMasterTest, ADeleteSetAsideNamesTheEmployeeWhoseRowsItKept) {
    fourMonths();
    PrepareProjectionMaster(LabelProgress(label));
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER keep BEFORE DELETE ON ProjectionMaster WHEN OLD.EmpId = 'E2' "
        "BEGIN SELECT RAISE(IGNORE); END;");
    const RunWatch watch;
    PrepareProjectionMaster(LabelProgress(label));
    EXPECT_EQ(runFailureLines(watch.failures()),
              std::vector<std::string>{"The Temp DB refused the ProjectionMaster row of E2: set "
                                       "aside without an error"});
}

TEST_F(ProjectionMasterTest, AMonthWithoutItsTablesFailsAndKeepsEarlierRows) {
    fourMonths();
    insertRow(*dbs.company, "PayrollData", {{"Monthval", 201509}});
    EXPECT_THROW(build(), vb::VbError);
    EXPECT_EQ(master("Count(DISTINCT EmpId)"), "5");
    EXPECT_EQ(dbs.temp->TransactionLevel(), 0);
}

TEST(ProjectionMasterWithoutSettings, AYearWithoutHeadsIsAnErrorNotAnEmptyMaster) {
    testing::TestDatabases dbs;
    testing::useTestDatabases(dbs);
    testing::addPayrollMonth(dbs, "201504", {{"E1", {{"101", 100}}}});
    EXPECT_EQ(testing::vbErrorNumber([&] { PrepareProjectionMaster({}); }), 9);
    resetContext();
}

TEST_F(ProjectionMasterTest, LastPayrollMonthAndMonthExistence) {
    EXPECT_EQ(GetLastPayrollMonth(*dbs.temp), 200001);
    for (long m : {201504L, 201611L}) insertRow(*dbs.temp, "PayrollData", {{"Monthval", m}});
    EXPECT_EQ(GetLastPayrollMonth(*dbs.temp), 201611);
    EXPECT_TRUE(PayrollMonthExists("201504"));
    EXPECT_FALSE(PayrollMonthExists("201505"));
}

}  // namespace
}  // namespace tds
