// The checks of a return workbook on a workbook window's grid and error tree:
// the field checks as a table of values and messages, the recording of a
// fault (mark, note, node key and text), and the three sheet validators with
// one fault planted at a time in an otherwise valid workbook.
#include "return_support/return_validation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/context.h"
#include "platform/os/clock.h"
#include "platform/vb/date.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"
#include "testing/ui_fixture.h"

namespace tds {
namespace {

// Gives a test a workbook window loaded from the return template, a validator bound to its grid,
// and a fixed year and clock. The valid... helpers fill a sheet with values that pass its checks;
// a test then overwrites a cell or two through put, runs a sheet validator and compares faults()
// with the exact list expected, order included.
class Validation : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        resetContext();
        Context& cx = context();
        cx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
        cx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
        cx.FinancialYearText = "2015-2016";
        // Today is fixed two and a half months after the year's end, so the two date modes can be
        // told apart: 01/04/2016 is not in the future, yet it lies outside the year.
        os::setClock([] { return vb::DateSerial(2016, 6, 15); });
        w = std::make_unique<FrmQuarterlyReturn>();
        // getenv returns null when the variable is unset, and a std::string must not be built from
        // null; the working directory is used then.
        const char* source = std::getenv("TDS_SOURCE_DIR");
        w->fpSpread1.LoadFromFile(std::string(source ? source : ".") + "/templates/FormatQ4.ss7");
        // The window is passed twice over: its grid is what gets read, and the window itself is
        // the sink, which is why recorded faults are read back from w. It must therefore exist
        // before the validator.
        v = std::make_unique<SubTDSValidation>(w->fpSpread1, *w);
    }
    // The clock and the context live outside the fixture, so they are put back here to keep this
    // year and date from reaching other tests. The base class is torn down last, mirroring SetUp.
    void TearDown() override {
        os::setClock(nullptr);
        resetContext();
        UiFixture::TearDown();
    }
    // Leaves the given sheet selected. References must be in capitals, as the column length is
    // found by comparing the second character with 'A': digits sort below it, so "C26" has one
    // letter and "AB12" two.
    void put(int sheet, const std::string& ref, const std::string& text) {
        w->fpSpread1.Sheet(sheet);
        const int col = ref[1] >= 'A' ? grid::Spread::ColLetterToNumber(ref.substr(0, 2))
                                      : grid::Spread::ColLetterToNumber(ref.substr(0, 1));
        const int row = std::stoi(ref.substr(ref[1] >= 'A' ? 2 : 1));
        // The sheet is grown first when the row lies beyond its end, so the text has a cell to go
        // to.
        if (row > w->fpSpread1.MaxRows()) w->fpSpread1.MaxRows(row);
        w->fpSpread1.SetText(col, row, text);
    }
    // The faults recorded so far as "cell: message".
    std::vector<std::string> faults() const {
        // Columns are turned back into letters, so a fault at column 3, row 26 reads "C26: ..."
        // and can be compared with the references the tests write.
        std::vector<std::string> out;
        for (const auto& e : w->markedErrors())
            out.push_back(grid::Spread::ColNumberToLetter(e.col) + std::to_string(e.row) + ": " +
                          e.text);
        return out;
    }
    // Fills column C of sheet 2, keyed by row. The values depend on each other: with "Company-K"
    // in row 26 the PAO code in row 44 has to stay blank, and "No" in row 61 means that no earlier
    // receipt number is needed in row 62.
    void validDeductor() {
        const std::pair<int, const char*> cells[] = {{9, "Quarter 4 (January-March)"},
                                                     {10, "Kestrel Mills"},
                                                     {11, "Head office"},
                                                     {12, "PNEK01234E"},
                                                     {14, "AAACK1234K"},
                                                     {16, "1 Mill Road"},
                                                     {21, "9 - DELHI"},
                                                     {22, "110001"},
                                                     {23, "tax@kestrel.in"},
                                                     {26, "Company-K"},
                                                     {30, "R. Iyer"},
                                                     {31, "Manager"},
                                                     {32, "1 Mill Road"},
                                                     {37, "9 - DELHI"},
                                                     {38, "110001"},
                                                     {43, "Delhi"},
                                                     {50, "9811111111"},
                                                     {51, "ABCPI1234K"},
                                                     {61, "No"}};
        for (auto [row, text] : cells) put(2, "C" + std::to_string(row), text);
    }
    void validChallan(int row = 2) {
        const std::string r = std::to_string(row);
        const std::pair<const char*, const char*> cells[] = {
            {"A", "1"},       {"B", "192"},        {"C", "1000"}, {"D", "0"},    {"E", "30"},
            {"F", "0"},       {"G", "0"},          {"H", "200"},  {"I", "1230"}, {"J", "C1"},
            {"K", "0510308"}, {"L", "07/06/2015"}, {"M", "101"},  {"N", "No"}};
        for (auto [col, text] : cells) put(3, std::string(col) + r, text);
    }
    // J, K and L add up to the total in M (1000 + 0 + 30 = 1030), and the deposited amount in R
    // does not exceed it. X holds the employee serial number, which a fourth quarter return
    // requires.
    void validDeductee(int row = 2) {
        const std::string r = std::to_string(row);
        const std::pair<const char*, const char*> cells[] = {
            {"A", "1"},      {"B", "192"},        {"C", "2"},     {"D", "ABCPR1234K"},
            {"E", "Emp E1"}, {"F", "31/05/2015"}, {"G", "90000"}, {"J", "1000"},
            {"K", "0"},      {"L", "30"},         {"M", "1030"},  {"N", "31/05/2015"},
            {"R", "1030"},   {"X", "1"}};
        for (auto [col, text] : cells) put(4, std::string(col) + r, text);
    }
    // Form type 1 is the one for which ValidateSection insists on section 192, matching the "192"
    // that the helpers put into both detail sheets.
    void runAll() {
        ValidateDeducterSheet(*v, 1, w->Label1, w->Label2);
        ValidateChallanSheet(*v, 1, w->Label1, w->Label2);
        ValidateDeducteeSheet(*v, 1, w->Label1, w->Label2);
    }

