/*
 * Fills a caller's table with the fixed catalogue of declaration heads, one row per head, holding
 * caption, code and group as texts. Most of it is copied straight from the constant array. The
 * exempt allowance rows also get a caption suffix looked up at fill time: the tax code leads to an
 * earning head in the Tds database, and that head to its alias in the Company database. Filling
 * therefore depends on the context's assessment year and on both host databases, and the captions
 * reflect what those hold at that moment.
 */
#include "heads/declaration_heads.h"

#include <utility>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

// One catalogue entry, pointing at string literals. The field order is not the table's column
// order: code comes first here, but caption is column 0 of the filled table. All three fields must
// be set, because the fill builds strings from them and a null pointer cannot be turned into one.
struct CatalogueRow {
    const char* code;
    const char* caption;
    const char* group;
};

// The declaration heads in row order (row 1 first). Captions are the texts
// users have always seen, spelling and blanks included. Rows 73 to 82 get the
// mapped allowance's caption appended when the catalogue is filled.
constexpr CatalogueRow kCatalogue[kDeclarationHeadCount] = {
    {"T2-2-1U", "Rent Paid by Employee (HRA)", "Earnings"},
    {"T3", "Interest Paid for House Property ", "Earnings"},
    {"T6-4", "Interest on NSC VIII", "Earnings"},
    {"T6-18", "Other Incomes", "Earnings"},
    {"T2-1-30", "Income From Previous Employer(Taxable)", "Earnings"},
    {"T2-1-30TDS", "Income From Previous Employer(TDS)", "Earnings"},
    {"T14-1-2", "Recognized Provident Fund (80C)", "Investments"},
    {"T14-1-3", "15 Year Public Provident Fund (80C)", "Investments"},
    {"T14-1-4", "Post Office Saving Bank (80C)", "Investments"},
    {"T14-1-5", "ULIP of Unit Trust of India  (80C)", "Investments"},
    {"T14-1-6", "Annuity Plan of LIC (80C)", "Investments"},
    {"T14-1-8", "Notified units of Mutual Fund or UTI (80C)", "Investments"},
    {"T14-1-9", "Home Loan Account of (National Housing Bank) (80C)", "Investments"},
    {"T14-1-10", "FixedDeposit (80C)", "Investments"},
    {"T14-1-11", "Purchase / Construction of a residential property (80C)", "Investments"},
    {"T14-1-16", "Jeevan Dhara (Annuity Plan of LIC) (80C)", "Investments"},
    {"T14-1-17", "Jeevan Akshay (80C)", "Investments"},
    {"T14-1-18", "Group Insurance Scheme", "Investments"},
    {"T14-1-20", "Housing Finance Scheme", "Investments"},
    {"T14-1-21", "Life Insurance Premium", "Investments"},
    {"T14-1-24", "NSC VIII Purchase (80C)", "Investments"},
    {"T14-1-25", "Investment in Infrastructure (80C)", "Investments"},
    {"T14-1-31", "Education Expenses(Tution Fees) (80C)", "Investments"},
    {"T14-1-26", "User Defined Saving 1 (80C)", "Investments"},
    {"T14-1-27", "User Defined Saving 2 (80C)", "Investments"},
    {"T14-1-28", "User Defined Saving 3 (80C)", "Investments"},
    {"T14-1-29", "User Defined Saving 4 (80C)", "Investments"},
    {"T14-1-30", "User Defined Saving 5 (80C)", "Investments"},
    {"T11-30", "Pension Fund (80CCC)", "Investments"},
    {"T11-31", "80CCD(Employees Contribution)", "Investments"},
    {"T11-34", "80CCD(Employer Contribution)", "Investments"},
    {"T11-37", "80CCD (1B) NPS", "Investments"},
    {"T11-33", "80CCG(Equity Saving Scheme)", "Investment"},
    {"T11-2(OwnMediclaim)", "Mediclaim (80D)-Own", "Donations/Mediclaim"},
    {"T11-2(SeniorCitizenMediclaim)", "Mediclaim (80D)-Senior Citizen", "Donations/Mediclaim"},
    {"T11-2(OthersMediclaim)", "Mediclaim (80D)-Others", "Donations/Mediclaim"},
    {"T11-3(AmountDeposited)", "Section (80DD)-Amount Paid", "Donations/Mediclaim"},
    {"T11-3(AmountExpended)", "Section (80DD)-Amount incurred as expenditure",
     "Donations/Mediclaim"},
    {"T11-4(AmountSpent)", "Section (80DDB)-Amount Paid", "Donations/Mediclaim"},
    {"T11-4(InsuranceRecieved)", "Section (80DDB)-Insurance recieved", "Donations/Mediclaim"},
    {"T11-5(LoanAndInterest)",
     "Section (80E)-repayment of interest on loan taken for higher education",
     "Donations/Mediclaim"},
    {"T11-6-1", "Section (80G)-Any contribution eligible for 100%", "Donations/Mediclaim"},
    {"T11-6-22", "Section (80G)-Any contribution eligible for 50%", "Donations/Mediclaim"},
    {"T11-6-7", "Section (80GG)Deduction ", "Donations/Mediclaim"},
    {"T11-9", "Section (80GGC)Donation to political parties ", "Donations/Mediclaim"},
    {"T11-35", "Section (80TTA)Interest on Savings Account", "Donations/Mediclaim"},
    {"T2-3-15INTC", "Perquistes Loan Interest", "Perks"},
    {"T2-3-15INTR", "Perquistes Loan Interest Paid by employee", "Perks"},
    {"T2-3-10Charged", "Movable Asset(Taxable)", "Perks"},
    {"T2-3-10Received", "Movable Asset(Received from employee)", "Perks"},
    {"T2-3-11Charged", "Transfer of movable Asset(Taxable)", "Perks"},
    {"T2-3-11Received", "Movable Asset(Received from employee)", "Perks"},
    {"T2-3-5Charged", "Gas,Electricity,Energy(Taxable)", "Perks"},
    {"T2-3-5Received", "Gas,Electricity,Energy(Received from employee)", "Perks"},
    {"T2-3-14Charged", "Free Education(Taxable)", "Perks"},
    {"T2-3-14Received", "Free Education(Received from employee)", "Perks"},
    {"T2-3-30Charged", "LTA(Taxable)", "Perks"},
    {"T2-3-30Received", "LTA(Received from employee)", "Perks"},
    {"T2-3-30TaxFree", "LTA(Tax Free)", "Perks"},
    {"T2-3-34", "Perquistes Met By Employer(Taxable)", "Perks"},
    {"T2-3-17", "Any Other 1 Perks(Taxable)", "Perks"},
    {"T2-3-1RentPaid", "Rent Free Accomdation(Rent Received from employee)", "Perks"},
    {"HRARent_Exemption", "HRA Rent Exemption(Manually)", "Earnings"},
    {"TA_Exemption", "Transport Allownace Exemption(Manually)", "Earnings"},
    {"GR_TaxFree", "Gratuity TaxFree", "Earnings"},
    {"MedFullExmp", "Medical Reimbursement Exemption(Limit 15000 Check)", "Earnings"},
    {"MedFullExmp-NoLimit", "Medical Reimbursement Exemption(No Limit Check)", "Earnings"},
    {"T2-3-1(ManuallyTaxable)", "Rent Free Accomdation(Manually Taxable)", "Perks"},
    {"Lea_EncasTaxFree", "Leave Encashment Exemption", "Earnings"},
    {"T3Commercial", "Interest Paid on Property(No Limit)", "Earnings"},
    {"VRetirement", "Payment on Voluntary retirement / seperation", "Earnings"},
    {"PrevEmp80C", "Previous Employer 80C ", "Investments"},
    {"Exemption-T2-2-42", "Any Exempt Allowance 1(Exemption)", "Earnings"},
    {"Exemption-T2-2-43", "Any Exempt Allowance 2(Exemption)", "Earnings"},
    {"Exemption-T2-2-44", "Any Exempt Allowance 3(Exemption)", "Earnings"},
    {"Exemption-T2-2-45", "Any Exempt Allowance 4(Exemption)", "Earnings"},
    {"Exemption-T2-2-46", "Any Exempt Allowance 5(Exemption)", "Earnings"},
    {"Exemption-T2-2-47", "Any Exempt Allowance 6(Exemption)", "Earnings"},
    {"Exemption-T2-2-48", "Any Exempt Allowance 7(Exemption)", "Earnings"},
    {"Exemption-T2-2-49", "Any Exempt Allowance 8(Exemption)", "Earnings"},
    {"Exemption-T2-2-50", "Any Exempt Allowance 9(Exemption)", "Earnings"},
    {"Exemption-T2-2-51", "Any Exempt Allowance 10(Exemption)", "Earnings"},
    {"T18", "Relief 89", "Relief-89"},
    {"T2-3-6Charged", "Transport facility(Taxable)", "Perks"},
    {"T2-3-6Received", "Transport facility(Received from employee)", "Perks"},
    {"T2-3-16Charged", "Travelling, touring, accommd(Taxable)", "Perks"},
    {"T2-3-16Received", "Travelling, touring, accommd(Received from employee)", "Perks"},
    {"T2-3-13Charged", "Free Meals(Taxable)", "Perks"},
    {"T2-3-13Received", "Free Meals(Received from employee)", "Perks"},
    {"T2-3-7Charged", "Gift or Voucher or token(Taxable)", "Perks"},
    {"T2-3-7Received", "Gift or Voucher or token(Received from employee)", "Perks"},
    {"T2-3-9Charged", "Annual fess and periodical fees for club(Taxable)", "Perks"},
    {"T2-3-9Received", "Annual fess and periodical fees for club(Received from employee)", "Perks"},
    {"T2-3-8Charged", "Membership fees for Credit Card(Taxable)", "Perks"},
    {"T2-3-8Received", "Membership fees for Credit Card(Received from employee)", "Perks"},
    {"T2-3-4Charged", "Free Domestic Servents", "Perks"},
    {"T2-3-4Received", "Free Domestic Servents(Received from employee)", "Perks"},
    {"TaxonPer", "Tax on Perquisite Paid by Employer", "TaxonPerquisite"},
    {"T2-3-35Charged", "Stock options (non-qualified options)", "StockOptions"},
    {"T2-3-3AmtTaxable", "Perks MotarCar", "PerksMotarCar"},
    {"T2-3-3AmtReceived", "Perks Motar Car Received from employee", "PerksMotarCar"},
    {"T11-6-7_80GGRentPaid", "Section 80GG RentPaid", "80GG RentPaid"},
};

