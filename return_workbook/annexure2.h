#pragma once
// The salary rows of the fourth quarter (Annexure II) as the build run calls
// them: the year's employees, one employee's row, and the rows of the
// employees that no challan brought in. The builder reaches them through this
// interface, so a test can put routines of its own in their place.
#include <memory>
#include <string>

#include "platform/vb/variant.h"

namespace tds {

class ReturnBuilder;

// The employment period clipped to the financial year, as dd/MM/yyyy texts:
// a joining date on or before 1 April gives 1 April; a leaving date on or
// after 31 March gives 31 March, one before 1 April gives 1 April; a text
// that is no date gives the year's first or last day.
std::string DateFromWhichEmployed(const std::string& dateOfJoining);
std::string DateUptoWhichEmployed(const std::string& leavingDate);
// "O" from 80 years of age on 31 March of the financial year, "S" from 60,
// else "W" for a woman (Gender exactly "F") and "G"; "G" without a birth date.
std::string EmployeeCategory(const vb::Variant& dateOfBirth, const std::string& gender);

// Whether the higher rate for an employee without a valid PAN decided his
// tax in the year's projection: his PAN (missing: "") is not valid, his
// projection setting asks for the higher rate, and the projection put 20 % of
// his taxable income in place of the tax on the slabs (HigherRateTax), which
// came to less. His salary row then says "Yes" and shows neither surcharge
// nor cess, and in the fourth quarter his deductee rows give the reason "C"
// (deducted at the higher rate), so the two annexures agree. Where the tax on
// the slabs came to more, it stands, and neither annexure says otherwise.
bool HigherRateDecided(const std::string& empId, const std::string& pan);

class AnnexureIIRoutines {
  public:
    virtual ~AnnexureIIRoutines() = default;
    // The employees paid in the year, as quoted ids joined by commas; "" for none.
    virtual std::string ReturnYearlyEmpIds(ReturnBuilder& build);
    // Appends the employee's row on the salary sheet after raising SalaryLastRow by one.
    virtual void WriteAnnexure2Row(ReturnBuilder& build, const std::string& empId,
                                   const std::string& name);
    // Adds the rows of the year's employees the options select and no challan reached.
    virtual void PutBalanceEmpSalaryRecords(ReturnBuilder& build);
};

// The routines the build uses; `routines` null puts the default back.
void setAnnexureIIRoutines(std::shared_ptr<AnnexureIIRoutines> routines);
AnnexureIIRoutines& annexureIIRoutines();

}  // namespace tds
