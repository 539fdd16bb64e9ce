// The return workbook built on real databases from a small employer: the
// deductor sheet, the challan passes and the deductee rows, read back from
// the grid and from the exported Excel file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/temp_files.h"
#include "platform/ui/headless_driver.h"
#include "platform/xls/xls_readers_test.h"
#include "return_workbook/annexure2.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_builder.h"
#include "return_workbook/return_columns.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

using testing::insertRow;
using vb::Variant;

// Runs one input through three PAN functions whose answers may differ: the normalised text, the
// format check and the check that a PAN is present. A leading blank shows the difference:
// HandlePAN drops it, yet checkpan refuses the raw text.
TEST(PanRules, NormaliseTestAndPlaceholders) {
    struct Case {
        const char* pan;
        const char* handled;
        bool format;
        bool present;
    };
    // The rows sit on the borders of the rules. '[' follows 'Z' in ASCII, so a letter range drawn
    // too wide would let it in, and "ABCPE12O4F" has the letter O where a digit belongs. The
    // placeholder PANNOTAVBL in capitals counts as no PAN even with blanks around it, but in lower
    // case it counts as one.
    const Case cases[] = {
        {"abcde 1234f", "ABCDE1234F", false, true},  // D is no holder status
        {"Applied For", "", false, true},           {"PAN APPLIED FOR", "PAN", false, true},
        {"PANAPPLIED", "PAN", false, false},        {"APPLIED APPLIEDFOR", "APPLIED", false, true},
        {"abcpe1234f", "ABCPE1234F", true, true},   {"ABCPE1234", "ABCPE1234", false, true},
        {" ABCPE1234F", "ABCPE1234F", false, true}, {"AB[PE1234F", "AB[PE1234F", false, true},
        {"ABCPE12O4F", "ABCPE12O4F", false, true},  {"  PANNOTAVBL ", "PANNOTAVBL", false, false},
        {"pannotavbl", "PANNOTAVBL", false, true},  {"", "", false, false},
    };
    for (const Case& c : cases) {
        // The cases share the same EXPECT lines, so the trace is what names the input that failed.
        SCOPED_TRACE(c.pan);
        EXPECT_EQ(HandlePAN(c.pan), c.handled);
        EXPECT_EQ(checkpan(c.pan), c.format);
        EXPECT_EQ(CheckWhetherValidPAN(c.pan), c.present);
    }
    EXPECT_FALSE(IsValidPAN("abcpe1234f"));  // the shared test does not upper-case
}

// Joins the name parts read from real rows, so that parts left out of the insert are covered too.
// A middle name of three blanks is not treated like a missing one: the result keeps three spaces
// between A and B.
TEST(PanRules, FullNameJoinsThePartsPresent) {
    testing::TestDatabases dbs;
    insertRow(*dbs.company, "Employee", {{"EmpId", "1"}, {"FName", "Asha"}, {"LName", "Rao"}});
    insertRow(*dbs.company, "Employee", {{"EmpId", "2"}, {"LName", "Rao"}});
    insertRow(*dbs.company, "Employee", {{"EmpId", "3"}});
    insertRow(*dbs.company, "Employee",
              {{"EmpId", "4"}, {"FName", "A"}, {"MName", "   "}, {"LName", "B"}});
    // The order by makes the names line up with the expected list, whatever order the rows are
    // stored in.
    db::Recordset rs = dbs.company->OpenRecordset("Select * from Employee order by EmpId");
    std::vector<std::string> names;
    for (; !rs.Eof(); rs.MoveNext()) names.push_back(GetEmployeeFullName(rs));
    EXPECT_EQ(names, (std::vector<std::string>{"Asha Rao", "Rao", "", "A   B"}));
}

// A small employer for assessment year 20162017: E1 and E2 paid in May 2015.
class ReturnBuild : public uitest::UiFixture {
  protected:
    using ColumnValues = db::ColumnValues;
    // Prepares what a window load reads: the databases in the context, the company and its bank,
    // two employees with well-formed PANs, and the folder that holds the workbook template. Tests
    // add payroll months and challans on top of this.
    void SetUp() override {
        UiFixture::SetUp();
        Context& cx = testing::useTestDatabases(dbs);
        cx.CompanyName = "Kestrel Mills";
        // The payroll column that carries a month's tax; the tests put the deducted amount under
        // this name in addPayrollMonth.
        cx.T30Column = "DT30";
        const char* source = std::getenv("TDS_SOURCE_DIR");
        // Without TDS_SOURCE_DIR the templates are looked for under the working directory, so the
        // tests must then be started from the source folder.
        os::setComponentFolder(std::string(source ? source : ".") + "/templates");
        insertRow(*dbs.company, "Company",
                  {{"Name", "Kestrel Mills"},
                   {"TAN", "PNEK01234E"},
                   {"PAN", "AAACK1234K"},
                   {"State", "DELHI"},
                   {"StateCode", "9"},
                   {"Town", "Delhi"},
                   {"tanregno", "012345678912"}});
        // Challans name their bank by this id, and the BSR code expected in the challan sheet
        // comes from this row.
        insertRow(*dbs.company, "CompanyBank", {{"CBankId", "B1"}, {"BSRCode", "0510308"}});
        employee("E1", "ABCPR1234K");
        employee("E2", "ABCPS1234K");
    }
    // The component folder, the Annexure II routines and the context outlive a single test, so
    // they are put back here; otherwise one test's routines would still answer the next test's
    // fourth-quarter build.
    void TearDown() override {
        os::setComponentFolder("");
        setAnnexureIIRoutines(nullptr);
        resetContext();
        UiFixture::TearDown();
    }
    // The id doubles as the last name, so a deductee row shows whom it belongs to: E1 reads "Emp
    // E1".
    void employee(const std::string& id, const std::string& pan) {
        testing::EmployeeRow e;
        e.empId = id;
        e.pan = pan;
        e.firstName = "Emp";
        e.lastName = id;
        testing::addEmployee(dbs, e);
    }
    // Stores a challan and its employee lines, linked by DepositId. The CustomId is 100 plus the
    // id, so challan 1 shows as number 101. The gross follows `tax` alone: a test that puts an
    // interest amount into `extra` states the gross it wants as well.
    void challan(int id, double tax, std::vector<ColumnValues> details, ColumnValues extra = {}) {
        ColumnValues row = {{"DepositId", id},
                            {"IncomeTax", tax},
                            {"Surcharge", 0},
                            {"Ecess", 0},
                            {"InterestAmount", 0},
                            {"OtherTax", 0},
                            {"Fee_234E", 0},
                            {"GrossAmount", tax},
                            {"InstrumentNo", "C" + std::to_string(id)},
                            {"PaidInBankId", "B1"},
                            {"DepositDate", "2015-06-07"},
                            {"CustomId", std::to_string(100 + id)}};
        // A column given in `extra` replaces the default, and one without a default is appended,
        // so no column is named twice by an override. The comma operator below keeps both
        // assignments under the if.
        for (auto& [k, v] : extra) {
            bool replaced = false;
            for (auto& [k2, v2] : row)
                if (k2 == k) v2 = v, replaced = true;
            if (!replaced) row.emplace_back(k, v);
        }
        insertRow(*dbs.tds, "DepositSalary20162017", row);
        // `details` was taken by value, so adding the link column here leaves the caller's lists
        // alone.
        for (auto& d : details) {
            d.emplace_back("DepositId", id);
            insertRow(*dbs.tds, "DepositSalaryDetails20162017", d);
        }
    }
    // One employee's line of a challan. With `it` and `cess` left at 0 only the total is known,
    // and the build is then expected to show the whole amount as income tax. The pay code "P" has
    // to agree with that of the payroll month and of any adjustment.
    static ColumnValues detail(const char* emp, int month, double amount, double it = 0,
                               double cess = 0) {
        return {{"EmpId", emp}, {"MonthNo", month}, {"Paycode", "P"}, {"Amount", amount},
                {"IT", it},     {"Surcharge", 0},   {"Ecess", cess}};
    }

