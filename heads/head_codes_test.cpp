/*
 * Checks the head-code grammar and its lists by example: what the parser takes apart and what it
 * refuses, the keys that stand outside it, the numeric form and group of a code, and the items of
 * the fixed tables. Nothing here needs a database or a fixture.
 */
#include "heads/head_codes.h"

#include <gtest/gtest.h>

namespace tds {
namespace {

TEST(HeadCodes, GrammarReadsItemsSuffixesAndQualifiers) {
    struct Case {
        const char* code;
        std::vector<long> items;
        const char* suffix;
        const char* qualifier;
    };
    const Case cases[] = {
        {"T2", {2}, "", ""},
        {"T2-3-15", {2, 3, 15}, "", ""},
        {"T2-2-1U", {2, 2, 1}, "U", ""},
        {"T2-1-30TDS", {2, 1, 30}, "TDS", ""},
        {"T2-3-10Charged", {2, 3, 10}, "Charged", ""},
        {"T2-3-3AmtTaxable", {2, 3, 3}, "AmtTaxable", ""},
        {"T3Commercial", {3}, "Commercial", ""},
        {"T2-3-1RFA", {2, 3, 1}, "RFA", ""},
        {"T11-2(OwnMediclaim)", {11, 2}, "", "(OwnMediclaim)"},
        {"T2-3-1(ManuallyTaxable)", {2, 3, 1}, "", "(ManuallyTaxable)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto parts = ParseHeadCode(c.code);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->items, c.items);
        EXPECT_EQ(parts->suffix, c.suffix);
        EXPECT_EQ(parts->qualifier, c.qualifier);
    }
    // Near misses as well as plain strangers: a trailing dash, an unlisted suffix or qualifier, a
    // small "t", and two keys that contain a regular code but are not one.
    for (const char* outside :
         {"0", "", "T", "HRAExemption", "GR_TaxFree", "Exemption-T2-2-42", "T11-6-7_80GGRentPaid",
          "T2-", "T2-3-5Bogus", "t2-1-1", "T2-3-1(x)"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(ParseHeadCode(outside));
    }
}

TEST(HeadCodes, KeysOutsideTheGrammarAreKnownByName) {
    // 12 written keys, 10 numbered ones and T11-6-7_80GGRentPaid; a key added to the list must
    // raise this count.
    EXPECT_EQ(KeysOutsideGrammar().size(), 23u);
    for (const char* key : {"0", "LeaveExemption", "MedFullExmp-NoLimit", "Exemption-T2-2-42",
                            "Exemption-T2-2-51", "T11-6-7_80GGRentPaid", "TaxonPer"})
        EXPECT_TRUE(IsKeyOutsideGrammar(key)) << key;
    // 52 is the first number past the end of the written-out range.
    EXPECT_FALSE(IsKeyOutsideGrammar("Exemption-T2-2-52"));
    EXPECT_FALSE(IsKeyOutsideGrammar("T2-1-1"));
}

TEST(HeadCodes, NumericCodeAndGroup) {
    struct Case {
        const char* code;
        long numeric;
        const char* group;
    };
    // The bracketed code shows the two functions differ: the number ignores the brackets, but the
    // group needs "T2-3" at the very start and so stays empty.
    const Case cases[] = {
        {"T2-1-25", 2125, "Salary"},
        {"T2-2-1", 221, "Allowance"},
        {"T2-5-3", 253, "Deduction"},
        {"T14-1-31", 14131, "Investment"},
        {"[T2-3-15]", 2315, ""},
        {"T2-3-1RFA", 231, "Perks"},
        {"T6-4", 64, ""},
        {"T11-30", 1130, ""},
        {"T30", 30, ""},
        {"Q2-2-25", 2225, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericHeadCode(c.code), c.numeric) << c.code;
        EXPECT_EQ(HeadGroupOf(c.code), c.group) << c.code;
    }
    EXPECT_EQ(HeadTableRowCode("2-1", 30), "T2-1-30");
}

TEST(HeadCodes, FixedHeadTablesListTheCataloguesItems) {
    // Fails when a table is named in FixedHeadTables but has no branch that returns its items.
    for (const auto& table : FixedHeadTables()) EXPECT_FALSE(FixedHeadTableItems(table).empty());
    EXPECT_TRUE(FixedHeadTableItems("2-1").empty());
    // Every savings code of the declaration catalogue has an item in [14-1].
    for (long id :
         {2, 3, 4, 5, 6, 8, 9, 10, 11, 16, 17, 18, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31}) {
        bool found = false;
        // The check runs one way only: the table may hold further items, as it does with id 1.
        for (const auto& item : FixedHeadTableItems("14-1")) found = found || item.id == id;
        EXPECT_TRUE(found) << id;
    }
}

}  // namespace
}  // namespace tds
