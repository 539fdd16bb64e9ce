// The projection run end to end on real databases: payroll months and
// declarations in, through the host's ESS entry, to the tax rows and the
// printable sheet of each employee (one employee per case, all in one run).
#include "projection/projection_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "core/context.h"
#include "core/progress.h"
#include "platform/ui/controls.h"
#include "projection/engine_state.h"
#include "projection/projection_fixture_test.h"
#include "projection/projection_master.h"

namespace tds {
namespace {

using testing::addPayHead;
using testing::addPayrollMonth;
using testing::insertRow;
using testing::PayLine;
using testing::rowsText;

// One employee of the run: monthly basic pay from `firstMonth` to his last
// payroll month, the same basic in his salary structure for the months to
// come, and the tax deducted each payroll month.
struct Employee {
    std::string id;
    double basic = 20000;
    vb::Variant birth = vb::null;
    std::string pan = "ABCPR1234K";
    double tdsPerMonth = 0;
    int firstMonth = 4;
    int lastMonth = 9;  // the payroll runs April to September 2015
    std::map<std::string, std::pair<double, double>> declarations;  // head -> declared, actual
    bool customisedTaxRate = false;
    vb::Variant retirement = vb::null;
};

class ProjectionRunTest : public testing::ProjectionTest {
  protected:
    void SetUp() override {
        ProjectionTest::SetUp();
        context().FinancialYearStart = vb::DateSerial(2015, 4, 1);
        context().FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
        addPayHead(dbs, {.earningHead = "T30", .alias = "TDS", .tdsCode = "T30", .earning = false});
        refreshSettingsCopy();
    }
    void TearDown() override {
        resetEngineState();
        ProjectionTest::TearDown();
    }

    void add(const Employee& e) {
        employees_.push_back(e);
        testing::addEmployee(dbs, {.empId = e.id, .pan = e.pan, .dateOfBirth = e.birth});
        if (!e.retirement.isNull())
            dbs.temp->Execute("UPDATE Employee SET RetirementDate = ? WHERE EmpId = ?",
                              e.retirement, e.id);
        insertRow(*dbs.temp, "SalaryStructureDefault",
                  {{"Empid", e.id}, {"EarningHead", "101"}, {"Amount", e.basic}});
        for (const auto& [headCode, amounts] : e.declarations)
            insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
                      {{"Empid", e.id},
                       {"TDSHead", headCode},
                       {"Decalartion", amounts.first},
                       {"Actual", amounts.second}});
        if (e.customisedTaxRate)
            insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
                      {{"Empid", e.id}, {"customisedtaxrate", true}});
    }

    // A bonus head (103) whose payment is deducted on the spot.
    void onSpotBonusHead() {
        insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
                  {{"EarningHead", "103"}, {"TDSCode", "T2-1-3"}, {"IsOnSpotDed", true}});
        for (auto* db : {dbs.company.get(), dbs.temp.get()})
            insertRow(
                *db, "HeadAlias",
                {{"EarningHead", "103"}, {"EarningAlias", "Bonus"}, {"EarningDeduction", true}});
        refreshSettingsCopy();
    }

    // The payroll months April to September 2015 of every employee added.
    void payroll() {
        for (int m = 4; m <= 9; ++m) {
            std::vector<PayLine> lines;
            for (const Employee& e : employees_)
                if (m >= e.firstMonth && m <= e.lastMonth)
                    lines.push_back({e.id, {{"101", e.basic}, {"DT30", e.tdsPerMonth}}});
            addPayrollMonth(dbs, "2015" + std::string(m < 10 ? "0" : "") + std::to_string(m),
                            lines);
        }
    }

    // The run as the host asks for it: projected or actual figures.
    void runForHost(bool projected = true) {
        RunTaxProjection({.reimbursementLimit = !projected,
                          .declaredInvestments = projected,
                          .projectedCoverage = projected,
                          .previousEmployerIncome = true},
                         LabelProgress(*label));
    }

    // An allowance the employer exempts (102, up to 19,200 a year by the
    // year's settings) of 1,600 in every payroll month of every employee paid.
    void exemptAllowance() {
        addPayHead(dbs, {.earningHead = "102",
                         .alias = "Exempt allowance",
                         .tdsCode = "T2-2-42",
                         .maximumExemption = 19200});
        refreshSettingsCopy();
        for (int m = 4; m <= 9; ++m)
            dbs.temp->Execute("UPDATE PayDetails20150" + std::to_string(m) + " SET [102] = 1600");
    }

    // A loan of 1,00,000 to `empId` in April 2015, 5,000 of it repaid in each
    // payroll month.
    void loan(const std::string& empId) {
        insertRow(*dbs.temp, "LoanDistribution",
                  {{"LDID", "L1"},
                   {"EmpId", empId},
                   {"LCode", "L1"},
                   {"LoanDate", vb::DateSerial(2015, 4, 1)},
                   {"AmountTaken", 100000},
                   {"SBIRATEAY1617", 12},
                   {"IsConnectToTDS", true},
                   {"InterestRate", 0},
                   {"InstallmentAmount", 5000}});
        for (int m = 4; m <= 9; ++m)
            insertRow(*dbs.temp, "LoanRecovered",
                      {{"LDID", "L1"},
                       {"Monthval", "20150" + std::to_string(m)},
                       {"Amount", 5000},
                       {"Interest", 0}});
    }

    std::string figure(const std::string& empId, const std::string& code) {
        return rowsText(*dbs.temp, "SELECT Taxable FROM ProjectionReport WHERE EmpId = '" + empId +
                                       "' AND Tbl = '" + code + "' ORDER BY rowid LIMIT 1");
    }
    std::string sheetLine(const std::string& empId, const std::string& headingStart) {
        return rowsText(*dbs.temp, "SELECT Heading, Total FROM NewProjection1 WHERE Empid = '" +
                                       empId + "' AND Heading LIKE '" + headingStart +
                                       "*' ORDER BY Srno");
    }

    std::shared_ptr<ui::Label> label = std::make_shared<ui::Label>(nullptr, "lblProgress");
    std::vector<Employee> employees_;
};

