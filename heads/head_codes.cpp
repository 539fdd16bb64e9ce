/*
 * Splits head codes into their numbers and ending, and holds the fixed lists of words, keys and
 * table items that go with them. ParseHeadCode accepts an ending only when the whole of it stands
 * in the suffix or the qualifier list; the keys it refuses by design are answered by
 * IsKeyOutsideGrammar. NumericHeadCode and HeadGroupOf look at characters without parsing, so they
 * also give a result for texts the parser rejects. The lists are built at the first call and
 * handed out by const reference, so callers share one copy that lives as long as the program.
 */
#include "heads/head_codes.h"

#include <algorithm>
#include <cctype>

#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Compares whole words, with case; a word that is merely the start of a listed one does not match.
bool contains(const std::vector<std::string>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

// The entire remainder of a code is compared with each word, so their order has no effect and
// "TDS" cannot be mistaken for the start of something longer. Adding a word here is all it takes
// for ParseHeadCode to accept it.
const std::vector<std::string>& HeadCodeSuffixWords() {
    static const std::vector<std::string> words = {
        "U", "TDS", "Charged", "Received", "TaxFree", "INTC", "INTR", "RentPaid", "AmtTaxable",
        "AmtReceived", "Commercial",
        // Sub-codes of the settings list: rent-free accommodation and its recovery.
        "RFA", "RE"};
    return words;
}

const std::vector<std::string>& HeadCodeQualifiers() {
    // These are keys, not captions: they are matched letter by letter, parentheses and spelling
    // included, so changing one makes ParseHeadCode refuse the codes that carry it.
    static const std::vector<std::string> qualifiers = {
        "(ManuallyTaxable)", "(OwnMediclaim)",      "(SeniorCitizenMediclaim)",
        "(OthersMediclaim)", "(AmountDeposited)",   "(AmountExpended)",
        "(AmountSpent)",     "(InsuranceRecieved)", "(LoanAndInterest)"};
    return qualifiers;
}

const std::vector<std::string>& KeysOutsideGrammar() {
    // The lambda runs once, at the first call. It yields 12 written keys, 10 numbered ones (42 to
    // 51) and the one added last, 23 together.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {"0",
                                      "HRAExemption",
                                      "LeaveExemption",
                                      "HRARent_Exemption",
                                      "TA_Exemption",
                                      "GR_TaxFree",
                                      "MedFullExmp",
                                      "MedFullExmp-NoLimit",
                                      "Lea_EncasTaxFree",
                                      "VRetirement",
                                      "PrevEmp80C",
                                      "TaxonPer"};
        for (int n = 42; n <= 51; ++n) k.push_back("Exemption-T2-2-" + std::to_string(n));
        // Starts like a regular code, but after the items 11, 6 and 7 the remainder
        // "_80GGRentPaid" is no suffix word, so the parser refuses it and it has to be listed
        // here.
        k.push_back("T11-6-7_80GGRentPaid");
        return k;
    }();
    return keys;
}

bool IsKeyOutsideGrammar(std::string_view key) {
    return contains(KeysOutsideGrammar(), key);
}