    // Declared before the validator because members are destroyed in reverse order: v keeps
    // references into the window and has to go first.
    std::unique_ptr<FrmQuarterlyReturn> w;
    std::unique_ptr<SubTDSValidation> v;
};

// The template's labels name the cells as the checks read them.
TEST_F(Validation, TemplateLabelsNameTheCellsTheChecksRead) {
    // The deductor labels stand in column B, beside the values in column C; the deductee labels
    // are the headings in row 1. If the template's rows or columns moved, the validators would
    // read the wrong cells, and this table shows which one.
    const struct {
        int sheet, col, row;
        const char* label;
    } cases[] = {
        {ret::sheet::Deductor, 2, 44, "PAO code"},
        {ret::sheet::Deductor, 2, 45, "DDO code"},
        {ret::sheet::Deductor, 2, 46, "Ministry name"},
        {ret::sheet::Deductor, 2, 47, "Other ministry name (when the ministry is Others-99)"},
        {ret::sheet::Deductees, ret::deductee::GrossingUp, 1,
         "Grossing up indicator (blank for salaries)"},
        {ret::sheet::Deductees, ret::deductee::Rate, 1, "Rate of deduction (without %)"},
        {ret::sheet::Deductees, ret::deductee::Deposited, 1, "Total tax deposited"},
    };
    for (const auto& c : cases) {
        w->fpSpread1.Sheet(c.sheet);
        EXPECT_EQ(w->fpSpread1.GetText(c.col, c.row), c.label) << c.sheet << ":" << c.row;
    }
}