// Projected figures with a previous employer's income, as the host's run.
constexpr ProjectionOptions kProjected{
    .declaredInvestments = true, .projectedCoverage = true, .previousEmployerIncome = true};

ProjectionOptions onSpot(int step) {
    ProjectionOptions options = kProjected;
    options.onSpotFlag = true;
    options.onSpotMode = step;
    return options;
}

// Basic pay of 20000 a month for twelve months is 240000; the rest of each
// taxable income comes from a declared other income (T6-4).
Employee withIncome(const std::string& id, double taxableIncome, vb::Variant birth = vb::null) {
    Employee e{.id = id, .birth = birth};
    if (taxableIncome > 240000) e.declarations["T6-4"] = {taxableIncome - 240000, 0};
    return e;
}

TEST_F(ProjectionRunTest, GoldenFiguresOfOneRun) {
    context().NearestNot10Setting = true;
    add(withIncome("G270", 270000));
    add(withIncome("G280", 280000));
    add(withIncome("G500010", 500010));
    add(withIncome("S60On31Mar", 330000, vb::DateSerial(1956, 3, 31)));
    add(withIncome("S60On1Apr", 330000, vb::DateSerial(1956, 4, 1)));
    add(withIncome("V80On31Mar", 600000, vb::DateSerial(1936, 3, 31)));
    add(withIncome("V80On1Apr", 600000, vb::DateSerial(1936, 4, 1)));
    add(withIncome("Crore", 10100000));
    Employee noPan = withIncome("NoPan", 600000);
    noPan.pan = "";
    noPan.customisedTaxRate = true;
    add(noPan);
    Employee relief = withIncome("Relief", 600000);
    relief.declarations["T18"] = {9999, 5000};
    relief.tdsPerMonth = 3000;
    add(relief);
    Employee previous{.id = "PrevEmp"};
    previous.declarations["T2-1-30"] = {300000, 0};
    previous.declarations["T2-1-30TDS"] = {10000, 0};
    add(previous);
    Employee snap = withIncome("Snap", 550000);
    snap.tdsPerMonth = 6008;  // 36048 against a tax of 36050
    add(snap);
    Employee noSnap = withIncome("NoSnap", 550000);
    noSnap.tdsPerMonth = 6007.5;  // 36045: five rupees off
    add(noSnap);
    add(Employee{.id = "Joiner", .basic = 40000, .firstMonth = 7});
    add(Employee{
        .id = "Leaver", .basic = 60000, .lastMonth = 8, .retirement = vb::DateSerial(2015, 8, 20)});
    payroll();

    runForHost(true);

    struct Expected {
        const char* id;
        const char *t12, *t13, *t16, *t17, *t30, *t31;
    } expected[] = {
        {"G270", "270000", "0", "0", "0", "0", "0"},
        {"G280", "280000", "1000", "0", "1030", "0", "1030"},
        {"G500010", "500010", "25002", "0", "25752", "0", "25752"},
        {"S60On31Mar", "330000", "1000", "0", "1030", "0", "1030"},
        {"S60On1Apr", "330000", "6000", "0", "6180", "0", "6180"},
        {"V80On31Mar", "600000", "20000", "0", "20600", "0", "20600"},
        {"V80On1Apr", "600000", "40000", "0", "41200", "0", "41200"},
        {"Crore", "10100000", "2855000", "70000", "3012750", "0", "3012750"},
        {"NoPan", "600000", "120000", "0", "120000", "0", "120000"},
        {"Relief", "600000", "45000", "0", "46350", "18000", "23350"},
        {"PrevEmp", "540000", "33000", "0", "33990", "0", "23990"},
        {"Snap", "550000", "35000", "0", "36048", "36048", "0"},
        {"NoSnap", "550000", "35000", "0", "36050", "36045", "5"},
        {"Joiner", "360000", "9000", "0", "9270", "0", "9270"},
        {"Leaver", "300000", "3000", "0", "3090", "0", "3090"},
    };
    for (const Expected& x : expected) {
        EXPECT_EQ(figure(x.id, "T12"), x.t12) << x.id;
        EXPECT_EQ(figure(x.id, "T13"), x.t13) << x.id;
        EXPECT_EQ(figure(x.id, "T16"), x.t16) << x.id;
        EXPECT_EQ(figure(x.id, "T17"), x.t17) << x.id;
        EXPECT_EQ(figure(x.id, "T30"), x.t30) << x.id;
        EXPECT_EQ(figure(x.id, "T31"), x.t31) << x.id;
    }
    EXPECT_EQ(figure("Relief", "T18"), "5000");
    EXPECT_EQ(figure("PrevEmp", "T28"), "10000");
    EXPECT_EQ(figure("G280", "T10"), "280000");
    EXPECT_EQ(figure("G280", "T11"), "0");

    // The sheet: six months still to come after September.
    EXPECT_EQ(sheetLine("G280", "Balance Tax Deductible"),
              "Balance Tax Deductible|1030;Balance Tax Deductible (Per Month for 6 months)|172");
    EXPECT_EQ(sheetLine("Crore", "(+)"), "(+)Surcharge|70000;(+)Education Cess|87750");
    // Tax with cess taken as the 36048 deducted: the sheet's lines still add
    // up to it, the two rupees off coming out of the surcharge.
    EXPECT_EQ(sheetLine("Snap", "(+)"), "(+)Surcharge|-2;(+)Education Cess|1050");
    EXPECT_EQ(sheetLine("Relief", "(-)"),
              "(-)Exemption|Null;(-)Deductions|Null;(-)Relief u/s 89(1)/90/91|5000;"
              "(-)TDS on Other Income reported|0;(-)TDS Deducted|18000");
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT Heading, [Group], Amount1, Amount2, Total FROM "
                       "NewProjection1 WHERE Empid = 'Joiner' AND [Group] = 'Salary'"),
              "Basic|Salary|120000|240000|360000");
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT DISTINCT ActualMonth, ProjectedMonth FROM "
                       "NewProjection1 WHERE Empid = 'Joiner'"),
              "3|6");
    EXPECT_EQ(rowsText(*dbs.company,
                       "SELECT TDS, TotalLiablity, BalanceTax, NoofMonths, "
                       "GrossTotalInc FROM tblTdsInformation WHERE empid = 'G280'"),
              "172|1030|1030|6|280000");
    EXPECT_EQ(label->Caption(), "Finishing Process...");
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(ProjectionRunTest, TaxableIncomeGoesToTheNearestTenWithoutTheSetting) {
    add(withIncome("T1", 280004));
    add(withIncome("T2", 280005));
    payroll();
    runForHost(true);
    EXPECT_EQ(figure("T1", "T12"), "280000");
    EXPECT_EQ(figure("T2", "T12"), "280010");
    EXPECT_EQ(figure("T2", "T13"), "1001");
}

