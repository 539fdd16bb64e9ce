/*
 * Command lines are consumed piece by piece: takeYear and takeCount erase the option they
 * recognise, together with its value, from the caller's vector, so that what is left is the
 * folders and whatever no one claimed. rejectOptions has to run after them, or it would refuse
 * options that are valid. Bad input leaves as a thrown UsageError, while an absent option comes
 * back as an empty optional and the caller picks the default.
 */
#include "apps/tds/command_arguments.h"

#include <filesystem>
#include <system_error>

#include "apps/tds/demo_data.h"

namespace tds::cli {

namespace {

const std::string kYearForm =
    "write the assessment year as eight digits, the year in which the financial year ends "
    "followed by the next year, such as 20162017 for the assessment year 2016-17";

}  // namespace

std::optional<std::string> takeYear(Arguments& args) {
    std::optional<std::string> year;
    for (size_t i = 0; i < args.size();) {
        std::string value;
        size_t used = 1;
        if (args[i] == "--year") {
            if (i + 1 >= args.size()) throw UsageError{"--year needs a value: " + kYearForm};
            value = args[i + 1];
            used = 2;
        } else if (args[i].rfind("--year=", 0) == 0) {
            value = args[i].substr(7);
        } else {
            ++i;
            continue;
        }
        if (!app::isAssessmentYear(value))
            throw UsageError{"'" + value + "' is not an assessment year: " + kYearForm};
        year = value;
        // The index stays put, since the next argument has moved into its place. A repeated option
        // is therefore taken out too, and the last value wins.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
    }
    return year;
}

std::optional<int> takeCount(Arguments& args, const std::string& option, int low, int high,
                             const std::string& what) {
    std::optional<int> count;
    for (size_t i = 0; i < args.size();) {
        std::string value;
        size_t used = 1;
        if (args[i] == option) {
            if (i + 1 >= args.size()) throw UsageError{option + " needs a number"};
            value = args[i + 1];
            used = 2;
        } else if (args[i].rfind(option + "=", 0) == 0) {
            value = args[i].substr(option.size() + 1);
        } else {
            ++i;
            continue;
        }
        // The length and digit tests come before stoi so that it can neither throw nor overflow:
        // 999999 is the largest value to reach it. Signs and blanks are refused as well.
        if (value.empty() || value.size() > 6 ||
            value.find_first_not_of("0123456789") != std::string::npos || std::stoi(value) < low ||
            std::stoi(value) > high)
            throw UsageError{"'" + value + "' is not a number of " + what + " from " +
                             std::to_string(low) + " to " + std::to_string(high)};
        count = std::stoi(value);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
    }
    return count;
}

void rejectOptions(const Arguments& args) {
    // A lone "-" passes as a plain argument.
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option '" + a + "'"};
}

std::string yearText(const std::string& assessmentYear) {
    // For 20162017 this joins 2016 with the characters from index 6 on, 17. A text shorter than
    // six characters makes substr throw, so the year has to be checked first.
    return assessmentYear.substr(0, 4) + "-" + assessmentYear.substr(6);
}

std::string absoluteFolder(const std::string& folder) {
    std::error_code ec;
    // Normalising works on the text alone: links are not resolved and the folder need not exist.
    // It can leave a trailing slash, which the loop strips while keeping "/" itself.
    std::string full = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec) full = folder;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

}  // namespace tds::cli