    // Loads a new window for a quarter from 1 to 4; other values would index outside the tables.
    // The assignment destroys the window of an earlier call, so a reference kept from that call
    // must not be used again, while cell() and rows() follow the current window.
    FrmQuarterlyReturn& build(int quarter, bool allInAnnexure1 = false) {
        static const char* months[] = {"201504,201505,201506", "201507,201508,201509",
                                       "201510,201511,201512", "201601,201602,201603"};
        static const char* numbers[] = {"4,5,6", "7,8,9", "10,11,12", "1,2,3"};
        window = std::make_unique<FrmQuarterlyReturn>();
        window->QuarterNo = static_cast<std::int16_t>(quarter);
        window->vMonthString = months[quarter - 1];
        window->vMonthStringForInQuery = numbers[quarter - 1];
        window->BAllEmployeesinAnnexure1 = allInAnnexure1;
        // The choices are set before this call because the load runs the build, which reads them
        // as they stand at that moment.
        window->Load();
        return *window;
    }
    // Selects the sheet on the grid and leaves it selected, so a test that then talks to fpSpread1
    // directly must choose its own sheet first. The column comes before the row, as in the grid's
    // own calls.
    std::string cell(int sheet, int col, int row) {
        window->fpSpread1.Sheet(sheet);
        return window->fpSpread1.GetText(col, row);
    }
    // The heading row is counted. On the challan and deductee sheets 2 can mean one data row or
    // none, because the model row is deleted only once a pass has appended a row; tests tell the
    // two apart by the cells.
    int rows(int sheet) {
        window->fpSpread1.Sheet(sheet);
        return window->fpSpread1.MaxRows();
    }
    // Columns of a row joined by "|".
    std::string rowOf(int sheet, int r, const std::vector<int>& cols) {
        std::string s;
        // A flag rather than a test for an empty string: when the first cell is empty, its
        // separator must still be written or the columns would shift.
        bool first = true;
        for (int c : cols) {
            s += (first ? "" : "|") + cell(sheet, c, r);
            first = false;
        }
        return s;
    }
    // Lets a test list the columns as plain arguments; note that the row comes before the columns
    // here, unlike in cell().
    template <class... C>
    std::string row(int sheet, int r, C... cols) {
        return rowOf(sheet, r, std::vector<int>{cols...});
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order.
    testing::TestDatabases dbs;
    std::unique_ptr<FrmQuarterlyReturn> window;
};

// Follows the deductor sheet through a first build, a save and a second build. The first build has
// just the Company row to draw on, and joins its state code and name into the list text "9 -
// DELHI".
TEST_F(ReturnBuild, DeductorSheetOfAFirstBuildAndOfASavedQuarter) {
    FrmQuarterlyReturn& w = build(1);
    EXPECT_EQ(w.Caption(), "Qelvar Tolvana Assessment Year : 20162017 Quarter 1");
    EXPECT_EQ(cell(2, 3, 9), "Quarter 1 (April-June)");
    EXPECT_EQ(cell(2, 3, 10), "Kestrel Mills");
    EXPECT_EQ(cell(2, 3, 12), "PNEK01234E");
    EXPECT_EQ(cell(2, 3, 21), "9 - DELHI");
    EXPECT_EQ(cell(2, 3, 26), "Company-K");
    EXPECT_EQ(cell(2, 3, 27), "No");
    EXPECT_EQ(cell(2, 3, 61), "");
    EXPECT_EQ(cell(2, 3, 53), "012345678912");  // the TAN registration number
    w.fpSpread1.Sheet(2);
    EXPECT_EQ(w.fpSpread1.cellType(3, 26), grid::CellTypeComboBox);
    EXPECT_EQ(w.fpSpread1.cellFormat(3, 21).comboItems.back(), "36 - TELANGANA");
    EXPECT_EQ(w.fpSpread1.cellFormat(3, 26).comboItems.size(), 14u);
    // Column C holds the values and accepts typing; column B beside it stays locked.
    EXPECT_FALSE(w.fpSpread1.lockedForInput(3, 30));
    EXPECT_TRUE(w.fpSpread1.lockedForInput(2, 30));
    // The build itself adds the quarter's ReturnInfo row, still without particulars; SaveData
    // later fills that row.
    EXPECT_EQ(testing::rowsText(*dbs.tds, "Select Quarter, NameR from ReturnInfo20162017"),
              "1|Null");

    // Saved particulars come back; the state splits into code and name.
    w.fpSpread1.Sheet(2);
    // The cells typed into are the responsible person's name and state, the earlier-statement
    // answer, the change of TAN and the TAN registration number.
    w.fpSpread1.SetText(3, 30, "R. Iyer");
    w.fpSpread1.SetText(3, 37, "10 - GOA");
    w.fpSpread1.SetText(3, 61, "Yes");
    w.fpSpread1.SetText(3, 27, "Yes");
    w.fpSpread1.SetText(3, 53, "999");
    w.SaveData();
    // The 999 typed into the sheet does not reach the Company table; the master value stands.
    EXPECT_EQ(testing::rowsText(*dbs.company, "Select tanregno from Company"), "012345678912");
    // The two "Yes" answers are stored differently: one reads back as 1, the other as True. The
    // state text "10 - GOA" is cut into its code and its name.
    EXPECT_EQ(testing::rowsText(*dbs.tds,
                                "Select NameR, StateCodeR, StateR, "
                                "IsRegularStatmentFiledEarlier, ChangeOfTAN from "
                                "ReturnInfo20162017"),
              "R. Iyer|10|GOA|1|True");
    // This build makes a new window, so what it shows can come only from the saved row. `w` refers
    // to the destroyed window from here on.
    build(1);
    EXPECT_EQ(cell(2, 3, 30), "R. Iyer");
    EXPECT_EQ(cell(2, 3, 37), "10 - GOA");
    EXPECT_EQ(cell(2, 3, 61), "Yes");
}

// A quarter without a ReturnInfo row of its own starts from the quarter before it, if that one has
// a row. Once the quarter has a row, that row is the source, even when it is empty.
TEST_F(ReturnBuild, CopyModeTakesThePreviousQuarterOnlyWhenItHasARow) {
    // Quarter 2 without a quarter-1 row: the new empty row is the source.
    build(2);
    EXPECT_EQ(cell(2, 3, 26), "Company-K");
    EXPECT_EQ(testing::rowsText(*dbs.tds, "Select Quarter from ReturnInfo20162017"), "2");

    // Quarter 3 gets a receipt number as well, so that the test can tell which values are copied
    // into quarter 4 and which are not.
    insertRow(*dbs.tds, "ReturnInfo20162017",
              {{"Quarter", 3},
               {"NameR", "Q3 Person"},
               {"TypeOfDeducter", "Firm-F"},
               {"PreviousReceiptNo", "R3"}});
    build(4);
    EXPECT_EQ(cell(2, 3, 30), "Q3 Person");
    EXPECT_EQ(cell(2, 3, 26), "Firm-F");
    EXPECT_EQ(cell(2, 3, 62), "");  // the template's content in copy mode
    EXPECT_EQ(testing::rowsText(*dbs.tds,
                                "Select Quarter, NameR from ReturnInfo20162017 order by Quarter"),
              "2|Null;3|Q3 Person;4|Null");
    build(4);  // the quarter's own (empty) row from now on
    EXPECT_EQ(cell(2, 3, 30), "");
}

// The plain case: one challan of 15000 covering the full May tax of two employees, 10000 and 5000.
// The deductee rows follow in the order of the challan's lines and carry its serial in column A.
TEST_F(ReturnBuild, PaidChallanWithItsDeducteeRows) {
    testing::addPayrollMonth(dbs, "201505",
                             {{"E1", {{"DT30", 10000}, {"GrossSalary", 90000}}},
                              {"E2", {{"DT30", 5000}, {"GrossSalary", 60000}}}});
    challan(1, 15000, {detail("E1", 5, 10000, 9709, 291), detail("E2", 5, 5000)});
    build(1);
    using namespace ret;
    // An ASSERT, since the cell checks after it mean nothing when the row count is wrong.
    ASSERT_EQ(rows(sheet::Challans), 2);
    EXPECT_EQ(row(3, 2, 1, 3, 9, 10, 11, 12, 13, 14, 15),
              "1|15000|15000|C1|0510308|07/06/2015|101|No|200");
    ASSERT_EQ(rows(sheet::Deductees), 3);
    // A, B, C, D, E, F, G, J, K, L, M, N, P, R, X
    const std::vector<int> cols = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 18, 24};
    // Income tax 9709 and cess 291 add up to the total of 10000. As that is all of May's tax for
    // E1, the whole gross of 90000 is shown as paid, dated the last day of the month.
    EXPECT_EQ(rowOf(4, 2, cols),
              "1|192|2|ABCPR1234K|Emp E1|31/05/2015|90000|9709|0|291|10000|31/05/2015||10000|");
    // This line was stored with a total but no split, so the 5000 appears as income tax and as
    // total.
    EXPECT_EQ(rowOf(4, 3, cols),
              "1|192|2|ABCPS1234K|Emp E2|31/05/2015|60000|5000|0|0|5000|31/05/2015||5000|");
}

