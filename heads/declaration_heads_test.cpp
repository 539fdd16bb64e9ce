/*
 * Checks the declaration-head catalogue against a hand-written copy of it, and checks the caption
 * look-up that completes rows 73 to 82. Each test starts from the fixture's databases, inserts the
 * pay heads and settings rows it needs, and then calls FillDeclarationHeads or
 * GetEarningAliasForTDSCode, which find those databases through the context. The expected list
 * stands apart from the code that fills the table, so a changed caption, code or group must be
 * changed in both places. The last test changes the context's year, so the context is reset after
 * each test.
 */
#include "heads/declaration_heads.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using testing::insertRow;

// One catalogue row as the test expects it. The row number is written out and not taken from the
// array position, so it serves both as the index into the table and as the label in a failure
// message.
struct ExpectedRow {
    int no;
    const char* code;
    const char* caption;  // rows 73 to 82: the fixed text, without an alias
    const char* group;
};

// The catalogue as users know it, row by row.
const ExpectedRow kExpected[] = {
    {1, "T2-2-1U", "Rent Paid by Employee (HRA)", "Earnings"},
    {2, "T3", "Interest Paid for House Property ", "Earnings"},
    {3, "T6-4", "Interest on NSC VIII", "Earnings"},
    {4, "T6-18", "Other Incomes", "Earnings"},
    {5, "T2-1-30", "Income From Previous Employer(Taxable)", "Earnings"},
    {6, "T2-1-30TDS", "Income From Previous Employer(TDS)", "Earnings"},
    {7, "T14-1-2", "Recognized Provident Fund (80C)", "Investments"},
    {8, "T14-1-3", "15 Year Public Provident Fund (80C)", "Investments"},
    {9, "T14-1-4", "Post Office Saving Bank (80C)", "Investments"},
    {10, "T14-1-5", "ULIP of Unit Trust of India  (80C)", "Investments"},
    {11, "T14-1-6", "Annuity Plan of LIC (80C)", "Investments"},
    {12, "T14-1-8", "Notified units of Mutual Fund or UTI (80C)", "Investments"},
    {13, "T14-1-9", "Home Loan Account of (National Housing Bank) (80C)", "Investments"},
    {14, "T14-1-10", "FixedDeposit (80C)", "Investments"},
    {15, "T14-1-11", "Purchase / Construction of a residential property (80C)", "Investments"},
    {16, "T14-1-16", "Jeevan Dhara (Annuity Plan of LIC) (80C)", "Investments"},
    {17, "T14-1-17", "Jeevan Akshay (80C)", "Investments"},
    {18, "T14-1-18", "Group Insurance Scheme", "Investments"},
    {19, "T14-1-20", "Housing Finance Scheme", "Investments"},
    {20, "T14-1-21", "Life Insurance Premium", "Investments"},
    {21, "T14-1-24", "NSC VIII Purchase (80C)", "Investments"},
    {22, "T14-1-25", "Investment in Infrastructure (80C)", "Investments"},
    {23, "T14-1-31", "Education Expenses(Tution Fees) (80C)", "Investments"},
    {24, "T14-1-26", "User Defined Saving 1 (80C)", "Investments"},
    {25, "T14-1-27", "User Defined Saving 2 (80C)", "Investments"},
    {26, "T14-1-28", "User Defined Saving 3 (80C)", "Investments"},
    {27, "T14-1-29", "User Defined Saving 4 (80C)", "Investments"},
    {28, "T14-1-30", "User Defined Saving 5 (80C)", "Investments"},
    {29, "T11-30", "Pension Fund (80CCC)", "Investments"},
    {30, "T11-31", "80CCD(Employees Contribution)", "Investments"},
    {31, "T11-34", "80CCD(Employer Contribution)", "Investments"},
    {32, "T11-37", "80CCD (1B) NPS", "Investments"},
    {33, "T11-33", "80CCG(Equity Saving Scheme)", "Investment"},
    {34, "T11-2(OwnMediclaim)", "Mediclaim (80D)-Own", "Donations/Mediclaim"},
    {35, "T11-2(SeniorCitizenMediclaim)", "Mediclaim (80D)-Senior Citizen", "Donations/Mediclaim"},
    {36, "T11-2(OthersMediclaim)", "Mediclaim (80D)-Others", "Donations/Mediclaim"},
    {37, "T11-3(AmountDeposited)", "Section (80DD)-Amount Paid", "Donations/Mediclaim"},
    {38, "T11-3(AmountExpended)", "Section (80DD)-Amount incurred as expenditure",
     "Donations/Mediclaim"},
    {39, "T11-4(AmountSpent)", "Section (80DDB)-Amount Paid", "Donations/Mediclaim"},
    {40, "T11-4(InsuranceRecieved)", "Section (80DDB)-Insurance recieved", "Donations/Mediclaim"},
    {41, "T11-5(LoanAndInterest)",
     "Section (80E)-repayment of interest on loan taken for higher education",
     "Donations/Mediclaim"},
    {42, "T11-6-1", "Section (80G)-Any contribution eligible for 100%", "Donations/Mediclaim"},
    {43, "T11-6-22", "Section (80G)-Any contribution eligible for 50%", "Donations/Mediclaim"},
    {44, "T11-6-7", "Section (80GG)Deduction ", "Donations/Mediclaim"},
    {45, "T11-9", "Section (80GGC)Donation to political parties ", "Donations/Mediclaim"},
    {46, "T11-35", "Section (80TTA)Interest on Savings Account", "Donations/Mediclaim"},
    {47, "T2-3-15INTC", "Perquistes Loan Interest", "Perks"},
    {48, "T2-3-15INTR", "Perquistes Loan Interest Paid by employee", "Perks"},
    {49, "T2-3-10Charged", "Movable Asset(Taxable)", "Perks"},
    {50, "T2-3-10Received", "Movable Asset(Received from employee)", "Perks"},
    {51, "T2-3-11Charged", "Transfer of movable Asset(Taxable)", "Perks"},
    {52, "T2-3-11Received", "Movable Asset(Received from employee)", "Perks"},
    {53, "T2-3-5Charged", "Gas,Electricity,Energy(Taxable)", "Perks"},
    {54, "T2-3-5Received", "Gas,Electricity,Energy(Received from employee)", "Perks"},
    {55, "T2-3-14Charged", "Free Education(Taxable)", "Perks"},
    {56, "T2-3-14Received", "Free Education(Received from employee)", "Perks"},
    {57, "T2-3-30Charged", "LTA(Taxable)", "Perks"},
    {58, "T2-3-30Received", "LTA(Received from employee)", "Perks"},
    {59, "T2-3-30TaxFree", "LTA(Tax Free)", "Perks"},
    {60, "T2-3-34", "Perquistes Met By Employer(Taxable)", "Perks"},
    {61, "T2-3-17", "Any Other 1 Perks(Taxable)", "Perks"},
    {62, "T2-3-1RentPaid", "Rent Free Accomdation(Rent Received from employee)", "Perks"},
    {63, "HRARent_Exemption", "HRA Rent Exemption(Manually)", "Earnings"},
    {64, "TA_Exemption", "Transport Allownace Exemption(Manually)", "Earnings"},
    {65, "GR_TaxFree", "Gratuity TaxFree", "Earnings"},
    {66, "MedFullExmp", "Medical Reimbursement Exemption(Limit 15000 Check)", "Earnings"},
    {67, "MedFullExmp-NoLimit", "Medical Reimbursement Exemption(No Limit Check)", "Earnings"},
    {68, "T2-3-1(ManuallyTaxable)", "Rent Free Accomdation(Manually Taxable)", "Perks"},
    {69, "Lea_EncasTaxFree", "Leave Encashment Exemption", "Earnings"},
    {70, "T3Commercial", "Interest Paid on Property(No Limit)", "Earnings"},
    {71, "VRetirement", "Payment on Voluntary retirement / seperation", "Earnings"},
    {72, "PrevEmp80C", "Previous Employer 80C ", "Investments"},
    {73, "Exemption-T2-2-42", "Any Exempt Allowance 1(Exemption)", "Earnings"},
    {74, "Exemption-T2-2-43", "Any Exempt Allowance 2(Exemption)", "Earnings"},
    {75, "Exemption-T2-2-44", "Any Exempt Allowance 3(Exemption)", "Earnings"},
    {76, "Exemption-T2-2-45", "Any Exempt Allowance 4(Exemption)", "Earnings"},
    {77, "Exemption-T2-2-46", "Any Exempt Allowance 5(Exemption)", "Earnings"},
    {78, "Exemption-T2-2-47", "Any Exempt Allowance 6(Exemption)", "Earnings"},
    {79, "Exemption-T2-2-48", "Any Exempt Allowance 7(Exemption)", "Earnings"},
    {80, "Exemption-T2-2-49", "Any Exempt Allowance 8(Exemption)", "Earnings"},
    {81, "Exemption-T2-2-50", "Any Exempt Allowance 9(Exemption)", "Earnings"},
    {82, "Exemption-T2-2-51", "Any Exempt Allowance 10(Exemption)", "Earnings"},
    {83, "T18", "Relief 89", "Relief-89"},
    {84, "T2-3-6Charged", "Transport facility(Taxable)", "Perks"},
    {85, "T2-3-6Received", "Transport facility(Received from employee)", "Perks"},
    {86, "T2-3-16Charged", "Travelling, touring, accommd(Taxable)", "Perks"},
    {87, "T2-3-16Received", "Travelling, touring, accommd(Received from employee)", "Perks"},
    {88, "T2-3-13Charged", "Free Meals(Taxable)", "Perks"},
    {89, "T2-3-13Received", "Free Meals(Received from employee)", "Perks"},
    {90, "T2-3-7Charged", "Gift or Voucher or token(Taxable)", "Perks"},
    {91, "T2-3-7Received", "Gift or Voucher or token(Received from employee)", "Perks"},
    {92, "T2-3-9Charged", "Annual fess and periodical fees for club(Taxable)", "Perks"},
    {93, "T2-3-9Received", "Annual fess and periodical fees for club(Received from employee)",
     "Perks"},
    {94, "T2-3-8Charged", "Membership fees for Credit Card(Taxable)", "Perks"},
    {95, "T2-3-8Received", "Membership fees for Credit Card(Received from employee)", "Perks"},
    {96, "T2-3-4Charged", "Free Domestic Servents", "Perks"},
    {97, "T2-3-4Received", "Free Domestic Servents(Received from employee)", "Perks"},
    {98, "TaxonPer", "Tax on Perquisite Paid by Employer", "TaxonPerquisite"},
    {99, "T2-3-35Charged", "Stock options (non-qualified options)", "StockOptions"},
    {100, "T2-3-3AmtTaxable", "Perks MotarCar", "PerksMotarCar"},
    {101, "T2-3-3AmtReceived", "Perks Motar Car Received from employee", "PerksMotarCar"},
    {102, "T11-6-7_80GGRentPaid", "Section 80GG RentPaid", "80GG RentPaid"},
};

