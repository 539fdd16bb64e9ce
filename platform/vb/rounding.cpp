#include "platform/vb/rounding.h"

#include <cmath>
#include <string>

#include "platform/vb/decimal_text.h"

namespace tds::vb {

namespace {

// x * 10^decimals in double precision, read to 15 significant digits, rounded
// to a whole number in decimal and divided by 10^decimals in decimal.
double roundDecimal(double x, int decimals, bool halfEven) {
    if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
    // A whole number below 10^15 is its own reading: nothing to round.
    if (decimals == 0 && std::fabs(x) < 1e15 && x == std::floor(x)) return x;
    const double p = std::pow(10.0, decimals);
    const double m = x * p;
    if (!std::isfinite(m) || m == 0) return x;
    detail::DecimalReading reading = detail::readDecimal(m);
    std::string whole = detail::roundedScaledDigits(reading, 0, halfEven);
    if (whole == "0") return 0.0;
    std::string text = (reading.negative ? "-" : "") + whole + "e" + std::to_string(-decimals);
    return detail::parseCanonical(text);
}

}  // namespace

double RoundHalfAwayFromZero(double x, int decimals) {
    return roundDecimal(x, decimals, false);
}

double RoundHalfEven(double x, int decimals) {
    return roundDecimal(x, decimals, true);
}

}  // namespace tds::vb