// The amount paid of a deductee row: the month's gross salary shared by the
// tax the row carries.
TEST_F(ReturnBuild, AmountPaidSharesTheGrossByTheTax) {
    struct Case {
        double tds, gross, refund, amount;
        const char* paid;
    };
    // Paid is gross times amount over the month's tax after refunds. 50000 * 400 / (1000 - 200)
    // gives 25000, and with 800 deposited the full 50000 comes out.
    const Case cases[] = {
        {1000, 50000, -200, 800, "50000"},
        {1000, 50000, -200, 400, "25000"},
        {8, 1, 0, 1, "0.12"},     // 0.125 goes to the even neighbour
        {0, 50000, 0, 700, "0"},  // no tax of the month to share by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        // The cases share the fixture's databases, so the payroll, challans and adjustments of the
        // case before are removed first. The month's tables exist from the second case on, hence
        // the test before they are dropped.
        dbs.temp->Execute("Delete * from PayrollData");
        dbs.company->Execute("Delete * from PayrollData");
        if (dbs.temp->TableDefs().Exists("PayDetails201505"))
            dbs.temp->ExecuteScript("DROP TABLE PayDetails201505; DROP TABLE PayMaster201505;");
        dbs.tds->Execute("Delete * from DepositSalary20162017");
        dbs.tds->Execute("Delete * from DepositSalaryDetails20162017");
        dbs.tds->Execute("Delete * from tblTDSAdjustments20162017");
        testing::addPayrollMonth(dbs, "201505",
                                 {{"E1", {{"DT30", c.tds}, {"GrossSalary", c.gross}}}});
        // A refund of 0 stores no row at all, so these cases also cover a month without
        // adjustments.
        if (c.refund != 0)
            insertRow(
                *dbs.tds, "tblTDSAdjustments20162017",
                {{"EmpId", "E1"}, {"MonthNo", 5}, {"PaymentCode", "P"}, {"Amount", c.refund}});
        challan(1, c.amount, {detail("E1", 5, c.amount)});
        build(1);
        EXPECT_EQ(cell(4, 7, 2), c.paid);
        // A step that fails inside a pass is shown as a message and the pass goes on, so a
        // division by the zero tax of the last case would show up here.
        EXPECT_TRUE(driver->msgBoxes().empty());
    }
}

