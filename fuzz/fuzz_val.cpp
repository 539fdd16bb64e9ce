// Numbers read out of texts: Val, the strict CDbl reading and the text form of
// what they read. Beyond the sanitizers it checks that the text form of a
// number reads back to itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"

using namespace tds::vb;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The text form keeps 15 significant digits, so reading it again and writing
// it once more gives the same text.
void checkTextForm(double v) {
    std::string text = NumberText(v);
    if (!std::isfinite(v)) return;
    double back = Val(text);
    check(NumberText(back) == text);
    double strict;
    check(TryParseNumberStrict(text, strict));
    check(strict == back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double v;
    try {
        v = Val(text);
    } catch (const VbError& e) {
        check(e.number() == kOverflow);  // only a reading beyond a double's range fails
        return 0;
    }
    checkTextForm(v);
    double rounded = RoundHalfAwayFromZero(v, 2);
    if (std::isfinite(v)) {
        // Rounding to cents moves a value by at most half a cent (plus the
        // 15-digit reading's own step on large values).
        check(std::fabs(rounded - v) <= 0.005 + 1e-14 * std::fabs(v));
    } else {
        check(std::isinf(rounded) && rounded == v);  // an overflowed reading stays infinite
    }
    checkTextForm(rounded);
    checkTextForm(RoundHalfEven(v, 0));

    // The number formats the system writes amounts with, and the input itself
    // taken as a format string (dates out of range raise error 6, nothing else).
    (void)Format(Variant(v), "#,##0.00");
    (void)Format(Variant(std::string(text)), "0.00");
    for (const Variant& value : {Variant(v), Variant(42095.5), Variant(-1234.5), Variant(null),
                                 Variant(Currency{-1234567890123456})}) {
        try {
            (void)Format(value, text);
        } catch (const VbError& e) {
            check(e.number() == kOverflow);
        }
    }

    double strict;
    if (TryParseNumberStrict(text, strict)) {
        checkTextForm(strict);
        try {
            check(ParseNumberStrict(text) == strict);
        } catch (const VbError& e) {
            check(e.number() == kOverflow && std::isinf(strict));
        }
    } else {
        try {
            ParseNumberStrict(text);
            check(false);
        } catch (const VbError& e) {
            check(e.number() == kTypeMismatch);
        }
    }
    return 0;
}
