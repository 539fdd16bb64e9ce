#pragma once
// Whether a payroll month has been processed: the Temp DB's PayrollData holds
// a row whose Monthval equals the month (YYYYMM, compared as a number).
// Nothing is trapped. The projection's own routine of the same meaning takes
// this one's place where both are built.
#include <string_view>

namespace tds::selection {

bool PayrollMonthExists(std::string_view yyyymm);

}  // namespace tds::selection
