#pragma once
// The salary rows of the fourth quarter (Annexure II) as the build run calls
// them: the year's employees, one employee's row, and the rows of the
// employees that no challan brought in. The build knows them only through
// this interface; until the salary rows are built, the routines installed by
// default list nobody and write nothing but keep the row count, so that a
// deductee row still carries its employee's serial.
#include <memory>
#include <string>

namespace tds {

class FrmQuarterlyReturn;

class AnnexureIIRoutines {
  public:
    virtual ~AnnexureIIRoutines() = default;
    // The employees paid in the year, as quoted ids joined by commas; "" for none.
    virtual std::string ReturnYearlyEmpIds(FrmQuarterlyReturn& window);
    // Appends the employee's row on the salary sheet after raising SalaryLastRow by one.
    virtual void WriteAnnexure2Row(FrmQuarterlyReturn& window, const std::string& empId,
                                   const std::string& name);
    // Adds the rows of the year's employees the options select and no challan reached.
    virtual void PutBalanceEmpSalaryRecords(FrmQuarterlyReturn& window);
};

// The routines the build uses; `routines` null puts the default back.
void setAnnexureIIRoutines(std::shared_ptr<AnnexureIIRoutines> routines);
AnnexureIIRoutines& annexureIIRoutines();

}  // namespace tds