TEST_F(Validation, FieldChecksRecordTheirFirstFailingMessage) {
    using Check = std::function<void(SubTDSValidation&, const std::string&)>;
    // The lambdas give checks with different parameters one shape, so a single table can drive
    // them all. The last argument is what separates the two date checks: false compares with
    // today, true with the year.
    const Check date = [](auto& v, auto& s) { v.ValidateDate(s, "C20", "X", 1, false); };
    const Check dateInYear = [](auto& v, auto& s) { v.ValidateDate(s, "C20", "X", 1, true); };
    // ValidateAmount takes a reference it may write to, while the table's value is const, so it
    // works on a copy. The value written back is tested separately at the end.
    const Check amount = [](auto& v, auto& s) {
        std::string a = s;
        v.ValidateAmount(a, "C20", "X", 1, false);
    };
    const Check amountNeg = [](auto& v, auto& s) {
        std::string a = s;
        v.ValidateAmount(a, "C20", "X", 1, true);
    };
    const Check bsr = [](auto& v, auto& s) { v.ValidateBSRCode(s, "C20", "X", 1); };
    const Check tan = [](auto& v, auto& s) { v.ValidateTAN(s, "C20", "X"); };
    const Check pan = [](auto& v, auto& s) { v.ValidatePAN(s, "C20", "X", 1); };
    const Check state = [](auto& v, auto& s) { v.ValidateStateCode(s, "C20", "X"); };
    const Check period = [](auto& v, auto& s) { v.ValidatePeriod(s, "C20", "X"); };
    const Check reason = [](auto& v, auto& s) { v.ValidateReasonCode(s, "C20", "X"); };
    const Check section = [](auto& v, auto& s) { v.ValidateSection(s, "C20", "X", 1); };
    const Check challanNo = [](auto& v, auto& s) { v.ValidateChallanNo(s, "C20", "X", 1); };
    const Check name = [](auto& v, auto& s) { v.ValidateDeducteeName(s, "C20", "X", 1); };
    const Check code = [](auto& v, auto& s) { v.ValidateDeducteeCode(s, "C20", "X", 1); };
    const Check rate = [](auto& v, auto& s) { v.ValidateRate(s, "C20", "X", 1); };
    const std::string bsr6 =
        "Invalid BSR Code : Must be Seven Digits. If BSR code starts with Zero, Please put single "
        "quote (') before putting the BSR code in Excel Sheet.";
    // Points to its check instead of holding a copy of the std::function; the lambdas above
    // outlive the table.
    struct Case {
        const Check* check;
        const char* value;
        std::string message;  // "" for none
    };
    // Many rows sit on either side of a limit. With today at 15/06/2016 that date passes and the
    // next day fails; state codes 36 and 99 pass, 37 and 00 fail. Other rows fix the order of
    // tests: "051 308" has seven characters but is reported for its space, and "01.04.2015" for
    // its dots although its length is right.
    const Case cases[] = {
        {&date, "01.04.2015", "Invalid Date : Dots not allowed"},
        {&date, "01\\04\\2015", "Invalid Date : '\\' not allowed"},
        {&date, "1/4/2015",
         "Invalid Date : Date Format Should be like 01/04/2015. If Date not present because of "
         "Nil Challan, it must be last date of the quarter."},
        {&date, "",
         "Invalid Date : Date Format Should be like 01/04/2015. If Date not present "
         "because of Nil Challan, it must be last date of the quarter."},
        {&date, "31/02/2016", "Invalid Date : Invalid Format"},
        {&date, "15/06/2016", ""},
        {&date, "16/06/2016", "Invalid Date : Date greater than todays date"},
        {&date, "31/03/2015",
         "Invalid Date : Date less than Financial Year Date - i.e.,01/04/2015"},
        {&dateInYear, "01/04/2015", ""},
        {&dateInYear, "31/03/2016", ""},
        {&dateInYear, "31/03/2015", "Invalid Date : Not in a Financial Year"},
        {&dateInYear, "01/04/2016", "Invalid Date : Not in a Financial Year"},
        {&amount, "", ""},
        {&amount, "-5", "Invalid Amount : Amount in Negative"},
        {&amountNeg, "-5", ""},
        {&amount, "12a", "Invalid Amount : Please rectify the Amount"},
        {&amountNeg, "12a", "Invalid Amount : Please rectify the Amount"},
        {&amount, " 12.50 ", ""},
        {&bsr, "", "Invalid BSR Code : It cannot be left Blank"},
        {&bsr, "051 308", "Invalid BSR Code : No spaces allowed"},
        {&bsr, "123456", bsr6},
        {&bsr, "12345", "Invalid BSR Code : Must be Seven Digits."},
        {&bsr, "12345678", "Invalid BSR Code : Must be Seven Digits."},
        {&bsr, "ABCDEFG", ""},
        {&tan, "", ""},
        {&tan, "123ABCDEFG", "Invalid TAN : First three character cannot be numeric"},
        {&tan, "AB1CDEFGHI", ""},
        {&tan, "12ABCDEFGH", ""},
        {&tan, "AB CDEFGHI", "Invalid TAN : No spaces allowed"},
        {&tan, "ABCDEFGHI", "Invalid TAN : Must be 10 Digits"},
        {&pan, "", ""},
        {&pan, "ABCDE 234F", "Invalid PAN : No spaces allowed"},
        {&pan, "ABCDE1234", "Invalid PAN : Must be 10 Digits"},
        {&pan, "1234567890", ""},
        {&state, "", ""},
        {&state, "99", ""},
        {&state, "35", ""},
        {&state, "36 - TELANGANA", ""},
        {&state, "9 - DELHI", ""},
        {&state, "37", "Invalid State Code : Choose from the List"},
        {&state, "00", "Invalid State Code : Choose from the List"},
        {&state, "AB", "Invalid State Code : Choose from the List"},
        {&period, "QUARTER 2 (JULY-SEPTEMBER)", ""},
        {&period, "Quarter 2", "Invalid Period : Please select a period from the list"},
        {&period, "", "Invalid Period : Please select a period from the list"},
        {&reason, "", ""},
        {&reason, "C", ""},
        {&reason, "Y", ""},
        {&reason, "c", "Invalid Value : Should be A or B Or C or Y"},
        {&section, "192", ""},
        {&section, "194", "Invalid Section : Should be 192"},
        {&challanNo, "", "Invalid Challan No : Challan No. cannot be left blank"},
        {&challanNo, "7", ""},
        {&name, "", "Invalid Deductee Name : It cannot be left blank"},
        {&code, "", ""},
        {&rate, "abc", ""},
    };
    // Faults are marked on the current sheet, so one has to be chosen before the checks run.
    w->fpSpread1.Sheet(2);
    // All cases share one window and one cell, and their faults pile up. Each case is therefore
    // judged by the growth of the list and by its last entry, not by the whole list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const size_t before = w->markedErrors().size();
        (*c.check)(*v, c.value);
        if (c.message.empty()) {
            EXPECT_EQ(w->markedErrors().size(), before);
        } else {
            // Must be an ASSERT: if nothing was recorded, the next line would otherwise read the
            // wrong entry, or call back() on an empty list.
            ASSERT_EQ(w->markedErrors().size(), before + 1);
            EXPECT_EQ(w->markedErrors().back().text, c.message);
        }
    }
    // The one value that a check changes: an empty amount comes back as "0" in the caller's own
    // variable.
    std::string blank;
    v->ValidateAmount(blank, "C20", "X", 1, false);
    EXPECT_EQ(blank, "0");
}

