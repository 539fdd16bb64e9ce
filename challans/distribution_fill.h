#pragma once
// What the challan's distribution lists: for each ticked TDS month present in
// the payroll, each employee and pay run with tax deducted (refunds
// included) that the challans have not yet fully deposited, with what is
// already deposited, the balance and, in modify mode, this challan's own
// amounts. Also the rewrite of the employee dialog's result into the
// distribution's employee condition.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tds {

struct DistributionFilter {
    std::array<bool, 12> months{};  // the k-th month of the TDS year ticked
    std::string selectedPayCodes;   // 'P','P3' (quotes inside codes doubled)
    std::string employeeCondition;  // " and Employee.EmpId not in ('0000000')" ...
};

struct DistributionLine {
    std::string empId;
    std::string name;  // proper case, parts joined by single blanks
    int monthNo = 0;   // calendar month 1..12
    std::string monthName;
    std::string payTypeName;
    std::string payTypeKey;  // "QelvarKey" + pay code
    double deducted = 0;
    double deposited = 0;
    double balance = 0;
    // This challan's own amounts (modify mode); zero when it has none.
    double amount = 0, incomeTax = 0, surcharge = 0, ecess = 0;
    bool surchargeApplicable = false;
};

// The calendar month of the k-th month (from 0) of the TDS year: April first,
// or March first when the TDS months run from March to February.
int tdsMonthNumber(int k, bool marchToFeb);
// Its payroll month value YYYYMM for an assessment year such as "20162017".
std::string tdsMonthValue(const std::string& assessmentYear, int k, bool marchToFeb);

// Reads the lines for the filter from the context's databases. `modify` with
// `depositId`: the challan's own rows are not counted as already deposited
// and its own amounts are returned. `payTypeName` gives the name of a pay
// type's key.
std::vector<DistributionLine> ReadDistribution(
    const DistributionFilter& filter, bool modify, std::int32_t depositId,
    const std::function<std::string(const std::string& key)>& payTypeName);

// The employee dialog's result (" where EmpId in ( 'E1','E2')", or a blank
// for every employee) as the distribution's employee condition: the word
// "where" becomes " and " and the column EmpId becomes Employee.EmpId, both
// in any letter case and only outside quoted literals, so an id such as
// 'WHERE1' or 'empid' stays as it is.
std::string EmployeeConditionFromSelection(const std::string& employees);

}  // namespace tds
