// The salary rows of the fourth quarter on real databases: the row of one
// employee from his projection amounts, the year's employees from the payroll
// months present, and the choice of the employees no challan brought in.
#include "return_workbook/annexure2.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/context.h"
#include "platform/grid/spread.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_columns.h"
#include "schema/schema.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

using testing::insertRow;

// A test first adds an employee, then his projection amounts, then writes his row and reads the
// cells back as text. The employee must be there before the write, because a missing one ends in a
// message box and not in an exception.
class AnnexureII : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Context& cx = testing::useTestDatabases(dbs);
        // The dates clip the employment period and fix the day on which ages are taken, so the
        // expected texts below hold for 1 April 2015 to 31 March 2016 only.
        cx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        cx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        w = std::make_unique<ReturnBuilder>(workbook, choices);
        const char* source = std::getenv("TDS_SOURCE_DIR");
        workbook.LoadFromFile(std::string(source ? source : ".") + "/templates/FormatQ4.ss7");
        // Rows 1 to 4 are headings. The writer raises this number before it writes, so the first
        // salary row is 5 and its serial number is 5 - 4 = 1.
        w->SalaryLastRow = 4;
        insertRow(*dbs.company, "Designation", {{"DCode", "D01"}, {"DDescription", "Clerk"}});
    }
    void TearDown() override {
        // The context is shared state: without the reset, this test's dates and databases would
        // stay in it for the next test.
        resetContext();
        UiFixture::TearDown();
    }
    // An extra column replaces the default of exactly the same name, case included, and is
    // appended otherwise: DCode "NONE" takes the place of "D01", while DateOfJoining becomes a new
    // column.
    void employee(const std::string& id, const std::string& pan, db::ColumnValues extra = {}) {
        db::ColumnValues row = {{"EmpId", id}, {"FName", "Emp"}, {"LName", id},
                                {"PAN", pan},  {"Gender", "M"},  {"DCode", "D01"}};
        for (auto& kv : extra) {
            bool replaced = false;
            for (auto& [k, v] : row)
                if (k == kv.first) v = kv.second, replaced = true;
            if (!replaced) row.push_back(kv);
        }
        insertRow(*dbs.company, "Employee", row);
    }
    // May be called again for the same employee to add codes. Repeating a code does not change its
    // amount, as the reader keeps the first row it meets for a code.
    void projection(const std::string& id, std::vector<std::pair<const char*, double>> codes) {
        for (auto [code, amount] : codes)
            insertRow(*dbs.temp, "ProjectionReport",
                      {{"EmpId", id}, {"Tbl", code}, {"Taxable", amount}});
    }
    // The sheet is selected first because GetText reads from the current sheet. Row 5 is the first
    // row under the headings.
    std::string cell(int col, int row = 5) {
        workbook.Sheet(ret::sheet::Salaries);
        return workbook.GetText(col, row);
    }
    // A cell never written leaves nothing between the bars, so "100|0|" tells a written zero from
    // an empty last cell.
    std::string cells(int row, std::initializer_list<int> cols) {
        std::string s;
        bool first = true;
        for (int c : cols) s += (first ? "" : "|") + cell(c, row), first = false;
        return s;
    }
    // The name "n" goes only into the progress caption; the name in column 3 is read from the
    // employee's record.
    void write(const std::string& id) { annexureIIRoutines().WriteAnnexure2Row(*w, id, "n"); }

    testing::TestDatabases dbs;
    // The salary rows are written by a builder on a workbook of its own, no window.
    ReturnChoices choices;
    grid::Spread workbook{nullptr, "fpSpread1"};
    // Declared after the choices and the workbook, so it is destroyed before them. Tests change
    // the choices after it is built and expect it to follow them.
    std::unique_ptr<ReturnBuilder> w;
};