// Rows whose caption ends with the caption of the mapped exempt allowance.
constexpr int kFirstAllowanceRow = 73;
// Both bounds are inclusive row numbers counted from 1, and they are tied to positions in the
// catalogue: row 73 is Exemption-T2-2-42 and row 82 is Exemption-T2-2-51. Adding or removing an
// entry above them means moving both bounds by the same amount.
constexpr int kLastAllowanceRow = 82;
// The code of each row between the two bounds must begin with this text. The fill cuts it off by
// length without comparing it, so a row with another beginning would be looked up under a mangled
// code.
constexpr const char* kExemptionPrefix = "Exemption-";

}  // namespace

// Rows count from 1 and columns from 0, so (1, 0) reads rows_[0][0]. The range check comes before
// the casts because a row of 0 or a negative column would otherwise wrap round to a huge unsigned
// index.
const std::string& DeclarationHeadsTable::operator()(int row, int column) const {
    if (row < 1 || row > UBound() || column < 0 || column >= kColumns)
        throw vb::VbError(vb::kSubscriptOutOfRange);
    return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column)];
}

// Writing goes through the const version so that the range check exists once. The as_const is what
// selects that overload; without it the call would recurse into itself. Casting const away is
// allowed here because this object is not const.
std::string& DeclarationHeadsTable::operator()(int row, int column) {
    return const_cast<std::string&>(std::as_const(*this)(row, column));
}