// Tax deducted but not covered by a deposit is reported under a challan of zero amounts dated the
// last day of the month. For E1 that is 3000 less the 1000 deposited, so 2000.
TEST_F(ReturnBuild, TaxNotDepositedGetsAZeroChallanOfItsMonth) {
    testing::addPayrollMonth(dbs, "201506",
                             {{"E1", {{"DT30", 3000}, {"GrossSalary", 30000}}},
                              {"E2", {{"DT30", 3000}, {"GrossSalary", 30000}}}});
    // E3 has no payroll in the quarter and must not appear.
    insertRow(*dbs.company, "Employee", {{"EmpId", "E3"}, {"PAN", "ABCPT1234K"}});
    challan(1, 1000, {detail("E1", 6, 1000)});
    // E2: a refund of 2500 and a deposit of 500 leave nothing to report.
    challan(2, 500, {detail("E2", 6, 500)});
    insertRow(*dbs.tds, "tblTDSAdjustments20162017",
              {{"EmpId", "E2"}, {"MonthNo", 6}, {"PaymentCode", "P"}, {"Amount", -2500}});
    build(1);
    ASSERT_EQ(rows(3), 4);  // challans 1, 2 and the zero challan of June
    EXPECT_EQ(row(3, 4, 1, 3, 9, 12, 14, 15), "3|0|0|30/06/2015|No|");
    // Under the zero challan: E1 with 2000 not deposited.
    ASSERT_EQ(rows(4), 4);
    // Column R is 0 while the tax columns show 2000: deducted, but not deposited. The four rows
    // are the heading, the two deposited lines and this one.
    EXPECT_EQ(row(4, 4, 1, 4, 10, 13, 18), "3|ABCPR1234K|2000|2000|0");
}

TEST_F(ReturnBuild, NilAndInterestOnlyAndQuarterInterestChallans) {
    challan(7, 0, {}, {{"InterestAmount", 500}, {"GrossAmount", 0}});
    // Its employee line is for September, outside quarter 1, so the challan appears there on the
    // strength of its Q1Int amount alone.
    challan(8, 900, {detail("E1", 9, 900)},
            {{"Q1Int", 300}, {"TransferVoucher", true}, {"Bin_ReceiptNo", "TV9"}});
    build(1);
    // The interest-only challan (every quarter), then the quarter's interest challan.
    ASSERT_EQ(rows(3), 3);
    EXPECT_EQ(row(3, 2, 1, 6, 9, 15), "1|500|0|");
    // For a transfer voucher the receipt number TV9 stands in column K, where a bank challan has
    // its BSR code.
    EXPECT_EQ(row(3, 3, 1, 11, 15, 16), "2|TV9|200|300");
    EXPECT_EQ(rows(4), 2);  // heading and model row only

    // With no challan left and no payroll at all, no earlier pass adds a row. ChallanRowAdded
    // stays 0 and the nil pass makes the one challan, dated the end of quarter 2.
    dbs.tds->Execute("Delete * from DepositSalary20162017");
    build(2);
    ASSERT_EQ(rows(3), 2);
    EXPECT_EQ(row(3, 2, 1, 3, 9, 12, 14, 15), "1|0|0|30/09/2015|No|");
}

// Serials: a challan without deductee rows is dropped and its serial given to
// the next; the pseudo challan of salaries without tax takes a serial and
// leaves no row; the quarter's interest challan comes after it.
TEST_F(ReturnBuild, ChallanSerialsAcrossThePasses) {
    testing::addPayrollMonth(dbs, "201504", {{"E1", {{"DT30", 0}, {"GrossSalary", 40000}}}});
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"DT30", 100}, {"GrossSalary", 40000}}}});
    challan(1, 100, {detail("E1", 5, 100)});
    // GHOST is no employee, so this challan ends up without deductee rows.
    challan(2, 100, {detail("GHOST", 5, 100)});
    // Its July line keeps it out of the paid pass of quarter 1; the 50 in Q1Int brings it back in
    // the last pass.
    challan(3, 900, {detail("E2", 7, 900)}, {{"Q1Int", 50}});
    // The flag adds the pass for salaries without deduction, which AttachData makes before the
    // quarter's interest challans.
    build(1, true);
    // A flag, not a count: it stays 1 although two challan rows were written.
    EXPECT_EQ(window->builder().ChallanRowAdded, 1);
    ASSERT_EQ(rows(3), 3);
    EXPECT_EQ(row(3, 2, 1, 13), "1|101");
    // Serial 2 went to the pseudo challan, which leaves no row, so the numbers on the sheet jump
    // from 1 to 3.
    EXPECT_EQ(row(3, 3, 1, 13, 16), "3|103|50");
    ASSERT_EQ(rows(4), 3);
    EXPECT_EQ(row(4, 2, 1, 6, 13), "1|31/05/2015|100");
    // April's salary without tax is listed under challan 1. It follows the May row because the
    // paid pass ran first.
    EXPECT_EQ(row(4, 3, 1, 6, 7, 13, 14), "1|30/04/2015|40000|0|");
}

