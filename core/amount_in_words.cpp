/*
 * Turns an amount into Indian-style words by cutting its decimal text into groups from the right.
 * RupeesInWords builds the phrase from the hundreds, tens and units routines, whose results may
 * end in a blank that the next word relies on. AmountInWords drops the minus, calls RupeesInWords,
 * and then tidies the blanks and removes the rupee words.
 */
#include "core/amount_in_words.h"

#include <array>

#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Nine whole digits are the most that the four groups can hold: 3 + 2 + 2 + 2.
constexpr double kLargestAmount = 999999999.99;
constexpr const char* kTooLarge = "Digit excced Maximum limit";

// A run of digits read as a whole number (the digits are never more than three).
long wholeNumber(std::string_view digits) {
    return static_cast<long>(vb::Val(digits));
}

std::string unitWord(double reading) {
    static const std::array<const char*, 9> words = {"One", "Two",   "Three", "Four", "Five",
                                                     "Six", "Seven", "Eight", "Nine"};
    for (int n = 1; n <= 9; ++n) {
        if (reading == n) return words[n - 1];
    }
    // Zero has no word, so callers can join the result without a test.
    return {};
}

std::string teenWord(double reading) {
    static const std::array<const char*, 10> words = {"Ten",      "Eleven",  "Twelve",  "Thirteen",
                                                      "Fourteen", "Fifteen", "Sixteen", "Seventeen",
                                                      "Eighteen", "Nineteen"};
    for (int n = 10; n <= 19; ++n) {
        if (reading == n) return words[n - 10];
    }
    return {};
}

// The trailing blank separates the unit word that may follow; it stays when there is none, as in
// "Twenty ".
std::string tensWord(double reading) {
    static const std::array<const char*, 8> words = {"Twenty ", "Thirty ",  "Forty ",  "Fifty ",
                                                     "Sixty ",  "Seventy ", "Eighty ", "Ninety "};
    for (int n = 2; n <= 9; ++n) {
        if (reading == n) return words[n - 2];
    }
    return {};
}

}  // namespace

std::string UnitsInWords(std::string_view digit) {
    return unitWord(vb::Val(digit));
}

std::string TensInWords(std::string_view digits) {
    // A single digit is its unit: "5" reads as "05".
    std::string t(digits);
    if (vb::Len(t) == 1) t = "0" + t;
    // 10 to 19 have words of their own and must be caught before tens and unit are read apart.
    if (vb::Val(vb::Left(t, 1)) == 1) return teenWord(vb::Val(t));
    return tensWord(vb::Val(vb::Left(t, 1))) + UnitsInWords(vb::Right(t, 1));
}

std::string HundredsInWords(std::string_view digits) {
    if (vb::Val(digits) == 0) return {};
    // Padding makes the three positions fixed: "07" becomes "007" and reads as "Seven".
    const std::string h = vb::Right("000" + std::string(digits), 3);
    std::string result;
    if (h[0] != '0') result = UnitsInWords(h.substr(0, 1)) + " Hundred ";
    if (h[1] != '0') {
        result += TensInWords(h.substr(1, 2));
    } else {
        result += UnitsInWords(h.substr(2, 1));
    }
    return result;
}

std::string RupeesInWords(double amount) {
    std::string n = vb::Trim(vb::NumberText(amount));
    // Ten digits would lose their first one in the loop below, so 1000000000 has to stop here.
    if (amount > kLargestAmount) return kTooLarge;

    std::string paise;
    // The added zeros make one decimal count as tens: 2.5 gives "50", Fifty, while 0.05 gives
    // "05", Five. 1.001 gives "00" and so no paise.
    if (const long point = vb::InStr(n, "."); point > 0) {
        // Two decimals count; a third is dropped, not rounded.
        paise = TensInWords(vb::Left(vb::Mid(n, point + 1) + "00", 2));
        n = vb::Trim(vb::Left(n, point - 1));
    }

    static const std::array<const char*, 4> groupWords = {"", " Thousand ", " Lacs ", " Crores "};
    std::string rupees;
    for (size_t group = 0; !n.empty() && group < groupWords.size(); ++group) {
        // The last three digits are the first group, then two digits per group.
        const long length = vb::Len(n);
        // 123456789 is taken as 789, 56, 34 and 12.
        const long taken = group == 0 ? (length >= 3 ? 3 : length) : 2;
        const long g = wholeNumber(vb::Right(n, taken));
        std::string temp;
        if (g > 99) {
            temp = HundredsInWords(vb::Right(n, 3));
        } else if (g >= 10) {
            // Going through the number drops leading zeros, so "042" in the first group becomes
            // "42".
            temp = TensInWords(std::to_string(wholeNumber(vb::Right(n, 2))));
        } else {
            temp = UnitsInWords(std::to_string(wholeNumber(vb::Right(n, 2))));
        }
        // Groups come from right to left, so each is put in front. An empty group adds no group
        // word either: 10000000 is "One Crores" without Lacs or Thousand.
        if (!temp.empty()) rupees = temp + groupWords[group] + rupees;
        n = length > taken ? vb::Left(n, length - taken) : std::string();
    }

    if (rupees.empty()) {
        // Reached when every group was zero or there were no whole digits, as for 0.5.
        rupees = "No Rupees";
    } else if (rupees == "One") {
        // Only an amount of one rupee gives exactly "One"; 1000 gives "One Thousand " and takes
        // the plural.
        rupees = "One Rupee";
    } else {
        rupees = " Rupees " + rupees;
    }
    std::string paiseText;
    if (paise == "One") {
        paiseText = " and One Paisa";
    } else if (!paise.empty()) {
        paiseText = " and " + paise + " Paisas";
    }
    return rupees + paiseText;
}

namespace {

std::string wordsFor(const std::string& amountText) {
    if (vb::Val(amountText) == 0) return "-";
    std::string w = RupeesInWords(vb::Val(amountText));
    w = vb::Replace(w, "  ", " ");
    w = vb::Trim(vb::ProperCase(w));
    // The order matters: removing "Rupees" first would leave a stray "No", and removing "Rupee"
    // first would leave an "s". Double blanks were collapsed earlier, so "One Rupee and One Paisa"
    // ends as "One  And One Paisa" with two blanks.
    w = vb::Replace(w, "No Rupees", "", true);
    w = vb::Trim(vb::Replace(w, "Rupees", "", true));
    w = vb::Trim(vb::Replace(w, "Rupee", "", true));
    return w;
}

}  // namespace

std::string AmountInWords(vb::Variant& amount) {
    const std::string text = vb::Replace(amount.toString(), "-", "");
    // The caller's variable changes from number to text: -1500 becomes "1500".
    amount = text;
    return wordsFor(text);
}

// Constants and temporaries bind here; a variable that can be changed picks the overload that
// writes back.
std::string AmountInWords(const vb::Variant& amount) {
    return wordsFor(vb::Replace(amount.toString(), "-", ""));
}

}  // namespace tds
