#include "platform/vb/numeric.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/vb/decimal_text.h"
#include "platform/vb/strings.h"

namespace tds::vb {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A run of hexadecimal (base 16) or octal (base 8) digits as VB reads a "&H" or
// "&O" literal: a value that fits in 16 bits is an Integer and one that fits in
// 32 bits a Long, so "&HFFFF" is -1; a trailing "&" makes it a Long. `digits` is
// the run of valid digits only.
double radixLiteral(std::string_view digits, int base, bool longSuffix) {
    std::uint64_t value = 0;
    bool tooBig = false;
    for (char c : digits) {
        int v = hexValue(c);
        if (value >
            (UINT64_MAX - static_cast<std::uint64_t>(v)) / static_cast<std::uint64_t>(base)) {
            tooBig = true;
            break;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
    }
    if (tooBig) return std::ldexp(1.0, 64);
    if (!longSuffix && value <= 0xFFFFu) return static_cast<std::int16_t>(value);
    if (value <= 0xFFFFFFFFu) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<double>(value);
}

size_t radixRun(std::string_view s, size_t i, int base) {
    size_t j = i;
    while (j < s.size()) {
        int v = hexValue(s[j]);
        if (v < 0 || v >= base) break;
        ++j;
    }
    return j;
}

// Reads "&H..", "&O.." or "&<octal>" at the start of s. Sets `end` to the index
// after the digits (and a trailing "&"). Returns false when s does not start so.
bool readRadix(std::string_view s, double& out, size_t& end, size_t& digitCount) {
    if (s.size() < 2 || s[0] != '&') return false;
    int base;
    size_t start;
    if (s[1] == 'H' || s[1] == 'h') {
        base = 16;
        start = 2;
    } else if (s[1] == 'O' || s[1] == 'o') {
        base = 8;
        start = 2;
    } else if (s[1] >= '0' && s[1] <= '7') {
        base = 8;
        start = 1;
    } else {
        return false;
    }
    size_t stop = radixRun(s, start, base);
    bool longSuffix = stop < s.size() && s[stop] == '&';
    digitCount = stop - start;
    out = digitCount == 0 ? 0.0 : radixLiteral(s.substr(start, digitCount), base, longSuffix);
    end = stop + (longSuffix ? 1 : 0);
    return true;
}

// Mantissa and exponent collected by the readers, turned into a double.
struct NumberParts {
    bool negative = false;
    std::string whole;
    std::string fraction;
    bool hasExponent = false;
    bool exponentNegative = false;
    std::string exponent;

    bool hasDigits() const { return !whole.empty() || !fraction.empty(); }

    double value() const {
        std::string text = negative ? "-" : "";
        text += whole.empty() ? "0" : whole;
        if (!fraction.empty()) text += "." + fraction;
        if (hasExponent) {
            // Exponents beyond any double's range are clamped: the result is the
            // same infinity or zero and strtod never sees a giant digit run.
            auto nz = exponent.find_first_not_of('0');
            std::string e = nz == std::string::npos ? "0" : exponent.substr(nz);
            if (e.size() > 6) e = "999999";
            text += std::string("e") + (exponentNegative ? "-" : "") + e;
        }
        return detail::parseCanonical(text);
    }
};

// Reads digits, one point and an exponent from s[i..]; stops at the first
// character that cannot continue the number. `allowGrouping` lets "," stand
// between digits of the whole part (CDbl), Val stops at it.
size_t readDecimalNumber(std::string_view s, size_t i, NumberParts& parts, bool allowGrouping) {
    while (i < s.size() &&
           (IsDigit(s[i]) || (allowGrouping && s[i] == ',' && !parts.whole.empty()))) {
        if (s[i] != ',') parts.whole.push_back(s[i]);
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) parts.fraction.push_back(s[i++]);
    }
    if (!parts.hasDigits()) return i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
        size_t digitsStart = j;
        while (j < s.size() && IsDigit(s[j])) ++j;
        if (j > digitsStart) {
            parts.hasExponent = true;
            parts.exponentNegative = negative;
            parts.exponent.assign(s.substr(digitsStart, j - digitsStart));
            i = j;
        }
    }
    return i;
}

}  // namespace