// Ids and pay codes reach the database as values: a quote inside them is
// only a letter.
TEST_F(ReturnBuild, QuotesInIdsAndPayCodesAreOnlyLetters) {
    employee("O'NEIL", "ABCPO1234K");
    // The third value is the pay code. It has to match the adjustment's and the challan line's
    // code, quote included, or the refund would not be counted.
    testing::addPayrollMonth(dbs, "201505",
                             {{"O'NEIL", {{"DT30", 400}, {"GrossSalary", 8000}}, "P'1"}});
    insertRow(*dbs.tds, "tblTDSAdjustments20162017",
              {{"EmpId", "O'NEIL"}, {"MonthNo", 5}, {"PaymentCode", "P'1"}, {"Amount", -100}});
    challan(1, 150, {{{"EmpId", "O'NEIL"}, {"MonthNo", 5}, {"Paycode", "P'1"}, {"Amount", 150}}},
            {{"PaidInBankId", "B'1"}});
    build(1);
    // A query broken by a quote would not end the build but show a message from within the pass,
    // so the absence of prompts is part of the proof.
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(row(4, 2, 5, 7, 13), "Emp O'NEIL|4000|150");  // 150 of the 300 left after the refund
    EXPECT_EQ(row(3, 2, 11), "");                           // no such bank: no BSR code
    EXPECT_EQ(rows(3), 3);  // the challan and the zero challan of the 150 not deposited
}

TEST_F(ReturnBuild, SalariesWithoutTaxGoUnderANilChallanMadeFirst) {
    testing::addPayrollMonth(dbs, "201504", {{"E1", {{"DT30", 0}, {"GrossSalary", 40000}}}});
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"DT30", 0}, {"GrossSalary", 41000}}}});
    insertRow(*dbs.company, "Employee", {{"EmpId", "E9"}, {"PAN", "PANNOTAVBL"}});
    testing::addPayrollMonth(dbs, "201506", {{"E9", {{"DT30", 0}, {"GrossSalary", 10000}}}});
    build(1, true);
    // AttachData makes the nil pass only while ChallanRowAdded is 0, so a nil challan added during
    // an earlier pass is not followed by a second one.
    ASSERT_EQ(rows(3), 2);  // the nil challan; the pseudo challan leaves no row
    EXPECT_EQ(row(3, 2, 1, 9), "1|0");
    // The heading and E1's two months. E9, paid in June under the placeholder PANNOTAVBL, gets no
    // row.
    ASSERT_EQ(rows(4), 3);
    EXPECT_EQ(row(4, 2, 1, 4, 6, 7, 13, 14), "1|ABCPR1234K|30/04/2015|40000|0|");
    EXPECT_EQ(row(4, 3, 1, 6, 7), "1|31/05/2015|41000");
}

TEST_F(ReturnBuild, DatesTableAndHigherRateReason) {
    context().TdsReturnDatesEnabled = true;
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"DT30", 100}, {"GrossSalary", 1000}}}});
    insertRow(*dbs.company, "Employee", {{"EmpId", "E5"}, {"PAN", "PANNOTAVBL"}});
    insertRow(*dbs.tds, "ProjectionInformation20162017",
              {{"Empid", "E5"}, {"customisedtaxrate", true}});
    // The payment date is given and the deduction date left empty, to show that the sheet then
    // uses the payment date for both.
    insertRow(*dbs.tds, "tbl_dates",
              {{"EmpId", "E1"},
               {"Monthval", 201505},
               {"DateOfPayment", "07/06/2015"},
               {"DateOfTaxDeduction", ""}});
    challan(1, 200, {detail("E1", 5, 100), detail("E5", 5, 100)});
    // Built by hand instead of through build(), which loads at once and leaves no moment to set
    // HigherRateFlag.
    window = std::make_unique<FrmQuarterlyReturn>();
    window->QuarterNo = 1;
    window->vMonthString = "201504,201505,201506";
    window->vMonthStringForInQuery = "4,5,6";
    window->HigherRateFlag = [] { return true; };
    window->Load();
    EXPECT_EQ(row(4, 2, 6, 14, 16, 24), "07/06/2015|07/06/2015||");
    // E5 has no saved dates and falls back to the last day of May. The ticked box and the
    // customised rate stored for E5 give the reason C.
    EXPECT_EQ(row(4, 3, 4, 6, 16, 24), "PANNOTAVBL|31/05/2015|C|0");
}