TEST_F(ProjectionRunTest, ActualCoverageCountsOnlyThePayrollMonths) {
    add(Employee{.id = "A1", .basic = 50000});
    payroll();
    runForHost(false);
    EXPECT_EQ(figure("A1", "T12"), "300000");
    EXPECT_EQ(sheetLine("A1", "Balance"), "Balance Tax Deductible|3090");
}

TEST_F(ProjectionRunTest, TheFilterChoosesTheEmployees) {
    for (const char* id : {"E1", "E2", "E3"}) add(withIncome(id, 300000));
    payroll();
    context().PassedEmpsFilter = " where EmpId in ('E1','E3')";
    runForHost(true);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT DISTINCT EmpId FROM ProjectionReport ORDER BY EmpId"),
              "E1;E3");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT DISTINCT Empid FROM NewProjection1 ORDER BY Empid"),
              "E1;E3");
}

// Every row of every table, table by table in row order.
std::string everyTable(db::Database& db);

// A Cancel while the run yields, in its build of the master, its analysis or
// its calculation: the run keeps nothing of itself, the last whole run's
// results stand in every table, it says so once and gives False.
TEST_F(ProjectionRunTest, ACancelledRunKeepsTheLastWholeResults) {
    for (const char* id : {"E1", "E2", "E3"}) add(withIncome(id, 300000));
    payroll();
    ASSERT_TRUE(RunTaxProjection(kProjected, LabelProgress(*label)));
    // A run that went through would change the figures.
    dbs.temp->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 1000");
    const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
    for (const char* caption : {"Preparing Month April 2015: Employee 2/3", "Analyzing 2/3",
                                "Calculating 2/3. Empid - E2"}) {
        SCOPED_TRACE(caption);
        std::vector<std::string> captions;
        label->onChange = [&] {
            captions.push_back(label->Caption());
            if (label->Caption() == caption)
                driver->injectEvent([] { context().ProjectionCancelled = true; });
        };
        const size_t shown = driver->msgBoxes().size();
        EXPECT_FALSE(RunTaxProjection(kProjected, LabelProgress(*label)));
        // It stopped at the Cancel.
        EXPECT_EQ(std::count(captions.begin(), captions.end(), "Finishing Process..."), 0);
        EXPECT_TRUE(everyTable(*dbs.temp) == temp);
        EXPECT_TRUE(everyTable(*dbs.company) == company);
        EXPECT_FALSE(projectionRunUnfinished(*dbs.temp));
        ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
        EXPECT_EQ(driver->msgBoxes().back().prompt,
                  std::string(kRunCancelledText) + " " + kRunNotSavedText);
    }
}