// A workbook made before its salary sheet had a model row (its last row the
// locked headings): the salary rows are still data rows open to typing.
TEST_F(AnnexureII, RowsBelowTheHeadingsAreDataRows) {
    employee("E1", "ABCPR1234K");
    employee("E2", "ABCPS1234K");
    grid::Spread& g = workbook;
    g.Sheet(ret::sheet::Salaries);
    // Cutting the sheet to its headings makes the writer add both rows. Row 5 must not copy row 4,
    // a heading, and keeps the column formats; row 6 copies row 5.
    g.MaxRows(4);
    write("E1");
    write("E2");
    g.Protect(true);
    EXPECT_EQ(g.MaxRows(), 6);
    for (int r : {5, 6}) {
        EXPECT_FALSE(g.lockedForInput(3, r)) << r;
        EXPECT_FALSE(g.cellFormat(3, r).bold) << r;
        EXPECT_EQ(g.cellType(8, r), grid::CellTypeNumber) << r;  // an amount cell
    }
    // The heading row still reports its lock, which shows that the unlocked result for rows 5 and
    // 6 is not just the answer for the whole sheet.
    EXPECT_TRUE(g.lockedForInput(3, 4));
    EXPECT_EQ(cells(6, {1, 3}), "2|Emp E2");
}

// Tax, surcharge and cess add up to the tax payable, as on the employee's Form
// 16 (which shows T17 - T13 as surcharge and cess); the higher-rate mark says
// whether 20 % of the taxable income decided the tax.
TEST_F(AnnexureII, TaxColumnsAddUpAndTheMarkSaysWhetherTheHigherRateDecided) {
    struct Case {
        const char* id;
        const char* pan;
        bool higherRateAsked;
        std::vector<std::pair<const char*, double>> codes;
        const char* row;  // AW tax, AX surcharge, AY cess, BA tax payable, BE higher rate
    };
    // In E1, T17 rounds to 103000, the cess is 103000 * 3 / 103 = 3000 and the surcharge is what
    // remains, 103000 - 95000 - 3000 = 5000. In E2 the cess is 369130 * 3 / 103, rounded to 10751,
    // which leaves no surcharge. In E3 the same formula would give a cess of 2913, but the higher
    // rate forces both columns to 0.
    const Case cases[] = {
        {"E1",
         "ABCPR1234K",
         false,
         {{"T12", 600000}, {"T13", 95000}, {"T16", 1}, {"T17", 103000.40}, {"T29", 103000.40}},
         "95000|5000|3000|103000.4|No"},
        // No PAN, and the slabs with cess (369130) beat 20 % (355586): they stand.
        {"E2",
         "",
         true,
         {{"T12", 1777930}, {"T13", 358379}, {"T16", 0}, {"T17", 369130}, {"T29", 369130}},
         "358379|0|10751|369130|No"},
        // No PAN, and 20 % of 500000 beat the slabs: the projection's 100000 is all.
        {"E3",
         "PANNOTAVBL",
         true,
         {{"T12", 500000}, {"T13", 100000}, {"T16", 0}, {"T17", 100000}, {"T29", 100000}},
         "100000|0|0|100000|Yes"},
        // No PAN without the higher rate asked for: as anyone.
        {"E4",
         "",
         false,
         {{"T12", 1777930}, {"T13", 358379}, {"T16", 0}, {"T17", 369130}, {"T29", 369130}},
         "358379|0|10751|369130|No"},
    };
    for (const Case& c : cases) {
        employee(c.id, c.pan);
        // Without this row the setting reads as empty, which counts as not asked; that is all that
        // separates E4 from E2.
        if (c.higherRateAsked)
            insertRow(*dbs.tds, "ProjectionInformation20162017",
                      {{"Empid", c.id}, {"customisedtaxrate", true}});
        projection(c.id, c.codes);
        // T28 is left out on purpose of the codes: its column 55 is written even so, as 0, next to
        // the 90000 of T30 in column 54.
        projection(c.id, {{"T30", 90000}});
        write(c.id);
    }
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        // Rows are written in the order of the cases, so case i stands in row 5 + i.
        const int row = 5 + i;
        EXPECT_EQ(cells(row, {49, 50, 51, 53, 57}), cases[i].row) << cases[i].id;
        EXPECT_EQ(cells(row, {54, 55}), "90000|0") << cases[i].id;  // BB deducted, BC others
        // The parts come from the rounded T17 but column 53 shows T29 unrounded: for E1 they add
        // up to 103000 against 103000.4, hence the tolerance of 0.5.
        EXPECT_NEAR(vb::Val(cell(49, row)) + vb::Val(cell(50, row)) + vb::Val(cell(51, row)),
                    vb::Val(cell(53, row)), 0.5)
            << cases[i].id;
    }
}