// Replaces every row with blank ones instead of keeping old contents, so references obtained from
// the table earlier must not be used afterwards. A negative count gives an empty table.
void DeclarationHeadsTable::Resize(int rows) {
    rows_.assign(static_cast<size_t>(rows < 0 ? 0 : rows), {});
}

// Starts from a blank table on each call, so a second fill does not append the aliases twice, and
// it picks up aliases changed in the meantime. Each of the ten allowance rows costs up to two
// queries. An error thrown by a lookup passes to the caller, leaving the rows before it filled and
// the rest blank.
void FillDeclarationHeads(DeclarationHeadsTable& heads) {
    heads.Resize(kDeclarationHeadCount);
    for (int row = 1; row <= kDeclarationHeadCount; ++row) {
        const CatalogueRow& entry = kCatalogue[row - 1];
        std::string caption = entry.caption;
        // For row 73 the code Exemption-T2-2-42 loses its first ten characters, and T2-2-42 is
        // what gets looked up.
        if (row >= kFirstAllowanceRow && row <= kLastAllowanceRow) {
            // The row's own allowance code follows "Exemption-".
            const std::string code =
                std::string(entry.code).substr(std::string(kExemptionPrefix).size());
            // The alias is joined on without a separator: an alias of Uniform turns the caption of
            // row 73 into Any Exempt Allowance 1(Exemption)Uniform. When the lookup finds nothing
            // it returns an empty text and the caption stays as in the catalogue.
            caption += GetEarningAliasForTDSCode(code);
        }
        heads(row, 0) = caption;
        // The stored code is the full one, with its Exemption- beginning; only the lookup uses the
        // shortened form.
        heads(row, 1) = entry.code;
        heads(row, 2) = entry.group;
    }
}