// A Cancel that arrives in the run's last stretch, while it finishes or in
// the last read of the window's events before the results are kept, keeps
// nothing, as one in the middle of the run does.
TEST_F(ProjectionRunTest, ACancelRightBeforeTheResultsAreKeptKeepsNothing) {
    for (const char* id : {"E1", "E2"}) add(withIncome(id, 300000));
    payroll();
    const int pumpsBefore = driver->doEventsCount();
    ASSERT_TRUE(RunTaxProjection(kProjected, LabelProgress(*label)));
    const int pumps = driver->doEventsCount() - pumpsBefore;
    dbs.temp->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 1000");
    const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
    const auto cancel = [] { context().ProjectionCancelled = true; };
    const struct {
        const char* when;
        std::function<void()> inject;
    } cases[] = {
        {"at Finishing Process...",
         [&] {
             label->onChange = [&] {
                 if (label->Caption() == "Finishing Process...") driver->injectEvent(cancel);
             };
         }},
        {"at the run's last pump", [&] { driver->injectEvent(cancel, pumps - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        label->onChange = nullptr;
        c.inject();
        const size_t shown = driver->msgBoxes().size();
        EXPECT_FALSE(RunTaxProjection(kProjected, LabelProgress(*label)));
        EXPECT_EQ(driver->pendingEvents(), 0u);
        EXPECT_TRUE(everyTable(*dbs.temp) == temp);
        EXPECT_TRUE(everyTable(*dbs.company) == company);
        ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
        EXPECT_EQ(driver->msgBoxes().back().prompt,
                  std::string(kRunCancelledText) + " " + kRunNotSavedText);
    }
}

// In a folder whose last run did not finish, a run on the months paid alone
// makes no tax information for the payroll: the mark stays and the run says
// so; a projected run for every employee takes it off.
TEST_F(ProjectionRunTest, OnlyAProjectedRunForEveryoneEndsAnUnfinishedRun) {
    for (const char* id : {"E1", "E2"}) add(withIncome(id, 300000));
    payroll();
    dbs.temp->ExecuteScript("PRAGMA user_version = 1");
    runForHost(false);
    EXPECT_TRUE(projectionRunUnfinished(*dbs.temp));
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes().back().prompt, kUnfinishedRunRemainsAfterActualText);
    runForHost(true);
    EXPECT_FALSE(projectionRunUnfinished(*dbs.temp));
    EXPECT_EQ(driver->msgBoxes().size(), 1u);
}

// A loan is tied to the tax by a Yes/No the host stores: -1 as the
// component writes it, SQLite's TRUE (1) or any number but 0 is Yes, and
// gives the same perquisite rows and figures; 0 is No.
TEST_F(ProjectionRunTest, ALoansYesCountsHoweverTheHostStoresIt) {
    add(withIncome("E2", 300000));
    payroll();
    loan("E2");
    insertRow(*dbs.temp, "2-3", {{"ID", 15}, {"Head", "Interest free loans"}});
    auto results = [&] {
        return rowsText(*dbs.temp, "SELECT * FROM ProjectionReport ORDER BY rowid") + "\n" +
               rowsText(*dbs.temp, "SELECT * FROM tblInterestFreeLoan ORDER BY rowid") + "\n" +
               rowsText(*dbs.company, "SELECT * FROM tblTdsInformation ORDER BY rowid");
    };
    dbs.temp->ExecuteScript("UPDATE LoanDistribution SET IsConnectToTDS = -1");
    runForHost(true);
    ASSERT_EQ(rowsText(*dbs.temp, "SELECT Count(*) FROM tblInterestFreeLoan"), "12");
    const std::string perquisite = figure("E2", "T2-3-15");
    ASSERT_NE(perquisite, "");
    ASSERT_NE(perquisite, "0");
    const std::string asWritten = results();
    for (const char* yes : {"1", "TRUE", "2"}) {
        SCOPED_TRACE(yes);
        dbs.temp->ExecuteScript(std::string("UPDATE LoanDistribution SET IsConnectToTDS = ") + yes);
        runForHost(true);
        EXPECT_EQ(results(), asWritten);
    }
    dbs.temp->ExecuteScript("UPDATE LoanDistribution SET IsConnectToTDS = FALSE");
    runForHost(true);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Count(*) FROM tblInterestFreeLoan"), "0");
    EXPECT_TRUE(driver->msgBoxes().empty());
}

// Every row of every table, table by table in row order.
std::string everyTable(db::Database& db) {
    std::string all;
    for (const auto& table : db.TableDefs().Names())
        all += table + ": " + rowsText(db, "SELECT * FROM [" + table + "] ORDER BY rowid") + "\n";
    return all;
}

// One way a run can fail: what is done to which database, and the line the
// run's message gives for it.
struct RunFailureCase {
    const char* what;
    char database;  // 'T' the Temp DB, 'C' the company database, 'D' the TDS database
    const char* sql;
    const char* line;
};

// A case is named by what fails, so a run's test names do not change with
// the addresses of its texts.
void PrintTo(const RunFailureCase& c, std::ostream* out) {
    *out << c.what;
}

class RunFailureTest : public ProjectionRunTest,
                       public ::testing::WithParamInterface<RunFailureCase> {};

// Whatever fails in a run, in any table of the three databases and in any
// step, refused by INSERT or UPDATE or missing, the run keeps nothing: every
// table as the last run that went through left it, the on-spot table too,
// and one message names the employees, the months, the table with its
// database and the reason.
TEST_P(RunFailureTest, TheRunKeepsNothingAndNamesWhoWhenWhereAndWhy) {
    const RunFailureCase& c = GetParam();
    for (const char* id : {"E1", "E2", "E3"}) add(withIncome(id, 300000));
    payroll();
    exemptAllowance();
    loan("E2");
    runForHost(true);
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E1"}, {"BalanceTax", 100.0}});
    // A run that went through would change every result.
    dbs.temp->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 5000");
    (c.database == 'T'   ? dbs.temp
     : c.database == 'C' ? dbs.company
                         : dbs.tds)
        ->ExecuteScript(c.sql);
    const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company),
                      tds = everyTable(*dbs.tds);
    EXPECT_FALSE(RunTaxProjection({.declaredInvestments = true,
                                   .projectedCoverage = true,
                                   .previousEmployerIncome = true,
                                   .emptyOnSpotSnapshot = true},
                                  LabelProgress(*label)));
    EXPECT_EQ(everyTable(*dbs.temp), temp);
    EXPECT_EQ(everyTable(*dbs.company), company);
    EXPECT_EQ(everyTable(*dbs.tds), tds);
    for (auto* db : {dbs.temp.get(), dbs.company.get(), dbs.tds.get()})
        EXPECT_EQ(db->TransactionLevel(), 0);
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    const auto& box = driver->msgBoxes().back();
    EXPECT_TRUE(box.prompt.rfind(c.line, 0) == 0 ||
                box.prompt.find(std::string("\n") + c.line) != std::string::npos)
        << box.prompt;
    EXPECT_EQ(box.prompt.substr(box.prompt.size() - std::string(kRunNotSavedText).size()),
              kRunNotSavedText);
    EXPECT_EQ(box.style, ui::vbCritical + ui::vbOKOnly);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, RunFailureTest,
    ::testing::Values(
        RunFailureCase{
            "a later month of the master", 'T',
            "CREATE TRIGGER refuseIn BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId = "
            "'E2' AND NEW.[8] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER refuseUp BEFORE UPDATE ON ProjectionMaster WHEN NEW.EmpId "
            "= 'E2' AND NEW.[8] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'refused'); END;",
            "The Temp DB refused the ProjectionMaster rows of E2 for August 2015: One or "
            "more values are prohibited (refused)."},
        RunFailureCase{"two employees' detail rows", 'T',
                       "CREATE TRIGGER refuse BEFORE INSERT ON ProjDetail WHEN NEW.Empid IN "
                       "('E1', 'E3') BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                       "The Temp DB refused the ProjDetail rows of E1 and E3: One or more values "
                       "are prohibited (refused)."},
        RunFailureCase{"a result row", 'T',
                       "CREATE TRIGGER refuse BEFORE INSERT ON ProjectionReport WHEN NEW.EmpId = "
                       "'E2' BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                       "The Temp DB refused the ProjectionReport row of E2: One or more values are "
                       "prohibited (refused)."},
        RunFailureCase{"a sheet line", 'T',
                       "CREATE TRIGGER refuse BEFORE INSERT ON NewProjection1 WHEN NEW.Empid = "
                       "'E3' BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                       "The Temp DB refused the NewProjection1 row of E3: One or more values are "
                       "prohibited (refused)."},
        RunFailureCase{"the payroll's tax information", 'C',
                       "CREATE TRIGGER refuseIn BEFORE INSERT ON tblTdsInformation WHEN "
                       "NEW.empid = 'E2' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                       "CREATE TRIGGER refuseUp BEFORE UPDATE ON tblTdsInformation WHEN "
                       "NEW.empid = 'E2' BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                       "The company database refused the tblTdsInformation row of E2: One or more "
                       "values are prohibited (refused)."},
        RunFailureCase{"a tax information row set aside", 'C',
                       "CREATE TRIGGER refuseUp BEFORE UPDATE ON tblTdsInformation WHEN "
                       "NEW.empid = 'E2' BEGIN SELECT RAISE(IGNORE); END;",
                       "The company database refused the tblTdsInformation row of E2: set aside "
                       "without an error"},
        RunFailureCase{"a later month of the master set aside", 'T',
                       "CREATE TRIGGER refuseIn BEFORE INSERT ON ProjectionMaster WHEN "
                       "NEW.EmpId = 'E2' AND NEW.[8] IS NOT NULL BEGIN SELECT RAISE(IGNORE); END;"
                       "CREATE TRIGGER refuseUp BEFORE UPDATE OF [8] ON ProjectionMaster WHEN "
                       "NEW.EmpId = 'E2' BEGIN SELECT RAISE(IGNORE); END;",
                       "The Temp DB refused the ProjectionMaster rows of E2 for August 2015: set "
                       "aside without an error"},
        RunFailureCase{"a sheet line set aside", 'T',
                       "CREATE TRIGGER refuse BEFORE INSERT ON NewProjection1 WHEN NEW.Empid = "
                       "'E3' BEGIN SELECT RAISE(IGNORE); END;",
                       "The Temp DB refused the NewProjection1 row of E3: set aside without an "
                       "error"},
        RunFailureCase{"a column the run writes", 'C',
                       "ALTER TABLE tblTdsInformation DROP COLUMN GrossTotalInc",
                       "The company database's table tblTdsInformation has no column "
                       "GrossTotalInc, which the projection writes."},
        RunFailureCase{"a table a look-up reads", 'D', "DROP TABLE ProjectionInformation20162017",
                       "The TDS database has no table ProjectionInformation20162017, which the "
                       "projection reads."},
        RunFailureCase{
            "a year the TDS database holds no tables of", 'D',
            "ALTER TABLE TDSSettings20162017 RENAME TO TDSSettings20152016;"
            "ALTER TABLE tblDeclaration20162017 RENAME TO tblDeclaration20152016;"
            "ALTER TABLE MotarCar20162017 RENAME TO MotarCar20152016;"
            "ALTER TABLE RentFreeAccomdation20162017 RENAME TO "
            "RentFreeAccomdation20152016;"
            "ALTER TABLE ProjectionInformation20162017 RENAME TO "
            "ProjectionInformation20152016;",
            "The TDS database holds no tables of the assessment year handed over "
            "(TDSMain::AssignAssessmentYear), 20162017, and the projection reads "
            "ProjectionInformation20162017, TDSSettings20162017, tblDeclaration20162017, "
            "MotarCar20162017 and RentFreeAccomdation20162017; it holds those of "
            "20152016."},
        RunFailureCase{"a pay line's amount stored as a text that is no number", 'T',
                       "UPDATE PayDetails201506 SET [101] = 'Rs 29280' WHERE EmpId = 'E2'",
                       "Reading the table PayDetails201506 of the Temp DB failed for E2 in June "
                       "2015: the column [101] holds the text \"Rs 29280\", which is not an "
                       "amount as one is written (digits, grouped by commas or not)."},
        RunFailureCase{"a pay line's amount stored as an infinite number", 'T',
                       "UPDATE PayDetails201506 SET [101] = -9e999 WHERE EmpId = 'E2'",
                       "Reading the table PayDetails201506 of the Temp DB failed for E2 in June "
                       "2015: the column [101] holds an infinite number, which is no amount."},
        RunFailureCase{"a pay line's amount no salary table holds", 'T',
                       "UPDATE PayDetails201506 SET [101] = 1e308 WHERE EmpId = 'E2'",
                       "Reading the table PayDetails201506 of the Temp DB failed for E2 in June "
                       "2015: the column [101] holds 1E+308, which is no amount of a salary "
                       "table (below 10000000000000)."},
        RunFailureCase{"a loan's amount stored as an infinite number", 'T',
                       "UPDATE LoanDistribution SET AmountTaken = 9e999",
                       "Reading the table LoanDistribution of the Temp DB failed for E2: the "
                       "column [AmountTaken] of the loan L1 holds an infinite number, which is "
                       "no amount."},
        RunFailureCase{"a declaration's amount stored as a text that is no number", 'D',
                       "UPDATE tblDeclaration20162017 SET Decalartion = 'Rs 60,000' WHERE Empid = "
                       "'E2'",
                       "Reading the table tblDeclaration20162017 of the TDS database failed for "
                       "E2: the column [Decalartion] holds the text \"Rs 60,000\", which is not "
                       "an amount as one is written (digits, grouped by commas or not)."},
        RunFailureCase{"a loan's repayment stored as a text that is no number", 'T',
                       "UPDATE LoanRecovered SET Amount = '5000/-' WHERE Monthval = '201506'",
                       "Reading the table LoanRecovered of the Temp DB failed for E2 in June "
                       "2015: the column [Amount] of the loan L1 holds the text \"5000/-\", "
                       "which is not an amount as one is written (digits, grouped by commas or "
                       "not)."},
        RunFailureCase{"a loan's rate stored as a text that is no number", 'T',
                       "UPDATE LoanDistribution SET InterestRate = 'abc'",
                       "Reading the table LoanDistribution of the Temp DB failed for E2: the "
                       "column [InterestRate] of the loan L1 holds the text \"abc\", which is "
                       "not an amount as one is written (digits, grouped by commas or not)."},
        RunFailureCase{"a loan's fixed-interest flag stored as a text", 'T',
                       "UPDATE LoanDistribution SET FixedInt = 'abc'",
                       "Reading the table LoanDistribution of the Temp DB failed for E2: the "
                       "column [FixedInt] of the loan L1 holds the text \"abc\", which is not an "
                       "amount as one is written (digits, grouped by commas or not)."},
        RunFailureCase{"a setting's limit stored as a text that is no number", 'D',
                       "UPDATE TDSSettings20162017 SET MaximumExemption = 'Rs 19,200' WHERE "
                       "EarningHead = '102'",
                       "Reading the table TDSSettings20162017 of the TDS database failed: the "
                       "column [MaximumExemption] of the setting of pay head 102 (head code "
                       "T2-2-42) holds the text \"Rs 19,200\", which is not an amount as one is "
                       "written (digits, grouped by commas or not)."},
        RunFailureCase{"a salary structure's amount stored as a text that is no number", 'T',
                       "UPDATE SalaryStructureDefault SET Amount = 'abc' WHERE Empid = 'E3'",
                       "Reading the table SalaryStructureDefault of the Temp DB failed for E3: the "
                       "column [Amount] holds the text \"abc\", which is not an amount as one is "
                       "written (digits, grouped by commas or not)."},
        RunFailureCase{"a processed month's pay details", 'T', "DROP TABLE PayDetails201506",
                       "Reading the table PayDetails201506 of the Temp DB failed: Cannot find the "
                       "input table or query 'PayDetails201506'"}),
    [](const ::testing::TestParamInfo<RunFailureCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// The two on-spot steps are one run: the second refused, or the first's
// snapshot set aside, keeps nothing of either, whose snapshot would stand in
// the on-spot table.
TEST_F(ProjectionRunTest, OnSpotStepRefusedKeepsNothingOfEither) {
    onSpotBonusHead();
    for (const char* id : {"E1", "E2"}) add(withIncome(id, 300000));
    payroll();
    dbs.temp->Execute("UPDATE PayDetails201509 SET [103] = 20000");
    runForHost(true);
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E1"}, {"BalanceTax", 100.0}});
    const struct {
        const char* trigger;
        const char* line;
    } cases[] = {
        // Only step 2 writes the bonus of the last month into the detail rows.
        {"BEFORE INSERT ON ProjDetail WHEN NEW.TblName = 'T2-1-3' AND NEW.[9] > 0 BEGIN SELECT "
         "RAISE(ABORT, 'no bonus'); END;",
         "The Temp DB refused the ProjDetail rows of E1 and E2: One or more values are "
         "prohibited (no bonus)."},
        {"BEFORE INSERT ON tbl_OnSpotTDS WHEN NEW.Empid = 'E2' BEGIN SELECT RAISE(IGNORE); END;",
         "The Temp DB refused the tbl_OnSpotTDS row of E2 for September 2015: set aside without an "
         "error"},
    };
    size_t shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        dbs.temp->ExecuteScript(
            std::string("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse ") + c.trigger);
        const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
        EXPECT_FALSE(RunTaxProjectionSteps({onSpot(1), onSpot(2)}, LabelProgress(*label)));
        EXPECT_EQ(everyTable(*dbs.temp), temp);
        EXPECT_EQ(everyTable(*dbs.company), company);
        ASSERT_EQ(driver->msgBoxes().size(), ++shown);
        EXPECT_NE(driver->msgBoxes().back().prompt.find(c.line), std::string::npos)
            << driver->msgBoxes().back().prompt;
    }
}

// The snapshot of on-spot step 1 refused for some employees names each of
// them with the payroll month the deduction is taken in.
TEST_F(ProjectionRunTest, OnSpotSnapshotRefusedNamesEveryEmployeeAndTheMonth) {
    onSpotBonusHead();
    for (const char* id : {"E1", "E2", "E3"}) add(withIncome(id, 300000));
    payroll();
    runForHost(true);
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE INSERT ON tbl_OnSpotTDS WHEN NEW.Empid IN ('E3', 'E1') "
        "BEGIN SELECT RAISE(ABORT, 'no snapshot'); END;");
    const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
    EXPECT_FALSE(RunTaxProjectionSteps({onSpot(1), onSpot(2)}, LabelProgress(*label)));
    EXPECT_EQ(everyTable(*dbs.temp), temp);
    EXPECT_EQ(everyTable(*dbs.company), company);
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              std::string("The Temp DB refused the tbl_OnSpotTDS rows of E1 and E3 for September "
                          "2015: One or more values are prohibited (no snapshot).\n") +
                  "The Temp DB is the file " + dbs.temp->Name() + ".\n" + kRunNotSavedText);
}

