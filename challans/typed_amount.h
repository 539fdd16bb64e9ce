#pragma once
// Amounts a person types into the challan windows. They are read by their
// leading number, as everywhere in the component, except that digits with
// grouping separators ("1,500", "1,50,000") are read as the whole number
// rather than stopping at the first comma.
#include <string_view>

namespace tds {

double typedAmount(std::string_view text);

}  // namespace tds
