#pragma once
// Column letters as spreadsheets name columns: 1 is "A", 26 "Z", 27 "AA".
#include <string>
#include <string_view>

namespace tds::grid {

// "" for a number below 1.
std::string columnLetters(int column);
// Letter case ignored; 0 for a text that is not letters alone (or too long to count).
int columnNumber(std::string_view letters);

}  // namespace tds::grid