TEST_F(Validation, AFaultMarksItsCellAndListsItUnderItsSheet) {
    Context& cx = context();
    w->fpSpread1.Sheet(2);
    // AB is column 28 (26 + 2), so the sheet needs at least that many columns for the faults
    // below.
    w->fpSpread1.MaxCols(30);
    v->AddValidationError("C26", "Deducter", "Invalid Deducter Status.");
    v->AddValidationError("AB12", "Deducter", "first");
    v->AddValidationError("AB12", "Deducter", "second");
    EXPECT_TRUE(cx.ReturnErrorsFound);
    ui::Node* sheetNode = w->TVErrors.findKey("Qelvar002");
    ASSERT_NE(sheetNode, nullptr);
    EXPECT_EQ(sheetNode->Text(), w->fpSpread1.SheetName() + " errors");
    // The key is sheet 002, column 00003, row 00026 after the prefix. findKey returns null for an
    // unknown key, so the node is asserted before its text is read.
    ASSERT_NE(w->TVErrors.findKey("Qelvar0020000300026"), nullptr);
    EXPECT_EQ(w->TVErrors.findKey("Qelvar0020000300026")->Text(),
              "Row No : 26, Col No : C : Invalid Deducter Status.");
    // A second fault on one cell: the note changes, the node keeps the first.
    ui::Node* ab = w->TVErrors.findKey("Qelvar0020002800012");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->Text(), "Row No : 12, Col No : AB : first");
    // Three faults, but only two cells and so two nodes; the repeated one on AB12 added none.
    EXPECT_EQ(sheetNode->Children(), 2);
    // Column and row choose the cell whose note and colour are then read.
    w->fpSpread1.Col(28);
    w->fpSpread1.Row(12);
    EXPECT_EQ(w->fpSpread1.CellNote(), "second");
    EXPECT_EQ(w->fpSpread1.BackColor(), kErrorBackColor);
    // "12" has no column letter, so splitCell refuses it with an error instead of recording a
    // fault.
    EXPECT_THROW(v->AddValidationError("12", "Deducter", "x"), vb::VbError);

    // A fault on another sheet opens a second root, placed after the first.
    w->fpSpread1.Sheet(3);
    v->AddValidationError("K5", "ChallanDetails", "x");
    EXPECT_EQ(w->TVErrors.roots().size(), 2u);
    EXPECT_EQ(w->TVErrors.roots()[1]->Text(), "ChallanDetails errors");
}

