/*
 * Pins the exact wording of amounts, blanks included. The first test runs a table through the
 * overload that leaves its argument alone, the second checks what is written back to a caller's
 * variable, and the third checks the building blocks before AmountInWords tidies their blanks.
 */
#include "core/amount_in_words.h"

#include <gtest/gtest.h>

namespace tds {
namespace {

using vb::Variant;

TEST(AmountInWords, WordForWord) {
    struct Case {
        Variant amount;
        const char* words;
    };
    // Numbers and texts are mixed on purpose, as both reach the function as a Variant. Group
    // boundaries, paise with and without rupees, and the upper limit each have a case.
    const Case cases[] = {
        {0, "-"},
        {"0.00", "-"},
        {-1500, "One Thousand Five Hundred"},
        {1, "One"},
        {7, "Seven"},
        {15, "Fifteen"},
        {40, "Forty"},
        {100, "One Hundred"},
        {105, "One Hundred Five"},
        {110, "One Hundred Ten"},
        {1001, "One Thousand One"},
        {20000, "Twenty Thousand"},
        {100000, "One Lacs"},
        {10000000, "One Crores"},
        {123456789.5,
         "Twelve Crores Thirty Four Lacs Fifty Six Thousand Seven Hundred Eighty "
         "Nine And Fifty Paisas"},
        {0.75, "And Seventy Five Paisas"},
        {0.05, "And Five Paisas"},
        {0.01, "And One Paisa"},
        {1.01, "One  And One Paisa"},
        {2.5, "Two And Fifty Paisas"},
        {1.001, "One"},
        {"1,500", "One"},  // the reading stops at the comma
        {999999999.99,
         "Ninety Nine Crores Ninety Nine Lacs Ninety Nine Thousand Nine Hundred "
         "Ninety Nine And Ninety Nine Paisas"},
        {1000000000, "Digit Excced Maximum Limit"},
    };
    for (const auto& c : cases) {
        // The loop variable is const, so the overload without write-back is chosen and the amount
        // printed on failure is the original one.
        EXPECT_EQ(AmountInWords(c.amount), c.words) << c.amount.debugText();
    }
}

TEST(AmountInWords, CallersVariableGetsTheTextWithoutMinus) {
    Variant amount = -1500;
    EXPECT_EQ(AmountInWords(amount), "One Thousand Five Hundred");
    // The variable now holds text, and "0.00" below keeps its decimals because only the minus is
    // removed.
    EXPECT_EQ(amount, Variant("1500"));

    Variant text = "-0.00";
    EXPECT_EQ(AmountInWords(text), "-");
    EXPECT_EQ(text, Variant("0.00"));
}

TEST(AmountInWords, InnerRoutinesKeepTheirBlanks) {
    EXPECT_EQ(RupeesInWords(1500), " Rupees One Thousand Five Hundred ");
    EXPECT_EQ(RupeesInWords(1), "One Rupee");
    // Two blanks before Paisas: one ends the tens word, the other starts the suffix.
    EXPECT_EQ(RupeesInWords(0.5), "No Rupees and Fifty  Paisas");
    EXPECT_EQ(RupeesInWords(1.01), "One Rupee and One Paisa");
    EXPECT_EQ(RupeesInWords(1000000000), "Digit excced Maximum limit");
    EXPECT_EQ(HundredsInWords("542"), "Five Hundred Forty Two");
    EXPECT_EQ(HundredsInWords("500"), "Five Hundred ");
    // Fewer than three digits are padded on the left, so the 7 stays a unit.
    EXPECT_EQ(HundredsInWords("07"), "Seven");
    EXPECT_EQ(HundredsInWords("000"), "");
    EXPECT_EQ(TensInWords("20"), "Twenty ");
    EXPECT_EQ(TensInWords("13"), "Thirteen");
    EXPECT_EQ(TensInWords("05"), "Five");
    EXPECT_EQ(TensInWords("5"), "Five");
    EXPECT_EQ(UnitsInWords("0"), "");
    EXPECT_EQ(UnitsInWords("9"), "Nine");
}

}  // namespace
}  // namespace tds
