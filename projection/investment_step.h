#pragma once
// The investments step: the investments of the 80C items T14-1-<id> of the
// head list [14-1], first as deducted through the payroll (projected over the
// rest of the year), then as declared, with the NSC VIII interest added to the
// NSC head and the housing-loan principal to the house-purchase head.
#include <string>

namespace tds {

void projInvestmentProc(const std::string& empId, bool declared);

}  // namespace tds
