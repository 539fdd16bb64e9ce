#pragma once
// Income from house property (T3: usually the loss of the interest on a
// housing loan, capped at 200000, plus the uncapped interest on a commercial
// property) and from other sources (T6: every declared head under T6-), with
// their detail rows in the group "Other Source" when not 0.
#include <string>

namespace tds {

// Traps its errors: message, then it ends; rows already added stay.
void projHousePropertyOtherSourceProc(const std::string& empId);

}  // namespace tds