double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    }
    double radix;
    size_t end, digitCount;
    if (readRadix(s, radix, end, digitCount)) return radix;
    NumberParts parts;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) parts.negative = s[i++] == '-';
    readDecimalNumber(s, i, parts, false);
    if (!parts.hasDigits()) return 0.0;
    double v = parts.value();
    // A reading beyond the range of a double is an overflow, as in VB: an
    // infinite amount must never reach the money code.
    if (std::isinf(v)) throw VbError(kOverflow);
    return v == 0 ? 0.0 : v;
}

std::string NumberText(double value) {
    if (std::isnan(value)) return "-1.#IND";
    if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
    detail::DecimalReading d = detail::readDecimal(value);
    if (d.digits.empty()) return "0";
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // d.exponent is the number of digits before the point; VB writes 15 whole
    // digits in full and switches to the exponent form at 1E+15 and below 0.0001.
    if (d.exponent > 15 || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1) out += "." + d.digits.substr(1);
        int e = d.exponent - 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        return out + buf;
    }
    if (d.exponent <= 0) {
        out += "0." + std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
    } else if (d.exponent >= n) {
        out += d.digits + std::string(static_cast<size_t>(d.exponent - n), '0');
    } else {
        out += d.digits.substr(0, static_cast<size_t>(d.exponent)) + "." +
               d.digits.substr(static_cast<size_t>(d.exponent));
    }
    return out;
}

namespace {

// True when reading the number's text form gives the number back: a value
// whose shortest exact decimal form has at most 15 significant digits (and
// no exponent) is written so by NumberText and read back unchanged. Amounts
// are such values, so their reading skips the text.
bool roundTripsThroughText(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= 1e15) return false;
    if (x == std::trunc(x)) return true;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (written.ec != std::errc()) return false;
    int digits = 0;
    bool significant = false;
    for (const char* c = buffer; c != written.ptr; ++c) {
        if (*c < '0' || *c > '9') continue;
        significant = significant || *c != '0';
        if (significant) ++digits;
    }
    return digits <= 15;
}

}  // namespace

double NumericReading(const Variant& value) {
    switch (value.type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::Null:
            throw VbError(kInvalidUseOfNull);
        case VarType::String:
            return Val(value.stringRef());
        case VarType::Boolean:  // "True" / "False": no leading number, so 0
        case VarType::Date:     // "01/04/2015": the day of the month
        case VarType::Currency:
            return Val(value.toString());
        case VarType::Integer:
        case VarType::Long:
            return value.toDouble();
        case VarType::Double: {
            const double x = value.toDouble();
            // An infinite or undefined Double has no number for a text
            // ("1.#INF" would read 1): it overflows, as Val of a number too
            // large for a Double does.
            if (!std::isfinite(x)) throw VbError(kOverflow);
            return roundTripsThroughText(x) ? x + 0.0 : Val(NumberText(x));
        }
        case VarType::Object:
            throw VbError(kTypeMismatch);
    }
    throw VbError(kTypeMismatch);
}

bool TryParseNumberStrict(std::string_view text, double& out) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return false;
    double radix;
    size_t end, digitCount;
    if (readRadix(s, radix, end, digitCount)) {
        if (end != s.size() || digitCount == 0) return false;  // "&H" alone is no number
        out = radix;
        return true;
    }
    NumberParts parts;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') parts.negative = s[i++] == '-';
    i = readDecimalNumber(s, i, parts, true);
    if (!parts.hasDigits() || i != s.size()) return false;
    if (s.back() == ',') return false;
    out = parts.value();
    if (out == 0) out = 0.0;
    return true;
}

double ParseNumberStrict(std::string_view text) {
    double v;
    if (!TryParseNumberStrict(text, v)) throw VbError(kTypeMismatch);
    if (std::isinf(v)) throw VbError(kOverflow);
    return v;
}

}  // namespace tds::vb
