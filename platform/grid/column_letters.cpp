// Column letters and numbers, bijective base 26.
#include "platform/grid/column_letters.h"

#include <cctype>

namespace tds::grid {

// Converts between column numbers and letters, with digits running from 1 to 26 and no zero.
std::string columnLetters(int column) {
    std::string out;
    while (column > 0) {
        // Taking 1 off first makes 52 give Z with 1 left over, hence "AZ".
        int digit = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return out;
}

int columnNumber(std::string_view letters) {
    // Six letters reach at most 321,272,406; seven could overflow a 32-bit int.
    if (letters.empty() || letters.size() > 6) return 0;
    int n = 0;
    for (char c : letters) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return 0;
        n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    }
    return n;
}

}  // namespace tds::grid