// Shows the shift from sheet positions, which count from 1, to block indexes, which count from 0
// at the block's corner. Cell K2 is in the block's first row and eleventh column, hence
// block[0][10]. Both sizes are asserted first because the last line indexes without a bounds
// check.
TEST_F(Validation, BlockReadIsRowsByColumns) {
    w->fpSpread1.Sheet(3);
    w->fpSpread1.SetText(11, 2, "K2");
    const auto block = v->GetSpreadBlock("A2:N11");
    ASSERT_EQ(block.size(), 10u);
    ASSERT_EQ(block[0].size(), 14u);
    EXPECT_EQ(block[0][10], "K2");
}

// The other sheet tests rest on this one: a planted fault can be told apart only if the helpers'
// values cause none themselves. All three validators run on one window, so the flag must still be
// down after the last.
TEST_F(Validation, AValidWorkbookHasNoFault) {
    validDeductor();
    validChallan();
    validDeductee();
    runAll();
    EXPECT_EQ(faults(), std::vector<std::string>{});
    EXPECT_FALSE(context().ReturnErrorsFound);
}

TEST_F(Validation, AnEmptyDeductorSheetInItsOrder) {
    w->fpSpread1.Sheet(2);
    // The whole range is cleared, so no text from the template can hide a missing value.
    for (int r = 9; r <= 62; ++r) w->fpSpread1.SetText(3, r, "");
    ValidateDeducterSheet(*v, 1, w->Label1, w->Label2);
    EXPECT_EQ(w->Label1.Caption(), "Verifying Deducter Details");
    std::vector<std::string> cells;
    for (const auto& e : w->markedErrors())
        cells.push_back(grid::Spread::ColNumberToLetter(e.col) + std::to_string(e.row));
    // The order is part of what is expected, and it is not the order of the rows: the status in
    // C26 comes first, C43 follows C61, and C51 precedes C50. Cells that may stay blank here, such
    // as the email address in C23 and the PAO code in C44, are absent from the list.
    EXPECT_EQ(cells, (std::vector<std::string>{"C26", "C9", "C10", "C11", "C12", "C14", "C16",
                                               "C21", "C22", "C30", "C31", "C32", "C37", "C38",
                                               "C61", "C43", "C51", "C50"}));
}