// A run whose ProjectionMaster rows the Temp DB refuses keeps nothing: the
// results and the payroll's tax information stay the last sound run's, the
// on-spot table too, and one message names the employee, every month
// refused and the database's reason.
TEST_F(ProjectionRunTest, ARefusedMasterRowKeepsNothingAndNamesWhoWhenAndWhy) {
    for (const char* id : {"E1", "E2", "E3"}) add(withIncome(id, 300000));
    payroll();
    runForHost(true);
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E1"}, {"BalanceTax", 100.0}});
    // A run that went through would change every result.
    dbs.temp->Execute("UPDATE SalaryStructureDefault SET Amount = Amount + 5000");
    const struct {
        const char* when;
        const char* refused;
    } cases[] = {
        {"AND NEW.FromMonth = 4",
         "rows of E2 for April 2015, May 2015, June 2015, July 2015, August 2015 and "
         "September 2015"},
        // The row is refused whole: the parts of it a trigger would let
        // through are not written another way.
        {"AND NEW.[8] IS NOT NULL", "rows of E2 for August 2015"},
    };
    size_t shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        dbs.temp->ExecuteScript(
            std::string("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE INSERT ON "
                        "ProjectionMaster WHEN NEW.EmpId = 'E2' ") +
            c.when + " BEGIN SELECT RAISE(ABORT, 'E2 may not be projected'); END;");
        const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
        EXPECT_FALSE(RunTaxProjection({.declaredInvestments = true,
                                       .projectedCoverage = true,
                                       .previousEmployerIncome = true,
                                       .emptyOnSpotSnapshot = true},
                                      LabelProgress(*label)));
        EXPECT_EQ(everyTable(*dbs.temp), temp);
        EXPECT_EQ(everyTable(*dbs.company), company);
        EXPECT_FALSE(projectionRunUnfinished(*dbs.temp));
        EXPECT_EQ(dbs.temp->TransactionLevel(), 0);
        EXPECT_EQ(dbs.company->TransactionLevel(), 0);
        ASSERT_EQ(driver->msgBoxes().size(), ++shown);
        const auto& box = driver->msgBoxes().back();
        EXPECT_EQ(box.prompt, "The Temp DB refused the ProjectionMaster " + std::string(c.refused) +
                                  ": One or more values are prohibited (E2 may not be "
                                  "projected).\nThe Temp DB is the file " +
                                  dbs.temp->Name() + ".\n" + kRunNotSavedText);
        EXPECT_EQ(box.style, ui::vbCritical + ui::vbOKOnly);
        EXPECT_EQ(box.title, kApplicationTitle);
    }
}

