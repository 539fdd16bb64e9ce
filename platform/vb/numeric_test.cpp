/*
 * Checks the ways between texts and doubles. Val reads as much of a text as forms a number,
 * ParseNumberStrict accepts the whole text or raises an error, and NumberText writes at most 15
 * significant digits. NumericReading ties them together: its result for a Double must equal Val of
 * NumberText, even where it takes a shortcut past the text.
 */
#include "platform/vb/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/vb/rounding.h"
#include "testing/vb_error_number.h"

namespace tds::vb {
namespace {

using tds::testing::vbErrorNumber;

TEST(Val, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    // Blanks go before the sign is read, so "- 5" is -5, while "\r5" reads 0 because a carriage
    // return is not skipped. "1e" has no exponent digits and stays 1. "&HFFFF" fits 16 bits and
    // wraps to -1; the trailing "&" keeps it at 65535.
    const Case cases[] = {
        {"1,500", 1},   {"  12.5x", 12.5}, {"&H1F", 31},    {"&O17", 15},       {"1e3", 1000},
        {"1 2 3", 123}, {"", 0},           {"-", 0},        {"1D2", 100},       {".5", 0.5},
        {"abc", 0},     {"-12.5", -12.5},  {"+7", 7},       {"\t1\n2", 12},     {"1.2.3", 1.2},
        {"1e", 1},      {"1e+", 1},        {"2E-2", 0.02},  {"- 5", -5},        {"--5", 0},
        {".", 0},       {"5.", 5},         {"&HFFFF", -1},  {"&HFFFF&", 65535}, {"&H", 0},
        {"&17", 15},    {"&Hzz", 0},       {"12abc34", 12}, {"\r5", 0},         {"1e-400", 0},
        {"0.000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Val, OverflowIsAnErrorAndUnderflowIsZero) {
    // Three ways to infinity: an exponent that is clamped to 999999 before conversion, a run of
    // 400 whole digits, and a negative number, which must overflow just like a positive one.
    for (const std::string& text :
         {std::string("1e99999999999999999999"), std::string(400, '9'), std::string("-1e400")}) {
        try {
            Val(text);
            ADD_FAILURE() << text << " must overflow";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kOverflow);
        }
    }
    EXPECT_EQ(Val("1e-99999999999999999999"), 0);
    // Hexadecimal digits that no longer fit in 64 bits do not raise the overflow error: the
    // reading stops there and gives 2^64.
    EXPECT_EQ(Val("&HFFFFFFFFFFFFFFFFFFFFFF"), std::ldexp(1.0, 64));
}

TEST(NumberText, FifteenSignificantDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    // 123456789012345 has 15 whole digits and is written in full; 1e15 has 16 and takes the
    // exponent form. At the small end 0.0001 is the last plain one. Negative zero has no digits,
    // so it gives "0" before a sign is added.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {100.49999999999999, "100.5"},
        {1e16, "1E+16"},
        {-0.5, "-0.5"},
        {1500, "1500"},
        {0, "0"},
        {-0.0, "0"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {0.000012345, "1.2345E-05"},
        {1e-100, "1E-100"},
        {-2.5e20, "-2.5E+20"},
        {12.345, "12.345"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {std::numeric_limits<double>::infinity(), "1.#INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.expected) << c.value;
}

TEST(NumberText, ReadsBackThroughVal) {
    for (double v : {0.1 + 0.2, 1e16, -0.5, 1.0 / 3.0, 1e-100, 123456.789, -9.87654321e-7}) {
        std::string text = NumberText(v);
        // The texts are compared, not the doubles: 1.0 / 3.0 comes back as 0.333333333333333, a
        // different double with the same text.
        EXPECT_EQ(NumberText(Val(text)), text);
    }
}

TEST(ParseNumberStrict, AcceptsWhatCDblAccepts) {
    struct Case {
        const char* text;
        double expected;
    };
    // A comma between whole digits is dropped here, so "1,500" is 1500, where Val stops and reads
    // 1.
    const Case cases[] = {
        {" 12.5 ", 12.5}, {"1,500", 1500}, {"1,500.25", 1500.25},
        {"-3", -3},       {"+3", 3},       {"1e3", 1000},
        {".5", 0.5},      {"5.", 5},       {"&H1F", 31},
        {"&O17", 15},     {"0", 0},        {"-0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumberStrict(c.text), c.expected) << c.text;
}

TEST(ParseNumberStrict, RejectsEverythingElseWithTypeMismatch) {
    // "1 2" fails because only the outer blanks are trimmed. ",5" fails because a comma needs a
    // digit before it. In "5," the comma is consumed with the digits, so a separate check on the
    // last character rejects it.
    for (const char* text : {"", " ", "abc", "12x", "1 2", "-", ".", "1..2", ",5", "5,", "&H",
                             "&Hxyz", "1e", "--1", "1.2.3", "12%"}) {
        // Stays unset when the parse fails, so it must not be read here.
        double out;
        EXPECT_FALSE(TryParseNumberStrict(text, out)) << '"' << text << '"';
        EXPECT_EQ(vbErrorNumber([&] { ParseNumberStrict(text); }), kTypeMismatch)
            << '"' << text << '"';
    }
    // "1e400" is well formed, so TryParseNumberStrict accepts it with an infinite result; the
    // overflow error comes from ParseNumberStrict alone.
    EXPECT_EQ(vbErrorNumber([] { ParseNumberStrict("1e400"); }), kOverflow);
}

// A number is read as its text form reads: the values whose text gives them
// back unchanged are taken as they are, and every other one still goes
// through the text (15 significant digits).
TEST(NumericReading, ANumberReadsAsItsTextReads) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.3,
                                  1666.67,
                                  1e14,
                                  999999999999999.0,
                                  1e15,
                                  1e16,
                                  -1e15,
                                  123456789012345.6,
                                  1e-5,
                                  1.5e-7,
                                  2.0 / 3,
                                  100.49999999999999,
                                  0.1 + 0.2,
                                  12345.678901234567,
                                  4.35,
                                  -7.125,
                                  1e300};
    // A fixed start makes the sequence the same on each run, so a failure can be repeated. The
    // unsigned product wraps modulo 2^64 by definition.
    std::uint64_t state = 42;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top four bits give 0 to 15, so the scale runs from 10^-3 to 10^12.
        const double scale = std::pow(10.0, static_cast<int>(state >> 60) - 3);
        values.push_back(static_cast<double>(state >> 11) / 9007199254740992.0 * scale);
        // Rounded to two decimals, the value has at most 14 significant digits and takes the
        // shortcut; the unrounded one before it usually needs the text.
        values.push_back(std::round(values.back() * 100) / 100);
    }
    for (double x : values) {
        SCOPED_TRACE(x);
        const double read = NumericReading(Variant(x));
        const double expected = Val(NumberText(x));
        EXPECT_EQ(read, expected);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero needs its own check.
        EXPECT_FALSE(std::signbit(read) && read == 0);
    }
}

TEST(NumericReading, ReadsValuesThroughTheirText) {
    EXPECT_EQ(NumericReading(Variant()), 0);
    EXPECT_EQ(NumericReading(Variant("12.345")), 12.345);
    EXPECT_EQ(NumericReading(Variant("abc")), 0);
    EXPECT_EQ(NumericReading(Variant(100.49999999999999)), 100.5);
    EXPECT_EQ(NumericReading(Variant(42)), 42);
    // No number stands behind an infinite Double's text "1.#INF": it is no 1.
    for (double x :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(vbErrorNumber([&] { NumericReading(Variant(x)); }), kOverflow) << x;
    EXPECT_EQ(NumericReading(Variant(Currency{1234567890123456})), 123456789012.3456);
    // Booleans and dates are read through their text form too: "True" and
    // "False" start with no number, "21/04/2015" starts with its day.
    EXPECT_EQ(NumericReading(Variant(true)), 0);
    EXPECT_EQ(NumericReading(Variant(false)), 0);
    // The text is "01/04/2015" and Val stops at the first slash.
    EXPECT_EQ(NumericReading(Variant(Date{42095})), 1);
    EXPECT_EQ(NumericReading(Variant(DateTime(2015, 4, 21, 10, 30, 0))), 21);
    EXPECT_EQ(vbErrorNumber([] { NumericReading(Variant(null)); }), kInvalidUseOfNull);
}

}  // namespace
}  // namespace tds::vb
