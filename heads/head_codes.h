#pragma once
// Head codes: the one vocabulary in which every subsystem names a line of an
// employee's salary-tax computation.
//
// A regular code is "T" followed by an item number and sub-item numbers, each
// preceded by "-" ("T2", "T2-3", "T2-3-15"). A declaration sub-code is a
// regular code followed directly by a suffix word ("T2-3-10Charged",
// "T2-2-1U") or by a qualifier in parentheses ("T11-2(OwnMediclaim)"). A few
// keys ("0", "HRAExemption", "GR_TaxFree", "Exemption-T2-2-42" ...) stand
// outside that grammar. The sub-items of T2-1 (salary) and T2-2 (allowances)
// are the IDs of the host's head tables [2-1] and [2-2]; every other number is
// fixed by the catalogue below.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

// The parts of a regular code or declaration sub-code.
struct HeadCodeParts {
    std::vector<long> items;  // "T2-3-15" -> {2, 3, 15}
    std::string suffix;       // "Charged", "U", "TDS" ... or empty
    std::string qualifier;    // "(OwnMediclaim)" with its parentheses, or empty
};

// Reads a code by the grammar; nullopt for a text outside it (a key outside
// the grammar among them). A suffix must be one of HeadCodeSuffixWords(); a
// qualifier one of HeadCodeQualifiers().
std::optional<HeadCodeParts> ParseHeadCode(std::string_view code);

// The suffix words of declaration sub-codes ("U", "TDS", "Charged", ...), and
// the two further sub-codes of the settings list ("RFA", "RE").
const std::vector<std::string>& HeadCodeSuffixWords();
// The qualifiers in parentheses ("(ManuallyTaxable)", "(OwnMediclaim)", ...).
const std::vector<std::string>& HeadCodeQualifiers();

// The keys outside the grammar, "Exemption-T2-2-42" to "Exemption-T2-2-51"
// written out one by one.
const std::vector<std::string>& KeysOutsideGrammar();
bool IsKeyOutsideGrammar(std::string_view key);

// The numeric head code the exemption rules are chosen by: the code with every
// "[", "-", "]", "T" and "Q" removed, read as a whole number (Val): T2-1-25
// gives 2125, T14-1-31 gives 14131.
long NumericHeadCode(std::string_view code);

// The head group by the code's first four characters: "Salary" (T2-1),
// "Allowance" (T2-2), "Perks" (T2-3), "Deduction" (T2-5), "Investment"
// (T14-); empty for every other code.
std::string HeadGroupOf(std::string_view code);

// The code of a row of the head table [2-1] or [2-2]: "T" + table + "-" + ID.
std::string HeadTableRowCode(std::string_view table, long id);

// One item of a head table: the last item number and its caption.
struct HeadTableItem {
    long id;
    const char* caption;
};
// The head tables whose items the catalogue fixes, named as the host names
// them: "0" (the lines of the computation: T2, T3 ... T31), "2-3"
// (perquisites), "11" (chapter VI-A) and "14-1" (section 80C savings). The
// host keeps these in its Temp DB as [0], [2-3], [11] and [14-1].
const std::vector<std::string>& FixedHeadTables();
const std::vector<HeadTableItem>& FixedHeadTableItems(std::string_view table);

}  // namespace tds
