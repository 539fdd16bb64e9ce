#include "core/typed_amount.h"

#include <string>

#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Digits in groups separated by commas: the first group one to three digits,
// every later group two or three (Indian or western grouping), then at most a
// decimal part.
bool isGroupedNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int groups = 0;
    while (true) {
        std::size_t start = i;
        while (i < s.size() && vb::IsDigit(s[i])) ++i;
        const std::size_t len = i - start;
        if (groups == 0 ? (len < 1 || len > 3) : (len < 2 || len > 3)) return false;
        ++groups;
        if (i < s.size() && s[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    if (groups < 2) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && vb::IsDigit(s[i])) ++i;
    }
    return i == s.size();
}

}  // namespace

double readTypedAmount(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    const std::string_view core = text.substr(b, e - b);
    if (isGroupedNumber(core)) {
        std::string digits;
        for (char c : core)
            if (c != ',') digits += c;
        return vb::Val(digits);
    }
    return vb::Val(text);
}

}  // namespace tds