TEST_F(Validation, DeductorFaultsOneAtATime) {
    // Pairs of row and text, written into column C over the valid values.
    struct Case {
        std::vector<std::pair<int, const char*>> cells;
        std::vector<std::string> faults;
    };
    // A designation of 20 characters passes and one of 21 fails. A mobile number can break two
    // tests: "12345" is recorded twice, "12345-6789", ten characters long but with a dash, once.
    // "ABCP11234K" also has ten characters, but a digit stands where the valid PAN has its fifth
    // letter. Lower-case "company-k" is still recognised, as the PAO code message shows.
    const Case cases[] = {
        {{{26, "Trust"}}, {"C26: Invalid Deducter Status."}},
        {{{26, "company-k"}, {44, "P1"}},
         {"C44: PAO code should be blank if deducter type is COMPANY-K"}},
        {{{31, "12345678901234567890"}}, {}},
        {{{31, "123456789012345678901"}},
         {"C31: Length of Designation Cannot be more than 20 characters"}},
        {{{61, "Yes"}, {62, "12345678901234"}},
         {"C62: Please mention 15 digit Receipt No. of earlier statement filed for Form "}},
        {{{61, "YES"}, {62, "1"}}, {}},
        {{{26, "Central Govt.-A"}, {44, "P"}, {45, "D"}, {46, "Others-99"}},
         {"C47: Ministry Other Name should be provided if Ministry Name is Other"}},
        {{{26, "Central Govt.-A"}, {44, "P"}, {45, "D"}, {46, "OTHERS-99"}}, {}},
        {{{26, "Statutory body (State Govt.)-E"}},
         {"C46: Ministry Name can not be blank if deducter type is STATUTORY BODY (STATE "
          "GOVT.)-E"}},
        {{{26, "Autonomous body (Central Govt.)-G"}}, {}},
        {{{50, "12345"}}, {"C50: Mobile must be of 10 digit", "C50: Mobile must be 10 Digit"}},
        {{{50, "12345-6789"}}, {"C50: Mobile must be of 10 digit"}},
        {{{22, "11000"}}, {"C22: Deducter - Pincode can not be left blank"}},
        {{{38, "1100 1"}},
         {"C38: Person Responsible for Deduction - Pincode can not be left blank"}},
        {{{23, "tax@kestrelin"}}, {"C23: Email Address not in proper format"}},
        {{{39, "tax.kestrel.in"}}, {"C39: Email Address not in proper format"}},
        {{{21, "36 - TELANGANA"}, {37, "99"}}, {}},
        {{{51, "ABCP11234K"}}, {"C51: PAN of Responsible Person structure not ok"}},
        {{{12, "123ABCDEFG"}}, {"C12: Invalid TAN : First three character cannot be numeric"}},
        {{{14, "AAACK 234K"}}, {"C14: Invalid PAN : No spaces allowed"}},
        {{{9, "Quarter 5"}}, {"C9: Invalid Period : Please select a period from the list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.empty() ? "none" : c.faults[0]);
        // Run again for each case to get a new window, so faults() holds only what this case
        // records.
        SetUp();
        validDeductor();
        for (auto [row, text] : c.cells) put(2, "C" + std::to_string(row), text);
        ValidateDeducterSheet(*v, 1, w->Label1, w->Label2);
        EXPECT_EQ(faults(), c.faults);
    }
}

TEST_F(Validation, ChallanFaultsOneAtATime) {
    // The opening that the mismatch messages share; each case adds the amounts it expects to see
    // listed.
    const std::string gross =
        "Challan Gross Amount must be equal to the total of Challan Income Tax, Surcharge, Edu. "
        "Cess, Interest & Others. In this case Challan Income Tax - ";
    struct Case {
        std::vector<std::pair<const char*, const char*>> cells;  // row 2
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {{{"A", ""}}, {"A2: Challan Sr No. not Present."}},
        {{{"A", "-1"}}, {}},
        {{{"B", "194"}}, {"B2: Invalid Section : Should be 192"}},
        {{{"I", "1240"}},
         {"I2: " + gross +
          "1000, Surcharge - 0, Edu. Cess - 30 , Interest - 0  & Others - 0, "
          "Fee - 200"}},
        {{{"H", ""}, {"I", "1030"}}, {}},
        {{{"H", ""}, {"I", "1110"}, {"C", "100"}, {"E", "3"}, {"D", ""}, {"F", ""}, {"G", ""}},
         {"I2: " + gross + "100, Surcharge - 0, Edu. Cess - 3 , Interest - 0  & Others - 0"}},
        {{{"C", "1000.50"}, {"I", "1230.5"}},
         {"C2: Challan - Income Tax can not be in decimals. In this case it is 1000.5",
          "I2: Challan - Total Tax Amount can not be in decimals. In this case it is 1230.5"}},
        {{{"K", "51030"}}, {"K2: Invalid BSR Code : Must be Seven Digits."}},
        {{{"K", "51030"}, {"N", "yes"}}, {}},
        {{{"L", "07/06/2017"}}, {"L2: Invalid Date : Date greater than todays date"}},
        {{{"M", ""}}, {"M2: Invalid Challan No : Challan No. cannot be left blank"}},
        {{{"N", "Maybe"}}, {"N2: Invalid Entry : It should be Yes, No or Blank"}},
        {{{"N", "Y"}, {"K", ""}}, {"K2: Invalid BSR Code : It cannot be left Blank"}},
        // A nil challan of the fourth quarter.
        {{{"C", "0"}, {"E", "0"}, {"H", "0"}, {"I", "0"}, {"K", ""}, {"L", "31/03/2016"}}, {}},
        {{{"C", "0"}, {"E", "0"}, {"H", "0"}, {"I", "0"}, {"L", "30/09/2015"}},
         {"K2: If Gross Amount of a challan is Zero, BSR Code must be blank.",
          "L2: If Gross Amount of a challan is Zero, date of deposit must be last date of the "
          "quarter."}},
        {{{"I", "-20"}, {"C", "-20"}, {"E", ""}, {"H", ""}},
         {"C2: Invalid Amount : Amount in Negative", "I2: Invalid Amount : Amount in Negative",
          "K2: If Gross Amount of a challan is Zero, BSR Code must be blank."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.empty() ? "none" : c.faults[0]);
        SetUp();
        // The challan cases need the deductor sheet as well: its period in C9 gives the quarter
        // whose last day a nil challan must carry.
        validDeductor();
        validChallan();
        for (auto [col, text] : c.cells) put(3, std::string(col) + "2", text);
        ValidateChallanSheet(*v, 1, w->Label1, w->Label2);
        EXPECT_EQ(faults(), c.faults);
    }
}

// A blank row ends the challan walk when the eleven rows from it are blank;
// the deductee walk looks only as far as the first row of the next block.
TEST_F(Validation, EachWalkLooksAheadAsFarAsItsSheetAsks) {
    validDeductor();
    validChallan(2);
    // Emptying column B alone makes the row count as blank, whatever its other cells hold.
    put(3, "B2", "");  // a blank row with a challan further down: passed over
    validChallan(9);
    put(3, "A9", "");
    // Rows 10 to 19 are blank, ten in all, so the eleven rows looked at from row 10 still include
    // this one. The missing serial number in A20 proves that it was reached.
    validChallan(20);  // after ten blank rows: still checked
    put(3, "A20", "");
    // Rows 21 to 31 are eleven blank rows, so the walk stops at row 21 and the missing A32 goes
    // unreported.
    validChallan(32);  // after eleven blank rows: never reached
    put(3, "A32", "");
    ValidateChallanSheet(*v, 1, w->Label1, w->Label2);
    EXPECT_EQ(faults(), (std::vector<std::string>{"A9: Challan Sr No. not Present.",
                                                  "A20: Challan Sr No. not Present."}));
    // The label keeps the last row checked; the blank rows after it do not change it.
    EXPECT_EQ(w->Label2.Caption(), "Row No. [ChallanDetails:20]");

    // A new window, so the challan faults above do not count towards the deductee walk.
    SetUp();
    validDeductor();
    for (int r = 2; r <= 10; ++r) validDeductee(r);
    // This row lacks a name, so it would be reported if the walk got this far. An empty fault list
    // therefore shows that it did not.
    validDeductee(13);  // B11 and B12 blank: the walk ends at row 11
    put(4, "E13", "");
    ValidateDeducteeSheet(*v, 1, w->Label1, w->Label2);
    EXPECT_EQ(faults(), std::vector<std::string>{});
    EXPECT_EQ(w->Label2.Caption(), "Row No. [ Deductee : 10 ]");
}

TEST_F(Validation, DeducteeFaultsOneAtATime) {
    struct Case {
        // A column letter alone stands for row 2; a longer entry such as "B3" is a full reference.
        std::vector<std::pair<const char*, const char*>> cells;  // row 2
        std::vector<std::string> faults;
        // Cases that name no period get the fourth quarter, in which the employee serial number in
        // X is compulsory.
        const char* period = "Quarter 4 (January-March)";
    };
    // Changing one cell can break two rules: M at 1000 no longer matches J + K + L = 1030 and is
    // also below the 1030 deposited in R. With R at 1200 the sum still holds and only the deposit
    // is reported. When the tax cells are blank, the date in N may be blank too. An empty X is a
    // fault in the fourth quarter but not in the second.
    const Case cases[] = {
        {{{"A", ""}}, {"A2: Challan Sr. No. not Specified"}},
        {{{"M", "1000"}},
         {"M2: Total TDS Must be equal to total of Income Tax, Surcharge and Edu. Cess",
          "R2: TDS Deposited can not be greater than TDS Deducted."}},
        {{{"R", "1200"}}, {"R2: TDS Deposited can not be greater than TDS Deducted."}},
        {{{"R", ""}}, {}},
        {{{"J", ""}, {"L", ""}, {"M", ""}, {"R", ""}, {"N", ""}}, {}},
        {{{"N", "31/03/2015"}}, {"N2: Invalid Date : Not in a Financial Year"}},
        {{{"O", "10%"}}, {"O2: Rate can not contain Percentage (%) sign"}},
        {{{"O", "10"}}, {}},
        {{{"I", "N"}},
         {"I2: Invalid GrossingUp Indicator : It should be Blank for Form24, Form 26 & 27E "
          "(TCS)"}},
        {{{"P", "D"}}, {"P2: Invalid Value : Should be A or B Or C or Y"}},
        {{{"E", ""}}, {"E2: Invalid Deductee Name : It cannot be left blank"}},
        {{{"D", "ABC"}}, {"D2: Invalid PAN : Must be 10 Digits"}},
        {{{"F", "1/5/2015"}},
         {"F2: Invalid Date : Date Format Should be like 01/04/2015. If Date not present because "
          "of Nil Challan, it must be last date of the quarter."}},
        {{{"G", "-5"}}, {"G2: Invalid Amount : Amount in Negative"}},
        {{{"X", ""}},
         {"X2: Corresponding Employee Sr. No. must be entered in case of salary fourth quarter "
          "return."}},
        {{{"X", ""}}, {}, "Quarter 2 (July-September)"},
        // A period without a quarter number is not the fourth quarter; the
        // later rows are still checked.
        {{{"X", ""}, {"B3", ""}}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.empty() ? "none" : c.faults[0]);
        SetUp();
        validDeductor();
        // Replaces the helper's period before the deductee sheet is checked, as the rule for X
        // depends on it.
        put(2, "C9", c.period);
        validDeductee(2);
        for (auto [col, text] : c.cells) {
            const std::string ref = col;
            put(4, ref.size() == 1 ? ref + "2" : ref, text);
        }
        ValidateDeducteeSheet(*v, 1, w->Label1, w->Label2);
        EXPECT_EQ(faults(), c.faults);
    }
}

// Only C9 of the deductor sheet is written, since the deductor validator does not run here. Row 2
// is valid and row 3 lacks its name, so the single fault at E3 proves that the walk went on past
// the first row without a period.
TEST_F(Validation, DeducteeRowsAfterABlankPeriodAreStillChecked) {
    put(2, "C9", "");
    validDeductee(2);
    validDeductee(3);
    put(4, "E3", "");
    ValidateDeducteeSheet(*v, 1, w->Label1, w->Label2);
    EXPECT_EQ(faults(),
              std::vector<std::string>{"E3: Invalid Deductee Name : It cannot be left blank"});
    // Row 3 is the last one filled, so the progress label must stop there.
    EXPECT_EQ(w->Label2.Caption(), "Row No. [ Deductee : 3 ]");
}

}  // namespace
}  // namespace tds