// An amount of the host's tables stored as a text with grouping commas, as a
// person writes it, counts whole: the run gives the figures it gives for
// the number.
TEST_F(ProjectionRunTest, AnAmountWrittenWithGroupingCommasCountsWhole) {
    for (const char* id : {"E1", "E2"}) add(withIncome(id, 300000));
    payroll();
    exemptAllowance();
    loan("E2");
    runForHost(true);
    auto results = [&] {
        return rowsText(*dbs.temp, "SELECT * FROM ProjectionReport ORDER BY rowid") +
               rowsText(*dbs.temp, "SELECT * FROM tblInterestFreeLoan ORDER BY rowid") +
               rowsText(*dbs.temp,
                        "SELECT Empid, Heading, Amount1, Amount2, Total FROM NewProjection1 "
                        "ORDER BY rowid") +
               rowsText(*dbs.company, "SELECT * FROM tblTdsInformation ORDER BY rowid");
    };
    const std::string asNumbers = results();
    dbs.temp->Execute(
        "UPDATE PayDetails201506 SET [101] = Format([101], '#,##0') WHERE EmpId = 'E2'");
    dbs.temp->Execute(
        "UPDATE SalaryStructureDefault SET Amount = Format(Amount, '#,##0') WHERE Empid = 'E2'");
    dbs.tds->Execute("UPDATE tblDeclaration20162017 SET Decalartion = '60,000' WHERE Empid = 'E2'");
    dbs.temp->Execute("UPDATE LoanRecovered SET Amount = '5,000'");
    dbs.tds->Execute(
        "UPDATE TDSSettings20162017 SET MaximumExemption = '19,200' WHERE EarningHead = '102'");
    ASSERT_EQ(rowsText(*dbs.temp, "SELECT typeof([101]) FROM PayDetails201506 WHERE EmpId = 'E2'"),
              "text");
    runForHost(true);
    EXPECT_TRUE(driver->msgBoxes().empty());
    EXPECT_EQ(results(), asNumbers);
}

