#pragma once
// Amounts a person types into a box or a grid cell. They are read by their
// leading number, as everywhere in the component, except that digits with
// grouping separators ("1,500", "1,50,000", "12,34,567.50") are read as the
// whole number rather than stopping at the first comma: a clerk typing a
// grouped rent means fifteen hundred, not one. Any other text keeps VB's
// reading ("12.5x" is 12.5, "1,500x" is 1, "" and "abc" are 0).
#include <string_view>

namespace tds {

double readTypedAmount(std::string_view text);

}  // namespace tds
