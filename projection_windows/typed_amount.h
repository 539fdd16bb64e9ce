#pragma once
// Amounts a person types into a text box are read as the number at the start
// of the text (leading blanks skipped, a text that does not start with a
// number reads 0), except that digits grouped with commas ("1,500",
// "1,50,000") read as the whole number: a clerk typing a grouped rent means
// fifteen hundred, not one.
#include <string_view>

namespace tds {

double readTypedAmount(std::string_view text);

}  // namespace tds
