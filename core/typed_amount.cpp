#include "core/typed_amount.h"

#include <string>
#include <vector>

#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

std::string_view trimmedBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}

std::size_t digitsFrom(std::string_view s, std::size_t i) {
    while (i < s.size() && vb::IsDigit(s[i])) ++i;
    return i;
}

// Whether `s` is a number as a person writes it; `grouped` says whether it
// holds grouping commas. Grouped digits end in a group of three; before it
// come groups of three after one to three digits (western: 1,500,000) or
// groups of two after one or two digits (Indian: 15,00,000).
bool isWrittenNumber(std::string_view s, bool& grouped) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t whole = i;
    std::vector<std::size_t> groups;
    for (;;) {
        const std::size_t start = i;
        i = digitsFrom(s, i);
        groups.push_back(i - start);
        if (i == s.size() || s[i] != ',') break;
        ++i;
    }
    grouped = groups.size() > 1;
    if (grouped) {
        if (groups.back() != 3 || groups.front() < 1) return false;
        const std::size_t inner = groups.size() > 2 ? groups[1] : 3;
        if (inner != 2 && inner != 3) return false;
        if (groups.front() > (inner == 3 ? 3u : 2u)) return false;
        for (std::size_t g = 1; g + 1 < groups.size(); ++g)
            if (groups[g] != inner) return false;
    }
    const std::size_t wholeDigits = i - whole;
    std::size_t fraction = 0;
    if (i < s.size() && s[i] == '.') {
        const std::size_t start = ++i;
        i = digitsFrom(s, i);
        fraction = i - start;
    }
    return i == s.size() && wholeDigits + fraction > 0;
}

std::string withoutCommas(std::string_view s) {
    std::string digits;
    for (char c : s)
        if (c != ',') digits += c;
    return digits;
}

}  // namespace

double readTypedAmount(std::string_view text) {
    const std::string_view core = trimmedBlanks(text);
    bool grouped = false;
    if (isWrittenNumber(core, grouped) && grouped) return vb::Val(withoutCommas(core));
    return vb::Val(text);
}

std::optional<double> readWrittenAmount(std::string_view text) {
    const std::string_view core = trimmedBlanks(text);
    if (core.empty()) return 0.0;
    bool grouped = false;
    if (!isWrittenNumber(core, grouped)) return std::nullopt;
    return vb::Val(withoutCommas(core));
}

}  // namespace tds
