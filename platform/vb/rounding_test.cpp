/*
 * Checks decimal rounding from the digit reading up to the two rounding functions. Both scale the
 * value, read it at 15 significant digits, round those digits and parse the result back, so the
 * expected values can be compared exactly. They part only on ties.
 */
#include "platform/vb/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/vb/decimal_text.h"

#include "platform/vb/numeric.h"

namespace tds::vb {
namespace {

// Whole numbers take a short way to their digits; the reading is the one
// the 15-digit printed form gives, on both sides of where the short way ends.
TEST(DecimalReading, WholeNumbersReadAsTheirPrintedDigits) {
    for (double v :
         {1.0, -7.0, 10.0, 120.0, 250000.0, -1234567.0, 100000000000000.0, 999999999999999.0,
          123456789012345.0, 1e15, 1234567890123456.0, 9007199254740993.0, 0.5, 12.25}) {
        char printed[64];
        // One digit before the point and 14 after make 15. For 250000 this prints
        // 2.50000000000000e+05, which leaves the digits "25".
        std::snprintf(printed, sizeof printed, "%.14e", std::fabs(v));
        std::string digits;
        for (const char* c = printed; *c && *c != 'e'; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        const detail::DecimalReading r = detail::readDecimal(v);
        EXPECT_EQ(r.digits, digits) << v;
        // The reading counts the digits before the point, one more than the printed exponent: 6
        // for 250000.
        EXPECT_EQ(r.exponent, std::atoi(std::strchr(printed, 'e') + 1) + 1) << v;
        EXPECT_EQ(r.negative, v < 0) << v;
    }
    EXPECT_EQ(RoundHalfAwayFromZero(-250000.0, 0), -250000.0);
}

struct RoundCase {
    double value;
    // A negative count rounds to the left of the point; -1 means tens.
    int decimals;
    double expected;
};

TEST(RoundHalfAwayFromZero, RoundsOnTheDecimalReading) {
    // 1.005 * 100 is 100.49999999999999 in binary, which reads as 100.5, rounds to 101 and is
    // parsed from "101e-2" as 1.01. A result of zero comes back without a sign, as for -0.004.
    const RoundCase cases[] = {
        {1.005, 2, 1.01},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {-2.4, 0, -2},
        {12.345, 2, 12.35},
        {0.125, 2, 0.13},
        {-1.005, 2, -1.01},
        {0, 2, 0},
        {1234.5, 0, 1235},
        {0.5, 0, 1},
        {0.49999999999999994, 0, 1},  // 0.5 at 15 digits
        {100.49999999999999, 0, 101},
        {123456.785, 2, 123456.79},
        {2.675, 2, 2.68},
        {1.45, 1, 1.5},
        {8.325, 2, 8.33},
        {1e20, 2, 1e20},
        {12345, -1, 12350},
        {-12345, -1, -12350},
        {4.9999999999999995, 0, 5},
        {0.0049, 2, 0},
        {-0.004, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAwayFromZero(c.value, c.decimals), c.expected)
            << c.value << " at " << c.decimals;
    }
}

TEST(RoundHalfEven, BankersRoundingOnTheDecimalReading) {
    // 1.005 scales to the tie 100.5 and goes to the even 100, while 1.015 scales to 101.5 and goes
    // to 102. 2.51 is no tie and rounds up to 3.
    const RoundCase cases[] = {
        {0.125, 2, 0.12},   {2.5, 0, 2},        {3.5, 0, 4},    {-2.5, 0, -2}, {-3.5, 0, -4},
        {1.005, 2, 1.0},    {1.015, 2, 1.02},   {2.51, 0, 3},   {0.5, 0, 0},   {1.5, 0, 2},
        {12.345, 2, 12.34}, {12.355, 2, 12.36}, {2.4999, 0, 2}, {25, -1, 20},  {35, -1, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected)
            << c.value << " at " << c.decimals;
    }
}

// In the text for Val the literal is split after "\x04" because a hex escape would otherwise take
// the following "1" as one of its digits.
TEST(Rounding, NonFiniteValuesPassThrough) {
    EXPECT_EQ(RoundHalfAwayFromZero(INFINITY, 2), INFINITY);
    // NaN is not equal to itself, so EXPECT_EQ cannot be used.
    EXPECT_TRUE(std::isnan(RoundHalfEven(NAN, 2)));
    EXPECT_EQ(RoundHalfAwayFromZero(1e300, 400), 1e300);  // the scaled value overflows
    // A text whose reading overflows is an overflow error, never an infinite amount.
    EXPECT_THROW(Val("05e311\x01\x04"
                     "1"),
                 VbError);
    EXPECT_EQ(RoundHalfAwayFromZero(INFINITY, 2), INFINITY);
}

}  // namespace
}  // namespace tds::vb
