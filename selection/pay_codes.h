#pragma once
// The pay codes of the payroll runs: "P" for the monthly salary, an additional
// monthly pay run's AOPSetting_PID, a supplementary payment's PayMasterCode
// ("P" followed by a number; the full-and-final settlement is one of them).
#include <string>

#include "platform/vb/collection.h"

namespace tds {

// A new collection of ClsColValue items, each under its own key "QelvarKey" +
// pay code: "Monthly Salary" (P), then the additional pay runs of AOPSettings
// with MonthlyProcessing set, then every SupplimentaryPayments row, in the
// order the company database returns them. A repeated pay code raises error
// 457; a Null description cannot become a text and raises too.
vb::Collection GetPaymentTypeCollection();

// The pay code of the full-and-final settlement: the PayMasterCode of the
// first SupplimentaryPayments row with FNF set. When there is none, the row is
// created in the company database ("P" + 1 + the largest number after the "P"
// of the existing codes, FNF and System set, "Full & Final Settlement") and its
// code returned. Nothing is trapped.
std::string GetFNFPayMasterCode();

// The condition that leaves the full-and-final records out of a month's
// PayMaster rows: " and " (or " where ") followed by " ForFNF=False"; the
// empty text when they are forced in, or when they are not to be hidden and
// the full-and-final pay code is among `selectedPayCodes` ('P','P3' form,
// letter case ignored; only then is GetFNFPayMasterCode asked).
std::string GetFNFPaymentFilter(const std::string& selectedPayCodes, bool hideFnfRecords,
                                bool whereInsteadOfAnd, bool forceFnfRecords);

}  // namespace tds