// Reads the numbers from left to right, then looks up whatever is left in one of the two lists.
// "T2-3-10Charged" gives the items 2, 3, 10 and the remainder "Charged", which becomes the suffix.
std::optional<HeadCodeParts> ParseHeadCode(std::string_view code) {
    // The length is tested first so that code[1] exists. A small "t" is refused, as is a "T"
    // followed by anything but a digit, which sends "TA_Exemption" and "TaxonPer" out here.
    if (code.size() < 2 || code[0] != 'T' || !vb::IsDigit(code[1])) return std::nullopt;
    HeadCodeParts parts;
    size_t i = 1;
    for (;;) {
        size_t start = i;
        while (i < code.size() && vb::IsDigit(code[i])) ++i;
        // At most nine digits: 999999999 fits even a 32-bit long, so std::stol cannot throw for
        // being out of range. A longer number makes the whole code invalid.
        if (i == start || i - start > 9) return std::nullopt;
        parts.items.push_back(std::stol(std::string(code.substr(start, i - start))));
        // The dash is consumed only when a digit follows it. For "T2-" it stays in the remainder,
        // where "-" matches no suffix word and the code is refused.
        if (i + 1 < code.size() && code[i] == '-' && vb::IsDigit(code[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    std::string_view rest = code.substr(i);
    if (rest.empty()) return parts;
    // The first character decides which list applies, so a code carries a suffix or a qualifier
    // but not both: "T2-3-1U(OwnMediclaim)" leaves "U(OwnMediclaim)", which is in neither list.
    if (rest.front() == '(') {
        if (!contains(HeadCodeQualifiers(), rest)) return std::nullopt;
        parts.qualifier = std::string(rest);
    } else {
        if (!contains(HeadCodeSuffixWords(), rest)) return std::nullopt;
        parts.suffix = std::string(rest);
    }
    return parts;
}

// Val stops at the first character that cannot belong to a number, so "T2-3-1RFA" becomes "231RFA"
// and then 231; a text with no digits gives 0. The number cannot be turned back into a code:
// T2-1-11 and T2-11-1 both give 2111.
long NumericHeadCode(std::string_view code) {
    std::string digits;
    for (char c : code)
        if (c != '[' && c != '-' && c != ']' && c != 'T' && c != 'Q') digits += c;
    return static_cast<long>(vb::Val(digits));
}

std::string HeadGroupOf(std::string_view code) {
    // substr shortens itself at the end of the text, so "T2" or an empty code is allowed and
    // simply matches no group. The dash in "T14-" keeps the plain line T14 out of "Investment".
    const std::string_view first4 = code.substr(0, 4);
    if (first4 == "T2-1") return "Salary";
    if (first4 == "T2-2") return "Allowance";
    if (first4 == "T2-3") return "Perks";
    if (first4 == "T2-5") return "Deduction";
    if (first4 == "T14-") return "Investment";
    return "";
}

// Joins without checking that such a row exists: table "2-1" and id 30 give "T2-1-30". It does not
// suit table "0", whose lines are coded by their id alone (id 2 is T2, not T0-2).
std::string HeadTableRowCode(std::string_view table, long id) {
    return "T" + std::string(table) + "-" + std::to_string(id);
}

// Each name here needs its branch in FixedHeadTableItems; a name without one would get the empty
// list, with no error.
const std::vector<std::string>& FixedHeadTables() {
    static const std::vector<std::string> tables = {"0", "2-3", "11", "14-1"};
    return tables;
}

// The names are compared exactly, without brackets. The reference stays valid for the life of the
// program, and so do the captions, which are string literals.
const std::vector<HeadTableItem>& FixedHeadTableItems(std::string_view table) {
    // An id is part of a code and not a position: the numbering has gaps, and the sixth line here
    // has id 10. Look items up by id, and do not renumber them when adding one.
    static const std::vector<HeadTableItem> lines = {{2, "Net Income from Salary"},
                                                     {3, "Income from House Property"},
                                                     {4, "Income from Business or Profession"},
                                                     {5, "Capital Gains"},
                                                     {6, "Income from Other Sources"},
                                                     {10, "Gross Total Income"},
                                                     {11, "Deductions under Chapter VI-A"},
                                                     {12, "Taxable Income"},
                                                     {13, "Tax on Taxable Income"},
                                                     {14, "Rebate"},
                                                     {16, "Surcharge"},
                                                     {17, "Tax with Surcharge and Education Cess"},
                                                     {18, "Relief under Section 89"},
                                                     {28, "Tax Deducted by Others"},
                                                     {29, "Tax to be Deducted"},
                                                     {30, "Tax Already Deducted"},
                                                     {31, "Balance Tax"}};
    // Ids are the last number of a T2-3 code: 10 stands for T2-3-10, the item that sub-codes such
    // as T2-3-10Charged belong to.
    static const std::vector<HeadTableItem> perks = {{1, "Rent Free Accommodation"},
                                                     {3, "Motor Car"},
                                                     {4, "Free Domestic Servants"},
                                                     {5, "Gas, Electricity, Energy"},
                                                     {6, "Transport Facility"},
                                                     {7, "Gift, Voucher or Token"},
                                                     {8, "Credit Card Membership Fees"},
                                                     {9, "Club Fees"},
                                                     {10, "Movable Asset"},
                                                     {11, "Transfer of Movable Asset"},
                                                     {13, "Free Meals"},
                                                     {14, "Free Education"},
                                                     {15, "Loan Interest"},
                                                     {16, "Travelling, Touring, Accommodation"},
                                                     {17, "Any Other Perquisite"},
                                                     {18, "Any Other Perks 1"},
                                                     {19, "Any Other Perks 2"},
                                                     {20, "Any Other Perks 3"},
                                                     {21, "Any Other Perks 4"},
                                                     {22, "Any Other Perks 5"},
                                                     {30, "LTA"},
                                                     {32, "Medical Reimbursement"},
                                                     {34, "Perquisites Met by Employer"},
                                                     {35, "Stock Options"}};
    // Every section the chapter VI-A step and the Form 16 schedule name. The
    // step computes a section only when its item is here, so an item missing
    // from the host's [11] drops that deduction without a word; 1, 8, 22, 27
    // and 36 are items of the computation that no section caption names.
    static const std::vector<HeadTableItem> chapter6a = {
        {1, "Other Deduction under Chapter VI-A (1)"},
        {2, "Mediclaim (80D)"},
        {3, "Section 80DD"},
        {4, "Section 80DDB"},
        {5, "Section 80E"},
        {6, "Section 80G"},
        {7, "Section 80GG"},
        {8, "Other Deduction under Chapter VI-A (8)"},
        {9, "Section 80GGC"},
        {22, "Other Deduction under Chapter VI-A (22)"},
        {27, "Other Deduction under Chapter VI-A (27)"},
        {28, "Section 80U"},
        {29, "Section 80C"},
        {30, "Pension Fund (80CCC)"},
        {31, "80CCD Employee's Contribution"},
        {32, "80CCF Infrastructure Bonds"},
        {33, "80CCG"},
        {34, "80CCD Employer's Contribution"},
        {35, "Section 80TTA"},
        {36, "Other Deduction under Chapter VI-A (36)"},
        {37, "80CCD (1B) NPS"}};
    // Ids are the last number of a T14-1 code, so 31 stands for T14-1-31. The gaps, such as 7 and
    // 12 to 15, are numbers with no item in this list.
    static const std::vector<HeadTableItem> savings80c = {
        {1, "Statutory Provident Fund"},
        {2, "Recognised Provident Fund"},
        {3, "Public Provident Fund"},
        {4, "Post Office Saving Bank"},
        {5, "ULIP"},
        {6, "Annuity Plan of LIC"},
        {8, "Notified Mutual Fund or UTI Units"},
        {9, "Home Loan Account of the National Housing Bank"},
        {10, "Fixed Deposit"},
        {11, "Purchase or Construction of a Residential Property"},
        {16, "Jeevan Dhara"},
        {17, "Jeevan Akshay"},
        {18, "Group Insurance Scheme"},
        {20, "Housing Finance Scheme"},
        {21, "Life Insurance Premium"},
        {24, "NSC VIII Purchase"},
        {25, "Investment in Infrastructure"},
        {26, "User Defined Saving 1"},
        {27, "User Defined Saving 2"},
        {28, "User Defined Saving 3"},
        {29, "User Defined Saving 4"},
        {30, "User Defined Saving 5"},
        {31, "Tuition Fees"}};
    // Gives an unknown name something valid to refer to. "2-1" and "2-2" end here as well, because
    // their rows come from the host's own tables.
    static const std::vector<HeadTableItem> none;
    if (table == "0") return lines;
    if (table == "2-3") return perks;
    if (table == "11") return chapter6a;
    if (table == "14-1") return savings80c;
    return none;
}

}  // namespace tds
