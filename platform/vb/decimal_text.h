#pragma once
// Decimal readings of doubles shared by the rounding, number-text and Format
// code: a double is read as the decimal number made of its first 15 significant
// digits, which is how VB hands a double to its decimal arithmetic and text forms.
#include <string>
#include <string_view>

namespace tds::vb::detail {

// value = (negative ? -1 : 1) * 0.digits * 10^exponent; digits has no leading or
// trailing zeros and is empty for zero. Only for finite values.
struct DecimalReading {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalReading readDecimal(double value, int significantDigits = 15);

// A whole number of the decimal reading rounded at `decimals` places after the
// point, as a digit string (no sign, no leading zeros, "0" for zero): the value
// times 10^decimals rounded half away from zero, or half to even.
std::string roundedScaledDigits(const DecimalReading& d, int decimals, bool halfEven);

// strtod in the "C" locale (the point is the separator whatever the process
// locale says); the whole text must be a number.
double parseCanonical(std::string_view text);

}  // namespace tds::vb::detail