// Columns 15, 21, 23 and 25 show the amounts claimed, and 16, 22, 24 and 26 what is allowed once
// T11 exceeds T10. The allowance is used up in the order T11-29 to T11-31, T11-34, T11-33, then
// the remainder.
TEST_F(AnnexureII, AmountColumnsAndTheChapterVIACap) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> codes;
        std::initializer_list<int> cols;
        const char* expected;
    };
    // In "cap" the first group claims 100000 + 50000 = 150000 and the remainder is 200000 - 150000
    // - 20000 = 30000. The first group takes the whole 100000 of T10, so the others get 0; column
    // 24 gets its 0 from the capping although column 23 stays empty. In "previous employer" the
    // 40000 is taken off both T2-4 (300000) and T2 (297500), and column 13 is -2000 + 5000 = 3000.
    // In "T16 without T17" the surcharge works out at -100 and is written as 0.
    const Case cases[] = {
        {"cap",
         {{"T10", 100000},
          {"T11-29", 100000},
          {"T11-31", 50000},
          {"T11-34", 20000},
          {"T11", 200000}},
         {15, 16, 21, 22, 23, 24, 25, 26, 47},
         "150000|100000|20000|0||0|30000|0|100000"},
        {"no cap",
         {{"T10", 500000}, {"T11-29", 150000}, {"T11-33", 10000}, {"T11", 170000}},
         {15, 16, 23, 24, 25, 26, 47},
         "150000|150000|10000|10000|10000|10000|170000"},
        {"previous employer",
         {{"T2-1-30", 40000},
          {"T2-4", 340000},
          {"T2-5-3", 2500},
          {"T2", 337500},
          {"T3", -2000},
          {"T6", 5000}},
         {8, 10, 11, 12, 13},
         "300000|2500|297500|40000|3000"},
        {"T16 without T17", {{"T16", 10}, {"T13", 100}}, {49, 50, 51}, "100|0|"},
        {"no projection", {}, {8, 14, 47, 50, 51, 55, 57}, "||0|||0|No"},
    };
    // The row number also makes the employee id, so the first case is E5 in row 5 with serial
    // number 1.
    int row = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::string("E") + std::to_string(row);
        employee(id, "ABCPR1234K");
        projection(id, c.codes);
        write(id);
        EXPECT_EQ(cells(row, c.cols), c.expected);
        EXPECT_EQ(cells(row, {1, 3, 7}), std::to_string(row - 4) + "|Emp " + id + "|Clerk");
        ++row;
    }
}

