#include "projection_windows/typed_amount.h"

#include <cctype>
#include <string>

#include "platform/vb/numeric.h"

namespace tds {

namespace {
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

double readTypedAmount(std::string_view text) {
    // The leading number with the commas between its digits dropped, then the
    // rest as typed, read as VB reads a number.
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::string joined;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) joined.push_back(text[i++]);
    if (i < n && (text[i] == '-' || text[i] == '+')) joined.push_back(text[i++]);
    while (i < n) {
        const char c = text[i];
        if (isDigit(c)) {
            joined.push_back(c);
        } else if (!(c == ',' && i > 0 && isDigit(text[i - 1]) && i + 1 < n &&
                     isDigit(text[i + 1]))) {
            break;
        }
        ++i;
    }
    joined.append(text.substr(i));
    return vb::Val(joined);
}

}  // namespace tds