// Every failure of a run is named in its one message, whichever table and
// step it comes from, the master's refusals beside the others', each
// employee by code; in a folder whose last run did not finish the message
// says that its results stand as they are, still unfinished.
TEST_F(ProjectionRunTest, EveryFailureOfARunIsNamedInItsOneMessage) {
    for (const char* id : {"E1", "E2", "E3", "E4", "E5"}) add(withIncome(id, 300000));
    payroll();
    runForHost(true);
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuseMaster BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId IN ('E4', "
        "'E2') BEGIN SELECT RAISE(ABORT, 'no master'); END;"
        "CREATE TRIGGER refuseReport BEFORE INSERT ON ProjectionReport WHEN NEW.EmpId = 'E3' "
        "BEGIN SELECT RAISE(ABORT, 'no report'); END;"
        "CREATE TRIGGER refuseSheet BEFORE INSERT ON NewProjection1 WHEN NEW.Empid = 'E5' BEGIN "
        "SELECT RAISE(ABORT, 'no sheet'); END;");
    dbs.temp->Execute("UPDATE PayDetails201507 SET [101] = '12,00' WHERE EmpId = 'E1'");
    // Each line by its first employee's code, whatever the order of the
    // steps that failed.
    const std::string failures =
        "Reading the table PayDetails201507 of the Temp DB failed for E1 in July 2015: the column "
        "[101] holds the text \"12,00\", which is not an amount as one is written (digits, "
        "grouped by commas or not).\n"
        "The Temp DB refused the ProjectionMaster rows of E2 and E4 for April 2015, May 2015, "
        "June 2015, July 2015, August 2015 and September 2015: One or more values are prohibited "
        "(no master).\n"
        "The Temp DB refused the ProjectionReport row of E3: One or more values are prohibited "
        "(no report).\n"
        "The Temp DB refused the NewProjection1 row of E5: One or more values are prohibited (no "
        "sheet).\n"
        "The Temp DB is the file " +
        dbs.temp->Name() + ".\n";
    size_t shown = 0;
    for (const bool unfinished : {false, true}) {
        SCOPED_TRACE(unfinished);
        dbs.temp->ExecuteScript(std::string("PRAGMA user_version = ") + (unfinished ? "1" : "0"));
        const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
        EXPECT_FALSE(RunTaxProjection(kProjected, LabelProgress(*label)));
        EXPECT_EQ(everyTable(*dbs.temp), temp);
        EXPECT_EQ(everyTable(*dbs.company), company);
        EXPECT_EQ(projectionRunUnfinished(*dbs.temp), unfinished);
        ASSERT_EQ(driver->msgBoxes().size(), ++shown);
        EXPECT_EQ(driver->msgBoxes().back().prompt,
                  failures + (unfinished ? kUnfinishedRunNotSavedText : kRunNotSavedText));
    }
}