TEST_F(AnnexureII, CategoryByAgeOnTheLastDayOfTheYear) {
    struct Case {
        vb::Variant dob;
        const char* gender;
        const char* category;
    };
    // Born on 31 March 1956, an employee completes 60 years on the last day of the year and counts
    // as "S"; born a day later he is still 59. The age is tested before the gender, so the woman
    // of 80 gets "O". Without a birth date even "F" gives "G", and a small "f" is not taken for a
    // woman.
    const Case cases[] = {
        {vb::DateSerial(1956, 3, 31), "M", "S"}, {vb::DateSerial(1956, 4, 1), "M", "G"},
        {vb::DateSerial(1956, 4, 1), "F", "W"},  {vb::DateSerial(1936, 3, 31), "F", "O"},
        {vb::DateSerial(1936, 4, 1), "M", "S"},  {vb::null, "F", "G"},
        {vb::DateSerial(1980, 1, 1), "f", "G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vb::Format(c.dob, "dd/MM/yyyy") + c.gender);
        EXPECT_EQ(EmployeeCategory(c.dob, c.gender), c.category);
    }
}

TEST_F(AnnexureII, EmploymentDatesClippedToTheYear) {
    struct Case {
        const char* text;
        const char* from;
        const char* upto;
    };
    // A joining date is clipped only at the start of the year, so 05/05/2016 comes back unchanged
    // there but becomes 31/03/2016 as a leaving date. The empty date mask is no date, with or
    // without its underscores, and gives the year's first or last day.
    const Case cases[] = {
        {"01/04/2015", "01/04/2015", "01/04/2015"}, {"02/04/2015", "02/04/2015", "02/04/2015"},
        {"", "01/04/2015", "31/03/2016"},           {"31/03/2016", "31/03/2016", "31/03/2016"},
        {"30/03/2016", "30/03/2016", "30/03/2016"}, {"05/05/2016", "05/05/2016", "31/03/2016"},
        {"31/03/2015", "01/04/2015", "01/04/2015"}, {"__/__/____", "01/04/2015", "31/03/2016"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateFromWhichEmployed(c.text), c.from);
        EXPECT_EQ(DateUptoWhichEmployed(c.text), c.upto);
    }
}

TEST_F(AnnexureII, AnEmployeeWithoutDesignationKeepsHisRowAndDates) {
    // The designation code matches no Designation row, so the outer join still returns the
    // employee and column 7 is empty. The PAN is stored in small letters with a space to show that
    // the row gets it cleaned.
    employee("E1", "abcpr 1234k",
             {{"DCode", "NONE"},
              {"DateOfJoining", vb::Variant(vb::DateSerial(2015, 6, 2))},
              {"RetirementDate", vb::Variant(vb::DateSerial(2016, 1, 15))}});
    projection("E1", {{"T10", 1000}});
    write("E1");
    EXPECT_EQ(cells(5, {1, 2, 3, 4, 5, 6, 7, 14}),
              "1|ABCPR1234K|Emp E1|G|02/06/2015|15/01/2016||1000");
    // The writer reports its own failures in a message box, so an empty list of prompts shows that
    // the row was completed.
    EXPECT_TRUE(prompts().empty());
}

TEST_F(AnnexureII, NewRowsTakeTheFormatOfTheRowAbove) {
    workbook.Sheet(ret::sheet::Salaries);
    const int before = workbook.MaxRows();
    for (const char* id : {"E1", "E2", "E3"}) {
        employee(id, "ABCPR1234K");
        write(id);
    }
    workbook.Sheet(ret::sheet::Salaries);
    // The sheet grows only when a row lies beyond its end, so a template that already has seven
    // rows or more keeps its size.
    EXPECT_EQ(workbook.MaxRows(), std::max(before, 7));
    EXPECT_EQ(workbook.cellType(47, 7), workbook.cellType(47, 5));
    EXPECT_EQ(w->SalaryLastRow, 7);
    EXPECT_EQ(cell(1, 7), "3");
}

TEST_F(AnnexureII, TheYearsEmployeesFromTheMonthsPresent) {
    Context& cx = context();
    const std::string data = os::privateTempFolder() + "/data-annexure";
    os::createFolders(data);
    cx.DataPath = data;
    struct Month {
        const char* ym;
        std::vector<std::pair<const char*, const char*>> staff;  // id, grade
        bool file;
    };
    // Only a month's file decides whether its table is read. April to June have none, so the query
    // still asks for the employee '000000' and finds nobody. July gives E1 and E2, August runs
    // July's query again and so misses E3, and September adds E4 and E5, with E1 dropped as
    // already seen. The later months repeat September.
    const Month months[] = {{"201506", {{"E9", "G1"}}, false},
                            {"201507", {{"E1", "G1"}, {"E2", "G1"}}, true},
                            {"201508", {{"E3", "G1"}}, false},
                            {"201509", {{"E1", "G1"}, {"E4", "G9"}, {"E5", "G1"}}, true}};
    for (const Month& m : months) {
        schema::createMonthTables(*dbs.temp, m.ym, {});
        for (auto [id, grade] : m.staff)
            insertRow(
                *dbs.temp, std::string("PayMaster") + m.ym,
                {{"EmpId", id}, {"GCode", grade}, {"BCode", id == std::string("E5") ? "X" : "B"}});
        // An empty file is enough, since only its existence is checked; the rows come from the
        // temp database.
        if (m.file) os::writeText(data + "/db" + m.ym + ".mdb", "");
    }
    // June has no file (nobody before July), August repeats July's list.
    EXPECT_EQ(annexureIIRoutines().ReturnYearlyEmpIds(*w), "'E1','E2','E4','E5'");
    // The leading " and " becomes " where " and the "Employee." prefixes are removed, because the
    // query reads the month's PayMaster table. Grade G9 then drops E4 and branch X drops E5.
    cx.DisabledGradesFilter = " and Employee.GCode<>'G9' AND Employee.BCode<>'X'";
    EXPECT_EQ(annexureIIRoutines().ReturnYearlyEmpIds(*w), "'E1','E2'");
    cx.DataPath = data + "/none";
    EXPECT_EQ(annexureIIRoutines().ReturnYearlyEmpIds(*w), "");
}

TEST_F(AnnexureII, TheBalanceStepSelectsByTheOptions) {
    // E1 valid PAN, taxable (T2 250000.01), nothing deducted
    // E2 valid PAN, T2 exactly 250000, nothing deducted
    // E3 invalid PAN, taxable, nothing deducted
    // E4 invalid PAN, taxable, tax deducted
    // E5 valid PAN, tax deducted but wholly refunded
    // E6 no projection at all
    employee("E1", "ABCPR1234K");
    employee("E2", "ABCPS1234K");
    employee("E3", "PANNOTAVBL");
    employee("E4", "");
    employee("E5", "ABCPT1234K");
    employee("E6", "ABCPU1234K");
    // The limit is strict: an amount of 250000.01 passes and the 250000 of E2 does not.
    projection("E1", {{"T2", 250000.01}});
    projection("E2", {{"T2", 250000}});
    projection("E3", {{"T2", 300000}});
    projection("E4", {{"T2", 300000}, {"T30", 5000}});
    projection("E5", {{"T2", 100000}, {"T30", 5000}});
    // The refund is stored as a negative amount and its size is subtracted: 5000 - 5000 = 0, which
    // is not above zero, so E5 does not count as deducted.
    insertRow(*dbs.tds, "tblTDSAdjustments20162017", {{"EmpId", "E5"}, {"Amount", -5000}});
    struct Case {
        bool all, taxable, dontShowInvalid;
        const char* taken;
    };
    // E4 is taken in each case because the tax deducted from him outweighs both his invalid PAN
    // and the options. E3 has the same T2 but no deduction, so he drops out when invalid PANs are
    // not to be shown. E6, without a projection, comes in only when all employees are asked for.
    const Case cases[] = {
        {false, false, false, "E4"},           {false, true, false, "E1,E3,E4"},
        {false, true, true, "E1,E4"},          {true, false, false, "E1,E2,E3,E4,E5,E6"},
        {true, false, true, "E1,E2,E4,E5,E6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        // The step records the employees it adds, so a collection left from the previous case
        // would make it skip them.
        w->SalaryRowByEmployee = vb::Collection();
        w->SalaryRowByEmployee.Add(vb::Variant(std::int32_t{5}), "QelvarKeyE9");
        // Going back to row 4 makes this case write over the previous one's rows; reading up to
        // SalaryLastRow then leaves out older rows further down.
        w->SalaryLastRow = 4;
        choices.BAllEmployees = c.all;
        choices.BTaxableEmployees = c.taxable;
        choices.BDontShowInvalidPAN = c.dontShowInvalid;
        w->YearEmployeeIds = "'E1','E2','E3','E4','E5','E6','E9'";
        annexureIIRoutines().PutBalanceEmpSalaryRecords(*w);
        std::string taken;
        for (int r = 5; r <= w->SalaryLastRow; ++r)
            taken += (taken.empty() ? "" : ",") + vb::Replace(cell(3, r), "Emp ", "");
        EXPECT_EQ(taken, c.taken);
    }
    // An employee already placed gets no second row.
    const int rows = w->SalaryLastRow;
    // The options are those of the last case, so E3 is refused again and the other five are
    // skipped by their recorded keys.
    annexureIIRoutines().PutBalanceEmpSalaryRecords(*w);
    EXPECT_EQ(w->SalaryLastRow, rows);
}

}  // namespace
}  // namespace tds
