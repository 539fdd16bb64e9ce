/*
 * Pins down the edge behaviour of the VB string functions: positions past the end, empty
 * arguments, negative lengths, letter case and bytes above 0x7F. Plain results are compared
 * directly, while a call expected to raise runs in a lambda given to vbErrorNumber, whose result
 * is compared with the error number. The Like cases sit in a table run by one loop. The tests
 * share no data, so their order does not matter.
 */
#include "platform/vb/strings.h"

#include <gtest/gtest.h>

#include "platform/vb/vb_error.h"
#include "testing/vb_error_number.h"

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

TEST(Strings, MidLeftRight) {
    EXPECT_EQ(Mid("QelvarKeyP", 10), "P");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    // A length beyond the end is cut short, and a start one past the end gives an empty text;
    // neither is an error.
    EXPECT_EQ(Mid("abc", 3, 10), "c");
    EXPECT_EQ(Mid("abc", 4), "");
    EXPECT_EQ(Mid("abc", 1, 0), "");
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(Len(""), 0);
    // A start below 1 is an error, in contrast to a start beyond the end.
    EXPECT_EQ(vbErrorNumber([] { Mid("abc", 0); }), kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([] { Mid("abc", 1, -2); }), kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([] { Mid("abc", 1, -1); }), kInvalidProcedureCall);  // not "the rest"
    EXPECT_EQ(vbErrorNumber([] { Left("abc", -1); }), kInvalidProcedureCall);
    EXPECT_EQ(vbErrorNumber([] { Right("abc", -1); }), kInvalidProcedureCall);
}

TEST(Strings, InStr) {
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr("abc", "C"), 0);
    EXPECT_EQ(InStr("abc", "C", true), 3);
    EXPECT_EQ(InStr("abc", ""), 1);
    // Start 4 is Len + 1, the last one at which an empty find is still found; 5 is beyond it.
    EXPECT_EQ(InStr(4, "abc", ""), 4);
    EXPECT_EQ(InStr(5, "abc", ""), 0);
    EXPECT_EQ(InStr(10, "abc", "a"), 0);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStr("", ""), 0);  // an empty text holds nothing, not even ""
    EXPECT_EQ(InStr(1, "", "", true), 0);
    EXPECT_EQ(InStr("ab", "abc"), 0);
    // A literal 0 would also convert to a string_view as a null pointer, and "a" to bool, which
    // makes the two InStr overloads ambiguous. A variable of type long selects the one with a
    // start.
    const long zero = 0;
    EXPECT_EQ(vbErrorNumber([&] { InStr(zero, "abc", "a"); }), kInvalidProcedureCall);
    EXPECT_EQ(InStrRev("a\\b\\c", "\\"), 4);
    // The hit is the capital B at position 5, not the small b at 2, which shows both the search
    // from the right and the folding.
    EXPECT_EQ(InStrRev("abcABC", "b", true), 5);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", "abcd"), 0);
    EXPECT_EQ(InStrRev("abc", "abc"), 1);
}

TEST(Strings, TrimAndCase) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");  // blanks only
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    // The byte 0xE9 lies outside the ASCII letters and must come through unchanged.
    EXPECT_EQ(UCase("abc1\xe9"), "ABC1\xe9");
    EXPECT_EQ(LCase("ABC1"), "abc1");
}

TEST(Strings, Replace) {
    EXPECT_EQ(Replace("a-b-c", "-", "--"), "a--b--c");  // replaced text is not re-scanned
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Replace("O'Brien", "'", "''"), "O''Brien");
    // Without textCompare the different case prevents a match, and the text comes back whole.
    EXPECT_EQ(Replace("Where EmpId", "empid", "E.EmpId"), "Where EmpId");
    EXPECT_EQ(Replace("Where EmpId", "empid", "E.EmpId", true), "Where E.EmpId");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("", "a", "x"), "");
    EXPECT_EQ(Replace("abc", "b", ""), "ac");
}

TEST(Strings, ProperCase) {
    EXPECT_EQ(ProperCase("hELLO wORLD"), "Hello World");
    EXPECT_EQ(ProperCase("  two  blanks"), "  Two  Blanks");
    EXPECT_EQ(ProperCase("a\tb\nc\rd"), "A\tB\nC\rD");
    EXPECT_EQ(ProperCase("o'brien-smith"), "O'brien-smith");
    EXPECT_EQ(ProperCase("1st PLACE"), "1st Place");
    EXPECT_EQ(ProperCase(""), "");
}

TEST(Strings, SpaceStringCompSplitJoin) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(StringOf(2, '-'), "--");
    EXPECT_EQ(vbErrorNumber([] { Space(-1); }), kInvalidProcedureCall);
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    // The small letter is the greater one in a binary compare: 0x61 against 0x41.
    EXPECT_EQ(StrComp("a", "A"), 1);
    EXPECT_EQ(StrComp("a", "A", true), 0);
    EXPECT_EQ(StrComp("ab", "a"), 1);
    EXPECT_EQ(StrComp("\xe9", "z"), 1);  // bytes compare unsigned
    EXPECT_EQ(Split("a^b^^c", "^"), (std::vector<std::string>{"a", "b", "", "c"}));
    // Zero parts here, but one whole part for an empty delimiter below.
    EXPECT_EQ(Split("", "^"), std::vector<std::string>{});
    EXPECT_EQ(Split("abc", ""), std::vector<std::string>{"abc"});
    EXPECT_EQ(Split("a^", "^"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(Join({}, ","), "");
    EXPECT_TRUE(EqualsIgnoreCase("EmpId", "EMPID"));
    EXPECT_FALSE(EqualsIgnoreCase("EmpId", "EmpIds"));
}

TEST(Strings, Like) {
    struct Case {
        const char* text;
        const char* pattern;
        bool textCompare;
        bool expected;
    };
    // The rows with several stars exercise back-tracking: "mississippi" holds "ss" twice, so two
    // "ss" between stars match and three do not. The row with "[]" shows that an empty set takes
    // no character.
    const Case cases[] = {
        {"abc", "a*", false, true},
        {"abc", "*c", false, true},
        {"abc", "*", false, true},
        {"", "*", false, true},
        {"", "?", false, false},
        {"abc", "a?c", false, true},
        {"abc", "a?", false, false},
        {"a1c", "a#c", false, true},
        {"abc", "a#c", false, false},
        {"abc", "a[a-c]c", false, true},
        {"abc", "a[!a-c]c", false, false},
        {"axc", "a[!a-c]c", false, true},
        {"ABC", "abc", false, false},
        {"ABC", "abc", true, true},
        {"ABC", "a[a-c]*", true, true},
        {"a*c", "a[*]c", false, true},
        {"abxbc", "a*bc", false, true},
        {"abcbd", "a*b?", false, true},
        {"mississippi", "*ss*ss*", false, true},
        {"mississippi", "*ss*ss*ss*", false, false},
        {"a-b", "a[-]b", false, true},
        {"ab", "a[]b", false, true},
        {"T2-1", "T2-#", false, true},
        {"T2-10", "T2-#", false, false},
    };
    for (const auto& c : cases) {
        // Text and pattern are printed on failure, since the loop's line number alone would not
        // tell the rows apart.
        EXPECT_EQ(Like(c.text, c.pattern, c.textCompare), c.expected)
            << '"' << c.text << "\" Like \"" << c.pattern << '"';
    }
    // Kept out of the table because an unclosed set raises an error instead of giving a Boolean.
    EXPECT_EQ(vbErrorNumber([] { Like("a", "[a"); }), 93);
}

}  // namespace
}  // namespace tds::vb