// A host's filter that matches nobody of the year's payroll projects nobody
// and says so; the last results stand. A window's run for one employee paid
// in no month of the year goes through with nobody projected.
TEST_F(ProjectionRunTest, AFilterThatMatchesNobodyKeepsTheLastResultsAndSaysSo) {
    for (const char* id : {"E1", "E2"}) add(withIncome(id, 300000));
    payroll();
    runForHost(true);
    const std::string temp = everyTable(*dbs.temp), company = everyTable(*dbs.company);
    context().PassedEmpsFilter = " where EmpId='NOPE'";
    ProjectionOptions host = kProjected;
    host.nobodyIsAFailure = true;
    EXPECT_FALSE(RunTaxProjection(host, LabelProgress(*label)));
    EXPECT_EQ(everyTable(*dbs.temp), temp);
    EXPECT_EQ(everyTable(*dbs.company), company);
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              std::string("No employee of the employee filter (where EmpId='NOPE') is in a "
                          "payroll month processed in the financial year 2015-16, so nobody was "
                          "projected.\n") +
                  kRunNotSavedText);
    // An empty filter is every employee.
    context().PassedEmpsFilter = " ";
    EXPECT_TRUE(RunTaxProjection(host, LabelProgress(*label)));
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT DISTINCT EmpId FROM ProjectionReport ORDER BY EmpId"),
              "E1;E2");
    context().PassedEmpsFilter = " where EmpId='NOPE'";
    EXPECT_TRUE(RunTaxProjection(kProjected, LabelProgress(*label)));
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM ProjectionReport"), "0");
    EXPECT_EQ(driver->msgBoxes().size(), 1u);
}

TEST_F(ProjectionRunTest, OnSpotFirstStepEmptiesTheLastMonthOfOnSpotHeads) {
    struct Case {
        bool marchToFeb;
        const char* months;  // columns 8 to 10 of the bonus head after the run
        const char* liability;
    } cases[] = {{false, "20000|0|Null", "E1|5150"}, {true, "0|20000|0", "E1|3090"}};
    onSpotBonusHead();
    add(withIncome("E1", 300000));
    payroll();
    dbs.temp->Execute("UPDATE PayDetails201508 SET [103] = 20000");
    dbs.temp->Execute("UPDATE PayDetails201509 SET [103] = 50000");
    for (const Case& c : cases) {
        context().TdsMarchToFebSetting = c.marchToFeb;
        EXPECT_TRUE(RunTaxProjection(onSpot(1), LabelProgress(*label)));
        // The September bonus sits in column 9, or 10 once the months moved on;
        // August's stays.
        EXPECT_EQ(rowsText(*dbs.temp,
                           "SELECT [8], [9], [10] FROM ProjectionMaster WHERE "
                           "TblName = 'T2-1-3'"),
                  c.months)
            << c.marchToFeb;
        EXPECT_EQ(rowsText(*dbs.temp, "SELECT Empid, TotalLiablity FROM tbl_OnSpotTDS"),
                  c.liability)
            << c.marchToFeb;
    }
    // The second step counts the bonus and spreads the rise.
    context().TdsMarchToFebSetting = false;
    EXPECT_TRUE(RunTaxProjection(onSpot(2), LabelProgress(*label)));
    EXPECT_EQ(figure("E1", "T12"), "370000");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM tbl_OnSpotTDS"), "1");
}

// More tax deducted by September than the year's tax without the on-spot
// bonus (a refund in step 1), and the bonus then makes tax due: the month
// deducts what is due, not more.
TEST_F(ProjectionRunTest, OnSpotStepOneRefundLeavesTheMonthAtTheBalanceDue) {
    onSpotBonusHead();
    Employee e = withIncome("E1", 300000);
    e.tdsPerMonth = 600;
    add(e);
    payroll();
    dbs.temp->Execute("UPDATE PayDetails201509 SET [103] = 20000");
    EXPECT_TRUE(RunTaxProjection(onSpot(1), LabelProgress(*label)));
    // 300000: (5000 - 2000) with cess 3090, less 3600 deducted.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT BalanceTax, BalanceMonth FROM tbl_OnSpotTDS"), "-510|6");
    EXPECT_TRUE(RunTaxProjection(onSpot(2), LabelProgress(*label)));
    // 320000: (7000 - 2000) with cess 5150, less 3600: 1550 due, all of it now.
    EXPECT_EQ(sheetLine("E1", "Balance Tax Deductible"),
              "Balance Tax Deductible|1550;Balance Tax Deductible (Per Month for 6 months)|1550");
}

}  // namespace
}  // namespace tds