TEST_F(ReturnBuild, FourthQuarterLinksDeducteesToTheirSalaryRows) {
    struct Listing : AnnexureIIRoutines {
        int balanceCalls = 0;
        // No ids means that YearEmployeeIds stays empty, so AttachData skips both the projection
        // and the balance records; the counter shows the latter.
        std::string ReturnYearlyEmpIds(ReturnBuilder&) override { return ""; }
        void PutBalanceEmpSalaryRecords(ReturnBuilder&) override { ++balanceCalls; }
    };
    auto routines = std::make_shared<Listing>();
    setAnnexureIIRoutines(routines);
    testing::addPayrollMonth(dbs, "201601",
                             {{"E1", {{"DT30", 100}, {"GrossSalary", 1000}}},
                              {"E2", {{"DT30", 100}, {"GrossSalary", 1000}}}});
    // E2 comes first and again last. Salary rows are given out as employees are first met: E2
    // takes row 5 and E1 row 6, and less the four heading rows that makes serials 1 and 2. The
    // second E2 line must find row 5 again and not open a row 7.
    challan(1, 300, {detail("E2", 1, 100), detail("E1", 1, 100), detail("E2", 2, 100)});
    build(4);
    EXPECT_EQ(routines->balanceCalls, 0);  // nobody paid in the year: nothing to add
    EXPECT_EQ(row(4, 2, 5, 24), "Emp E2|1");
    EXPECT_EQ(row(4, 3, 5, 24), "Emp E1|2");
    EXPECT_EQ(row(4, 4, 5, 24), "Emp E2|1");
    window->fpSpread1.Sheet(5);
    EXPECT_TRUE(window->fpSpread1.SheetVisible());
    EXPECT_TRUE(window->fpSpread1.ColHidden(17));
    // The salary rows are data rows a person can type into; the headings are not.
    grid::Spread& g = window->fpSpread1;
    // The grid is still on sheet 5 from the call above; cell() with another sheet in between would
    // make these checks read the wrong one.
    EXPECT_EQ(g.MaxRows(), 6);
    for (int r : {5, 6})
        for (int c : {1, 3, 8, 57}) {
            EXPECT_FALSE(g.lockedForInput(c, r)) << c << "," << r;
            EXPECT_FALSE(g.cellFormat(c, r).bold) << c << "," << r;
        }
    EXPECT_TRUE(g.lockedForInput(3, 4));
    EXPECT_EQ(row(5, 5, 1, 3), "1|Emp E2");
}

// The fourth quarter projects the year's employees first; the quarter
// dialog's Cancel stops the build after the projection.
TEST_F(ReturnBuild, FourthQuarterProjectionRunsAndCanBeCancelled) {
    struct Listing : AnnexureIIRoutines {
        int balanceCalls = 0;
        // The ids come quoted because AttachData puts them unchanged between the brackets of a
        // where-clause.
        std::string ReturnYearlyEmpIds(ReturnBuilder&) override { return "'E1'"; }
        void PutBalanceEmpSalaryRecords(ReturnBuilder&) override { ++balanceCalls; }
    };
    auto routines = std::make_shared<Listing>();
    setAnnexureIIRoutines(routines);
    testing::addPayHead(dbs, {"101", "Basic", "T2-1-1"});
    CopyTableToTempDB("TDSSettings20162017");
    testing::addPayrollMonth(dbs, "201601",
                             {{"E1", {{"101", 1000}, {"DT30", 100}, {"GrossSalary", 1000}}}});
    challan(1, 100, {detail("E1", 1, 100)});
    // A leftover of an earlier projection, which AttachData must delete before it runs its own.
    insertRow(*dbs.temp, "ProjectionReport", {{"EmpId", "OLD"}, {"Tbl", "T2"}});

    build(4);
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    // With ids returned, the balance records are asked for once, after the challan passes.
    EXPECT_EQ(routines->balanceCalls, 1);
    // AttachData sets this filter for the projection; after a finished run it has to be empty
    // again, so that it does not narrow a later projection.
    EXPECT_EQ(context().PassedEmpsFilter, "");
    EXPECT_EQ(
        testing::rowsText(*dbs.temp, "Select count(*) from ProjectionReport where EmpId='OLD'"),
        "0");  // the last projection's results are gone
    EXPECT_EQ(rows(3), 2);

    // Stands in for the user's Cancel while the projection runs. AttachData looks at the flag when
    // the projection returns and leaves before the first challan pass.
    driver->injectEvent([] { context().ProjectionCancelled = true; });
    build(4);
    EXPECT_EQ(window->Caption(),
              "Qelvar Tolvana Assessment Year : 20162017 Quarter 4 Unfinished Process ");
    // The sheets were cut back to two rows before the projection began, so nothing of the build
    // before is left on the grid.
    EXPECT_EQ(rows(3), 2);  // heading and model row: no pass ran
    // The early return leaves the filter as AttachData set it.
    EXPECT_EQ(context().PassedEmpsFilter, " where empid in ('E1')");
    // Still the one call of the first build.
    EXPECT_EQ(routines->balanceCalls, 1);
}

// Closing the window lets go of what the build gathered for each employee,
// of the workbook and of the databases' prepared statements, though the
// window object stays (as the desktop keeps it).
TEST_F(ReturnBuild, ClosingTheWindowLetsGoOfTheBuild) {
    struct Listing : AnnexureIIRoutines {
        std::string ReturnYearlyEmpIds(ReturnBuilder&) override { return "'E1'"; }
    };
    setAnnexureIIRoutines(std::make_shared<Listing>());
    testing::addPayHead(dbs, {"101", "Basic", "T2-1-1"});
    CopyTableToTempDB("TDSSettings20162017");
    testing::addPayrollMonth(dbs, "201601",
                             {{"E1", {{"101", 1000}, {"DT30", 100}, {"GrossSalary", 1000}}}});
    challan(1, 100, {detail("E1", 1, 100)});
    FrmQuarterlyReturn& w = build(4);
    // The builder belongs to the window object, which `window` keeps after Unload, so this
    // reference can still be read below.
    ReturnBuilder& b = w.builder();
    // Checked before the window closes: the zeros expected afterwards prove a release only if
    // there was something to release.
    ASSERT_GT(b.SalaryRowByEmployee.Count(), 0);
    ASSERT_EQ(b.YearEmployeeIds, "'E1'");
    ASSERT_GT(w.fpSpread1.SheetCount(), 1);
    ASSERT_GT(dbs.temp->CachedStatementCount(), 0u);

    w.Unload();
    EXPECT_EQ(b.SalaryRowByEmployee.Count(), 0);
    EXPECT_EQ(b.ChallansAdded.Count(), 0);
    EXPECT_EQ(b.YearEmployeeIds, "");
    EXPECT_EQ(b.paymentDates("E1", 1), nullptr);
    // The grid drops the template's sheets and is left with a single one.
    EXPECT_EQ(w.fpSpread1.SheetCount(), 1);
    EXPECT_EQ(dbs.temp->CachedStatementCount(), 0u);
    EXPECT_EQ(dbs.company->CachedStatementCount(), 0u);
}

