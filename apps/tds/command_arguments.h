#pragma once
// What the commands take from their command lines, and the words they use
// for it.
#include <optional>
#include <string>

#include "apps/tds/command.h"

namespace tds::cli {

// Takes "--year <value>" or "--year=<value>" out of the arguments; the value
// must be an assessment year. Nothing when absent.
std::optional<std::string> takeYear(Arguments& args);

// Takes "<option> N" or "<option>=N" out of the arguments; N must be a whole
// number from `low` to `high`, `what` saying what it counts.
std::optional<int> takeCount(Arguments& args, const std::string& option, int low, int high,
                             const std::string& what);

// Refuses any option left in the arguments.
void rejectOptions(const Arguments& args);

// "2016-17" for "20162017".
std::string yearText(const std::string& assessmentYear);

// The folder as an absolute path without a trailing "/".
std::string absoluteFolder(const std::string& folder);

}  // namespace tds::cli
