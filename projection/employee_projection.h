#pragma once
// The per-employee projection: the run's choices and the employee's own
// settings, then the fifteen computation steps in their fixed order. The
// steps hand nothing to each other directly: each reads the result rows the
// earlier steps added for the employee and adds its own.
#include <string>
#include <vector>

namespace tds {

// What every step of one employee may need.
struct EmployeeProjection {
    std::string EmpId;
    bool DeclaredInvestments = false;
    bool ReimbursementByActualBills = false;
    bool PreviousEmployer = false;
    bool ProjectedCoverage = false;
    bool CustomisedTaxRate = false;
    bool Metro = true;
    bool HRAMonthly = false;
};

// One step of the order.
struct ProjectionStep {
    int Number;
    const char* Routine;
    void (*Run)(const EmployeeProjection&);
    bool OnlyWithHraSplit = false;  // runs only while the HRA split setting is on
};

// The steps in their fixed order.
const std::vector<ProjectionStep>& ProjectionSteps();

// Projects one employee with the run's flags. Errors that a step does not trap
// end the projection of the employee and rise to the caller.
void ProcessEmployeeProjection(const std::string& empId, bool declaredInvestments,
                               bool reimbursementByActualBills, bool previousEmployer,
                               bool projectedCoverage, bool customisedTaxRate);
// The same over a given order of steps. The employee's result rows are held
// in memory while his steps run and written when the last has run (also when
// a step's error ends his projection); `noRowsYet`: the result tables hold
// none of his rows (the run has emptied them), so none are read first.
void ProcessEmployeeProjection(const EmployeeProjection& base,
                               const std::vector<ProjectionStep>& steps, bool noRowsYet = false);

}  // namespace tds
