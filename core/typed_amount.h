#pragma once
// Amounts as a person writes them. Digits with grouping separators ("1,500",
// "1,50,000", "12,34,567.50") are the whole number rather than stopping at
// the first comma: a clerk writing a grouped rent means fifteen hundred, not
// one.
//
// A box or a grid cell the person types into is read by its leading number,
// as everywhere in the component's windows, with that one exception
// (readTypedAmount: "12.5x" is 12.5, "1,500x" is 1, "" and "abc" are 0).
// An amount stored as a text in a table is read whole or not at all
// (readWrittenAmount): a text read in part would count another amount
// without a word.
#include <optional>
#include <string_view>

namespace tds {

double readTypedAmount(std::string_view text);

// The number a text is, as a person writes one: blanks around it, an
// optional sign, digits plain or in groups of thousands (western) or of
// hundreds after the first thousand (Indian), an optional decimal part
// ("29280", "-1,500.50", "1,50,000", ".5"). A text of blanks only writes no
// amount: 0. Nothing for any other text ("29,28", "Rs 29280", "1e3", "abc").
std::optional<double> readWrittenAmount(std::string_view text);

}  // namespace tds