// The build needs no window: a builder over a grid of its own fills it as
// the window's load does, and writes the salary rows' progress into the
// label it is lent.
TEST_F(ReturnBuild, ABuilderFillsAGridOfItsOwnWithoutAWindow) {
    struct Listing : AnnexureIIRoutines {
        std::string ReturnYearlyEmpIds(ReturnBuilder&) override { return ""; }
    };
    setAnnexureIIRoutines(std::make_shared<Listing>());
    testing::addPayrollMonth(dbs, "201505",
                             {{"E1", {{"DT30", 10000}, {"GrossSalary", 90000}}},
                              {"E2", {{"DT30", 5000}, {"GrossSalary", 60000}}}});
    testing::addPayrollMonth(dbs, "201601", {{"E2", {{"DT30", 100}, {"GrossSalary", 1000}}}});
    challan(1, 15000, {detail("E1", 5, 10000, 9709, 291), detail("E2", 5, 5000)});
    // Its line is for January, so the first-quarter build must leave it out and the fourth-quarter
    // build below must show it.
    challan(2, 100, {detail("E2", 1, 100)}, {{"DepositDate", "2016-02-07"}});

    grid::Spread workbook{nullptr, "fpSpread1"};
    ReturnChoices choices;
    // The builder keeps a reference to `choices`, not a copy. The changes made below therefore
    // count for the next AttachData, and both arguments are declared first so that they outlive
    // it.
    ReturnBuilder builder(workbook, choices);
    // The fixture's cell() reads the window's grid, and there is no window in this test.
    auto text = [&](int sheet, int col, int row) {
        workbook.Sheet(sheet);
        return workbook.GetText(col, row);
    };
    auto rowCount = [&](int sheet) {
        workbook.Sheet(sheet);
        return workbook.MaxRows();
    };

    // AttachData fills in a template and does not load one; that is the caller's part, as is
    // reading the saved dates.
    workbook.LoadFromFile(os::joinPath(os::componentFolder(), "FormatQ4.ss7"));
    choices.QuarterNo = 1;
    choices.vMonthString = "201504,201505,201506";
    choices.vMonthStringForInQuery = "4,5,6";
    builder.loadPaymentDates();
    builder.AttachData();
    EXPECT_TRUE(builder.completed());
    // The serial the next challan would get, after one challan was written.
    EXPECT_EQ(builder.ChallanSerial, 2);
    EXPECT_EQ(text(2, 3, 9), "Quarter 1 (April-June)");
    ASSERT_EQ(rowCount(ret::sheet::Challans), 2);
    EXPECT_EQ(text(3, 1, 2) + "|" + text(3, 13, 2), "1|101");
    ASSERT_EQ(rowCount(ret::sheet::Deductees), 3);
    EXPECT_EQ(text(4, 5, 3) + "|" + text(4, 13, 3), "Emp E2|5000");

    // The builder stores a pointer to the label, so the label must live through the build.
    ui::Label progress{nullptr, "Label2"};
    // The first build deleted the model row of both sheets it added to, so the template is loaded
    // afresh before the second build.
    workbook.LoadFromFile(os::joinPath(os::componentFolder(), "FormatQ4.ss7"));
    choices.QuarterNo = 4;
    choices.vMonthString = "201601,201602,201603";
    choices.vMonthStringForInQuery = "1,2,3";
    builder.progressInto(progress);
    builder.AttachData();
    EXPECT_TRUE(builder.completed());
    EXPECT_EQ(progress.Caption(), "Arranging Salary(Qtr 4) Data E2, Emp E2");
    // Four heading rows and one employee met as a deductee.
    EXPECT_EQ(builder.SalaryLastRow, 5);
    EXPECT_EQ(text(ret::sheet::Salaries, 3, 5), "Emp E2");
    EXPECT_EQ(text(4, 5, 2) + "|" + text(4, 24, 2), "Emp E2|1");
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(ReturnBuild, WindowLoadGoesOnPastAMissingDatesTableOrTemplate) {
    // Makes the reading of the saved dates fail. The window shows that error and builds without
    // them.
    dbs.tds->ExecuteScript("DROP TABLE tbl_dates;");
    FrmQuarterlyReturn& w = build(2);
    ASSERT_EQ(prompts().size(), 1u);  // the engine's description, then the build
    EXPECT_EQ(cell(2, 3, 9), "Quarter 2 (July-September)");
    EXPECT_FALSE(w.mblProcessing);
    w.fpSpread1.Sheet(5);
    // The salary sheet is shown for the fourth quarter; this is the second.
    EXPECT_FALSE(w.fpSpread1.SheetVisible());
    w.Unload();

    os::setComponentFolder(dbs.folder.path());  // no template there
    FrmQuarterlyReturn& bare = build(1);
    // prompts() counts over the whole test: one for each of the two loads.
    EXPECT_EQ(prompts().size(), 2u);  // the dates table again; the template is not reported
    // With no template to fill, the load does not reach the point where a normal load clears this
    // flag, and the grid holds its one bare sheet.
    EXPECT_TRUE(bare.mblProcessing);
    EXPECT_EQ(bare.fpSpread1.SheetCount(), 1);
}

TEST_F(ReturnBuild, CtrlF6ShowsAllowDeleteAndChecksMarkCells) {
    FrmQuarterlyReturn& w = build(1);
    w.Show();
    // Ctrl together with Shift must do nothing: the key state has to be Ctrl alone.
    w.pressKey(ui::vbKeyF6, ui::vbCtrlMask | ui::vbShiftMask);
    EXPECT_FALSE(w.ChkDeleteAllowed.Visible());
    w.pressKey(ui::vbKeyF6, ui::vbCtrlMask);
    EXPECT_TRUE(w.ChkDeleteAllowed.Visible());

    // Called through the interface, as the checks do. The arguments run sheet, column, row, so 2,
    // 3, 12 is the TAN cell of the deductor sheet.
    ReturnErrorSink& sink = w;
    sink.markError(2, 3, 12, "Deductor", "Invalid TAN");
    w.fpSpread1.Sheet(2);
    // BackColor and CellNote read the cell chosen by Col and Row on the current sheet.
    w.fpSpread1.Col(3);
    w.fpSpread1.Row(12);
    EXPECT_EQ(w.fpSpread1.BackColor(), kErrorBackColor);
    EXPECT_EQ(w.fpSpread1.CellNote(), "Invalid TAN");
    ASSERT_EQ(w.markedErrors().size(), 1u);
    EXPECT_EQ(w.markedErrors()[0].nodeKey, "Deductor");
    w.CmdCancel.click();
    EXPECT_FALSE(w.Loaded());
}

// With the March-to-February year a month's salary is dated the last day of
// the month after it, and zero challans the last day of the statutory quarter.
TEST_F(ReturnBuild, MarchToFebruaryYearDatesTheFollowingMonth) {
    context().TdsMarchToFebSetting = true;
    // In this year March opens the year and belongs to 2015, while February closes it in 2016.
    for (const char* month : {"201503", "201512", "201602"})
        testing::addPayrollMonth(dbs, month, {{"E1", {{"DT30", 100}, {"GrossSalary", 1000}}}});
    challan(1, 300, {detail("E1", 3, 100), detail("E1", 12, 100), detail("E1", 2, 100)});
    window = std::make_unique<FrmQuarterlyReturn>();
    window->QuarterNo = 4;
    window->vMonthString = "201512,201601,201602";
    window->vMonthStringForInQuery = "12,1,2";
    window->Load();
    ASSERT_EQ(rows(4), 3);  // December and February belong to this quarter
    // December's salary is dated in January, and February's at the end of March.
    EXPECT_EQ(row(4, 2, 6, 14), "31/01/2016|31/01/2016");
    EXPECT_EQ(row(4, 3, 6, 14), "31/03/2016|31/03/2016");
    // Without its challan, March's tax goes under a zero challan that closes
    // the statutory quarter.
    dbs.tds->Execute("Delete * from DepositSalary20162017");
    // The lines are removed with their challans, so that March's tax counts as not deposited.
    dbs.tds->Execute("Delete * from DepositSalaryDetails20162017");
    // Set up by hand, because build() knows only the April-to-March month lists.
    window = std::make_unique<FrmQuarterlyReturn>();
    window->QuarterNo = 1;
    window->vMonthString = "201503,201504,201505";
    window->vMonthStringForInQuery = "3,4,5";
    window->Load();
    // Two rules meet here: the zero challan bears the end of the statutory quarter, June, and the
    // row under it the end of the month after March.
    EXPECT_EQ(row(3, 2, 1, 12), "1|30/06/2015");
    EXPECT_EQ(row(4, 2, 6, 13), "30/04/2015|100");
}

TEST_F(ReturnBuild, ExportedWorkbookReadsBackTheSameCells) {
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"DT30", 10000}, {"GrossSalary", 90000}}}});
    challan(1, 10000, {detail("E1", 5, 10000, 9709, 291)});
    FrmQuarterlyReturn& w = build(1);
    // A click on the window's face exports the whole workbook, to a private
    // temporary file (never a shared fixed path).
    w.Show();
    // The export picks its own file name, so the new file is found by comparing the folder before
    // and after the click.
    const std::vector<std::string> before = os::listFiles(os::privateTempFolder());
    w.userClick();
    std::string path;
    for (const std::string& name : os::listFiles(os::privateTempFolder()))
        if (name.ends_with(".xls") && std::find(before.begin(), before.end(), name) == before.end())
            path = os::joinPath(os::privateTempFolder(), name);
    ASSERT_FALSE(path.empty()) << "the click exported nothing";
    testing::TempFolder folder;
    auto sheets = xls::xlstest::readWithXlrd(path, folder.path());
    ASSERT_GE(sheets.size(), 4u);
    // The reader counts from 0: sheets[2] is sheet 3, rows.at(1) is row 2 and at(2) is column C.
    EXPECT_EQ(sheets[2].rows.at(1).at(2), "10000");
    // The grid shows this date as 07/06/2015.
    EXPECT_EQ(sheets[2].rows.at(1).at(11), "2015-06-07");
    EXPECT_EQ(sheets[3].rows.at(1).at(4), "Emp E1");
    EXPECT_EQ(sheets[3].rows.at(1).at(9), "9709");
    EXPECT_EQ(sheets[1].rows.at(25).at(2), "Company-K");

    // The checks above have already run by now, so a machine without LibreOffice still tests the
    // export with the first reader.
    if (!xls::xlstest::haveSoffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string outDir = os::joinPath(folder.path(), "csv");
    os::createFolders(outDir);
    // A second, independent reader. The profile of its own in the temporary folder keeps it apart
    // from the user's LibreOffice settings.
    auto r = os::spawnProcess(
        {"soffice", "-env:UserInstallation=file://" + os::joinPath(folder.path(), "lo"),
         "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):31,,76,1,,,,,,,,4",
         "--outdir", outDir, path});
    ASSERT_TRUE(r.started && r.exitStatus == 0);
    // Cuts the path down to the bare name; the converted file is then found by a name that
    // contains it, not one that equals it.
    std::string base = path.substr(path.find_last_of('/') + 1);
    base = base.substr(0, base.find_last_of('.'));
    std::string text;
    for (const auto& f : os::listFiles(outDir))
        if (f.find(base) != std::string::npos) text = os::readAllText(os::joinPath(outDir, f));
    EXPECT_NE(text.find("Emp E1"), std::string::npos);
    EXPECT_NE(text.find("9709"), std::string::npos);
}

}  // namespace
}  // namespace tds
