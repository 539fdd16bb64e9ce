/*
 * Drives one employee's projection through a table of steps. The overload taking flags packs them
 * into an EmployeeProjection and passes it on with the standard table; the other adds the
 * employee's stored settings, publishes the run's choices in engineState() and calls the steps one
 * by one. Result rows stay in memory meanwhile and are written once at the end, on success and on
 * failure alike.
 */
#include "projection/employee_projection.h"

#include "core/context.h"
#include "projection/allowance_step.h"
#include "projection/chapter_via_step.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_lookups.h"
#include "projection/engine_state.h"
#include "projection/house_property_step.h"
#include "projection/income_from_salary.h"
#include "projection/investment_step.h"
#include "projection/perquisite_step.h"
#include "projection/projection_sheet.h"
#include "projection/result_rows.h"
#include "projection/salary_step.h"
#include "projection/tax_step.h"
#include "projection/taxable_income.h"

namespace tds {

const std::vector<ProjectionStep>& ProjectionSteps() {
    // Built on the first call and then shared. The lambdas capture nothing, which lets them
    // convert to the plain function pointer in Run; the database and the engine state are
    // therefore looked up when a step runs, not when the table is built.
    static const std::vector<ProjectionStep> steps = {
        {1, "projSalaryProc",
         [](const EmployeeProjection& e) {
             projSalaryProc(e.EmpId, *context().TempDatabase,
                            engineState().ConsiderDeclaredInvestments);
         }},
        {2, "projAllowanceProc",
         [](const EmployeeProjection& e) {
             projAllowanceProc(e.EmpId, e.Metro, e.HRAMonthly, e.ReimbursementByActualBills);
         }},
        {3, "projPerksProc",
         [](const EmployeeProjection& e) {
             projPerksProc(e.EmpId, engineState().ConsiderDeclaredInvestments,
                           e.ReimbursementByActualBills);
         }},
        {4, "ApplyHRAExemptionSplit",
         [](const EmployeeProjection& e) { ApplyHRAExemptionSplit(e.EmpId); }, true},
        {5, "projPreviousEmployerProc",
         [](const EmployeeProjection& e) {
             projPreviousEmployerProc(e.EmpId, e.PreviousEmployer,
                                      engineState().ConsiderDeclaredInvestments);
         }},
        {6, "projStandardDeuctionProc",
         [](const EmployeeProjection& e) { projStandardDeuctionProc(e.EmpId); }},
        {7, "projProfessionalTaxProc",
         [](const EmployeeProjection& e) { projProfessionalTaxProc(e.EmpId); }},
        {8, "projNetSalaryProc", [](const EmployeeProjection& e) { projNetSalaryProc(e.EmpId); }},
        {9, "projHousePropertyOtherSourceProc",
         [](const EmployeeProjection& e) { projHousePropertyOtherSourceProc(e.EmpId); }},
        {10, "projInvestmentProc",
         [](const EmployeeProjection& e) {
             projInvestmentProc(e.EmpId, engineState().ConsiderDeclaredInvestments);
         }},
        {11, "projDeduction80CC_80U",
         [](const EmployeeProjection& e) { projDeduction80CC_80U(e.EmpId); }},
        {12, "ProjectionCalculateTaxable",
         [](const EmployeeProjection& e) { ProjectionCalculateTaxable(e.EmpId); }},
        {13, "projTaxYetTobeDeductedProc",
         [](const EmployeeProjection& e) {
             projTaxYetTobeDeductedProc(e.EmpId, false, e.DeclaredInvestments, e.PreviousEmployer,
                                        e.CustomisedTaxRate);
         }},
        {14, "projSalaryAllSumm", [](const EmployeeProjection& e) { projSalaryAllSumm(e.EmpId); }},
        {15, "FillNewProjection", [](const EmployeeProjection& e) { FillNewProjection(e.EmpId); }},
    };
    return steps;
}

void ProcessEmployeeProjection(const EmployeeProjection& base,
                               const std::vector<ProjectionStep>& steps, bool noRowsYet) {
    // A copy, because the employee's own settings are filled in below: whatever base holds in
    // HRAMonthly and Metro is overwritten.
    EmployeeProjection e = base;
    engineState().ConsiderDeclaredInvestments = e.DeclaredInvestments;
    e.HRAMonthly = GetProjectionInformation(e.EmpId, "HRAMonthly").toBool();
    const vb::Variant nonMetro = GetProjectionInformation(e.EmpId, "IsNonMetro");
    // The setting is stored as the opposite of Metro. An employee without settings gives Empty,
    // which counts as not non-metro, so Metro becomes true.
    e.Metro = !(nonMetro.isEmpty() ? false : nonMetro.toBool());
    engineState().ProjectedCoverage = e.ProjectedCoverage;
    // The new number must be in place before the flag goes up: the age kept in employee_tests.cpp
    // is reused only while the flag is set and the number matches.
    ++engineState().EmployeeProjection;
    engineState().InEmployeeProjection = true;
    // The destructor lowers the flag on every way out, including a rising error. Declared before
    // results and held, it is destroyed after them, so the flag is still up while they are torn
    // down.
    struct Ended {
        ~Ended() { engineState().InEmployeeProjection = false; }
    } ended;
    EmployeeResults results(*context().TempDatabase, e.EmpId, noRowsYet);
    ResultsInMemory held(results);
    try {
        for (const ProjectionStep& step : steps) {
            // Among the standard steps only step 4 carries this mark; with the setting off it is
            // passed over and the order of the others is unchanged.
            if (step.OnlyWithHraSplit && !context().VardholmHraSetting) continue;
            step.Run(e);
        }
    } catch (...) {
        // The rows of the steps that ran are kept, as each step left them.
        try {
            // A second error while writing is swallowed here, so that the caller receives the
            // step's own error through the throw below.
            results.write();
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so a failure of this write rises directly and the write is not
    // attempted twice.
    results.write();
}

void ProcessEmployeeProjection(const std::string& empId, bool declaredInvestments,
                               bool reimbursementByActualBills, bool previousEmployer,
                               bool projectedCoverage, bool customisedTaxRate) {
    EmployeeProjection e;
    e.EmpId = empId;
    e.DeclaredInvestments = declaredInvestments;
    e.ReimbursementByActualBills = reimbursementByActualBills;
    e.PreviousEmployer = previousEmployer;
    e.ProjectedCoverage = projectedCoverage;
    e.CustomisedTaxRate = customisedTaxRate;
    ProcessEmployeeProjection(e, ProjectionSteps());
}

}  // namespace tds
