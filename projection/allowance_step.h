#pragma once
// The allowances step: one result row and one detail row (group "Allowance")
// per allowance head T2-2-n, the months not yet paid projected, each head's
// exemption worked out by its rule (rent paid and the city for the house-rent
// allowance, children, disability, the settings limits, the amounts used) and
// the manual house-rent and transport exemptions applied.
#include <string>

namespace tds {

void projAllowanceProc(const std::string& empId, bool metro, bool hraMonthly,
                       bool reimbursementByActualBills);

}  // namespace tds