// Fixture for all the tests here. A test that calls no mapHead and inserts no settings row expects
// the ten exempt allowance captions to end at their fixed text.
class DeclarationHeadsTest : public testing::DatabaseTest {
  protected:
    // The functions under test take no database argument, so the context has to point at the test
    // databases before the first call.
    void SetUp() override { testing::useTestDatabases(dbs); }
    // GoogleTest runs this after a failed assertion too, so a year or database set by one test
    // does not reach the next.
    void TearDown() override { resetContext(); }

    // A pay head mapped to `code` by the year's settings.
    void mapHead(const std::string& head, const vb::Variant& alias, const std::string& code) {
        // The alias is a Variant so that a test can pass vb::null and store a head that exists but
        // has no caption.
        insertRow(*dbs.company, "HeadAlias",
                  {{"EarningHead", head},
                   {"EarningAlias", alias},
                   {"EarningDeduction", true},
                   {"PrintingPrefrenceNo", 5}});
        // The second half of the mapping: the settings row ties the head to the code. Both rows
        // are needed, because the look-up goes from code to head in the year's table and from head
        // to caption in the company database.
        insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
                  {{"EarningHead", head}, {"TDSCode", code}});
    }
};

// The comparison is exact, so odd spellings and spaces count: rows 2, 44, 45 and 72 end in a
// space, row 10 has two spaces before "(80C)", and row 33 has the group "Investment" without an s.
// Tidying one of these in the catalogue fails this test.
TEST_F(DeclarationHeadsTest, EveryRowCarriesItsCaptionCodeAndGroupLetterForLetter) {
    DeclarationHeadsTable heads;
    FillDeclarationHeads(heads);
    // An assertion that stops the test: with fewer rows, the loop below would run into the table's
    // out-of-range error instead of reporting a clear count.
    ASSERT_EQ(heads.UBound(), 102);
    // Guards the expected list itself. The loop walks that list and not the table, so a row
    // dropped from it would otherwise go unchecked without notice.
    ASSERT_EQ(std::size(kExpected), 102u);
    for (const auto& row : kExpected) {
        // Adds the row number to any failure below; without it, the three comparisons would not
        // tell which of the 102 rows differs.
        SCOPED_TRACE("row " + std::to_string(row.no));
        EXPECT_EQ(heads(row.no, 0), row.caption);
        EXPECT_EQ(heads(row.no, 1), row.code);
        EXPECT_EQ(heads(row.no, 2), row.group);
    }
    // One step past each limit: row 103 after the last, row 0 because rows count from 1, and
    // column 3 because columns run from 0 to 2.
    EXPECT_THROW(heads(103, 0), vb::VbError);
    EXPECT_THROW(heads(0, 0), vb::VbError);
    EXPECT_THROW(heads(1, 3), vb::VbError);
}