// Works in two steps, from tax code to earning head and from earning head to alias, because the
// tables are reached through two separate databases. A miss at either step, or a null in either
// field, gives an empty text and not an error, so the caller can append the result unchecked.
std::string GetEarningAliasForTDSCode(const std::string& tdsCode) {
    // The assessment year is part of the settings table's name, so the answer depends on the year
    // set in the context. SQL parameters cannot stand for a table name, which is why the year is
    // joined into the statement while the code is bound.
    Context& ctx = context();
    db::Database& company = handedDatabase(HostDatabase::Company);
    // The first settings row of the code, in the order the table returns them.
    auto settings = handedDatabase(HostDatabase::Tds)
                        .OpenRecordset("SELECT EarningHead FROM [TDSSettings" + ctx.AssessmentYear +
                                           "] WHERE TDSCode = ?",
                                       tdsCode);
    if (settings.Eof()) return "";
    const vb::Variant earningHead = settings["EarningHead"];
    // In SQL an equality test against null matches no row, so the second query could not find
    // anything for a null head.
    if (earningHead.isNull()) return "";
    // The payroll heads in printing order (a pay head before a computed head
    // of the same place).
    auto heads = company.OpenRecordset(
        "SELECT EarningAlias FROM (SELECT HeadAlias.EarningHead, HeadAlias.EarningAlias, "
        "HeadAlias.PrintingPrefrenceNo, 0 AS Computed FROM HeadAlias UNION ALL SELECT "
        "HeadVirtual.EarningHead, HeadVirtual.EarningAlias, HeadVirtual.PrintingPrefrenceNo, 1 "
        "AS Computed FROM HeadVirtual) WHERE EarningHead = ? ORDER BY PrintingPrefrenceNo, "
        "Computed",
        earningHead);
    if (heads.Eof()) return "";
    // Only the first row counts. With equal printing numbers the HeadAlias entry wins, as its
    // Computed is 0 against 1, but a HeadVirtual entry numbered 2 still comes before a HeadAlias
    // entry numbered 3.
    const vb::Variant alias = heads["EarningAlias"];
    return alias.isNull() ? std::string() : alias.toString();
}

}  // namespace tds
