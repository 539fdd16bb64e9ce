/*
 * Converts doubles to decimal digits and rounds those digits as text, so binary arithmetic adds no
 * error to the rounding. A reading made by readDecimal is the input of roundedScaledDigits, which
 * ignores its sign, so the caller has to apply that itself. Empty digits mean zero in both.
 * parseCanonical goes the other way, from text to double, independently of the other two.
 */
#include "platform/vb/decimal_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace tds::vb::detail {

DecimalReading readDecimal(double value, int significantDigits) {
    DecimalReading d;
    // NaN and the infinities give the same empty reading as zero; a caller that must tell them
    // apart has to test first.
    if (value == 0 || !std::isfinite(value)) return d;
    d.negative = value < 0;
    // A whole number below 10^15 has at most 15 digits, all of them exact:
    // its digits are those of the integer (most amounts are whole rupees).
    const double magnitude = std::fabs(value);
    if (significantDigits >= 15 && magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        char whole[20];
        int n = 0;
        for (auto v = static_cast<unsigned long long>(magnitude); v != 0; v /= 10)
            whole[n++] = static_cast<char>('0' + v % 10);
        // Counts trailing zeros too: 1200 becomes digits "12" with exponent 4.
        d.exponent = n;
        int last = 0;  // the lowest digit that is not zero
        while (whole[last] == '0') ++last;
        d.digits.reserve(static_cast<size_t>(n - last));
        for (int i = n; i-- > last;) d.digits.push_back(whole[i]);
        return d;
    }
    char buf[64];
    // d.dddde+XX with significantDigits digits in all.
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, std::fabs(value));
    std::string text(buf);
    auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int exp10 = std::atoi(text.c_str() + e + 1);
    // Keeping digits only drops the separator, whichever character the process locale prints.
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.negative = false;
        return d;
    }
    // The printed form has one digit before the point, the reading none: 0.05 prints as
    // 5.00...e-02 and gets exponent -1.
    d.exponent = exp10 + 1;
    return d;
}

namespace {

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached when the carry runs off the front: "99" has become "00" and ends as "100".
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string roundedScaledDigits(const DecimalReading& d, int decimals, bool halfEven) {
    if (d.digits.empty()) return "0";
    long long point = static_cast<long long>(d.exponent) + decimals;  // digits before the point
    std::string whole;
    std::string fraction;
    const long long n = static_cast<long long>(d.digits.size());
    if (point <= 0) {
        // These zeros hold the place of the tenths: 0.05 at 0 decimals gives "05", which rounds
        // down.
        fraction.assign(static_cast<size_t>(-point), '0');
        fraction += d.digits;
    } else if (point >= n) {
        whole = d.digits;
        whole.append(static_cast<size_t>(point - n), '0');
    } else {
        whole = d.digits.substr(0, static_cast<size_t>(point));
        fraction = d.digits.substr(static_cast<size_t>(point));
    }
    bool up = false;
    if (!fraction.empty()) {
        char first = fraction[0];
        if (!halfEven) {
            up = first >= '5';
        } else if (first > '5') {
            up = true;
        } else if (first == '5') {
            // Only an exact half looks at parity: 0.125 at 2 decimals splits into "12" and "5" and
            // stays 12, while 0.135 gives 14. An empty whole part counts as even.
            bool restZero = fraction.find_first_not_of('0', 1) == std::string::npos;
            bool odd = !whole.empty() && ((whole.back() - '0') % 2 == 1);
            up = !restZero || odd;
        }
    }
    if (whole.empty()) whole = "0";
    if (up) incrementDigits(whole);
    auto nz = whole.find_first_not_of('0');
    return nz == std::string::npos ? "0" : whole.substr(nz);
}

double parseCanonical(std::string_view text) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // The copy supplies the terminating null that strtod_l needs and a string_view does not
    // promise.
    std::string s(text);
    return strtod_l(s.c_str(), nullptr, cLocale);
}

}  // namespace tds::vb::detail