// Uses one table for two fills, to show that neither its earlier size nor its earlier texts
// survive.
TEST_F(DeclarationHeadsTest, RefillingReplacesEveryElementAndKeepsTheShape) {
    DeclarationHeadsTable heads;
    // Larger than the catalogue on purpose: the fill must shrink the table from 150 rows to 102,
    // not merely grow it when it is too small.
    heads.Resize(150);
    heads(150, 0) = "left over";
    // Row 1 exists before and after the fill, so this text shows whether kept rows are
    // overwritten, while row 150 shows whether surplus rows go.
    heads(1, 0) = "stale";
    FillDeclarationHeads(heads);
    EXPECT_EQ(heads.UBound(), 102);
    EXPECT_EQ(heads(1, 0), "Rent Paid by Employee (HRA)");
    mapHead("301", "Conveyance", "T2-2-44");
    FillDeclarationHeads(heads);  // nothing cached: the new mapping shows at once
    EXPECT_EQ(heads.UBound(), 102);
    // Code T2-2-44 belongs to row 75: T2-2-42 is row 73 and each later code is one row further
    // down. The alias follows the fixed text with no space between.
    EXPECT_EQ(heads(75, 0), "Any Exempt Allowance 3(Exemption)Conveyance");
}

// Goes through the outcomes of the look-up in one fill: a plain head, two heads on one code, a
// head found only in HeadVirtual, an unknown head, a Null caption and a code with no mapping.
TEST_F(DeclarationHeadsTest, ExemptAllowanceRowsCarryTheMappedHeadsCaption) {
    mapHead("301", "Conveyance", "T2-2-44");
    // Two heads on one code: the settings row the database returns first wins.
    mapHead("310", "Uniform", "T2-2-42");
    // Inserted after "Uniform" with the same code, so row 73 must show "Uniform" alone, neither
    // replaced by "Washing" nor joined with it.
    mapHead("311", "Washing", "T2-2-42");
    // A computed head only.
    insertRow(
        *dbs.company, "HeadVirtual",
        {{"EarningHead", "V1"}, {"EarningAlias", "Site Allowance"}, {"PrintingPrefrenceNo", 1}});
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", "V1"}, {"TDSCode", "T2-2-46"}});
    // A head in neither table, and a head whose caption is Null.
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", "999"}, {"TDSCode", "T2-2-47"}});
    // The head is found but its caption is Null, which must count as empty text and not raise an
    // error.
    mapHead("320", vb::null, "T2-2-48");

    DeclarationHeadsTable heads;
    FillDeclarationHeads(heads);
    EXPECT_EQ(heads(73, 0), "Any Exempt Allowance 1(Exemption)Uniform");
    EXPECT_EQ(heads(75, 0), "Any Exempt Allowance 3(Exemption)Conveyance");
    // Nothing maps T2-2-45, so row 76 keeps its fixed text. Rows 78 and 79 end the same way for
    // other reasons: head 999 is in neither head table, and head 320 has a Null caption.
    EXPECT_EQ(heads(76, 0), "Any Exempt Allowance 4(Exemption)");
    EXPECT_EQ(heads(77, 0), "Any Exempt Allowance 5(Exemption)Site Allowance");
    EXPECT_EQ(heads(78, 0), "Any Exempt Allowance 6(Exemption)");
    EXPECT_EQ(heads(79, 0), "Any Exempt Allowance 7(Exemption)");
    // The alias goes into column 0 only; the code in column 1 stays the same whatever is mapped.
    EXPECT_EQ(heads(75, 1), "Exemption-T2-2-44");
}

// Were the code pasted into the statement, the second argument would close the quoted text and add
// a condition true for every row, and "Conveyance" would come back. An empty result shows it was
// compared as plain text.
TEST_F(DeclarationHeadsTest, AliasLookUpTakesTheCodeAsDataNotAsSql) {
    mapHead("301", "Conveyance", "T2-2-44");
    EXPECT_EQ(GetEarningAliasForTDSCode("T2-2-44"), "Conveyance");
    EXPECT_EQ(GetEarningAliasForTDSCode("x' OR '1'='1"), "");
    // A well-formed code without a mapping gives empty text even though the settings table has a
    // row for another code.
    EXPECT_EQ(GetEarningAliasForTDSCode("T2-2-45"), "");
}

// The year selects the settings table, and this one has none. The error must reach the caller; a
// catalogue with bare captions would hide that the year is not set up.
TEST_F(DeclarationHeadsTest, AYearWithoutSettingsTableFailsTheCaller) {
    context().AssessmentYear = "20302031";
    DeclarationHeadsTable heads;
    EXPECT_THROW(FillDeclarationHeads(heads), vb::VbError);
}

}  // namespace
}  // namespace tds
