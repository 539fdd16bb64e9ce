/*
 * Supplies what the projection reports share and passes it to ShowReport. The date of revision
 * lives in one process-wide variant, which the setter replaces and the getter reads, while the
 * year texts are worked out from the context on each call.
 */
#include "projection_windows/projection_reports.h"

#include "core/context.h"
#include "platform/os/clock.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection_windows/declaration_report_data.h"

namespace tds {

namespace {

// Never destroyed: the projection window clears it from its destructor, which
// may run among the program's last destructors, after a local static would be gone.
vb::Variant& chosenDateOfRevision() {
    static auto* date = new vb::Variant;
    return *date;
}

std::string yearPair(long first, long second) {
    return std::to_string(first) + " - " + std::to_string(second);
}

}  // namespace

std::vector<FormulaValue> projectionFormulas(const vb::Variant& dateOfRevision) {
    const std::string& year = context().AssessmentYear;
    // Positions count from 1, so "20162017" splits into 2016 and 2017. The financial year is the
    // pair one year earlier.
    const long first = static_cast<long>(vb::Val(vb::Left(year, 4)));
    const long second = static_cast<long>(vb::Val(vb::Mid(year, 5, 4)));
    return {{"dateofrev", dateOfRevision},
            {"fy", yearPair(first - 1, second - 1)},
            {"ay", yearPair(first, second)}};
}

std::string employeeSelectionFormula(const std::string& empId) {
    return "{QryProjectionReport.Empid}='" + vb::Replace(empId, "'", "''") + "'";
}

void showProjectionReport(const std::string& reportName, const std::vector<FormulaValue>& formulas,
                          const std::string& selectionFormula, bool mail) {
    // This must come before ShowReport, so that the report finds the fresh declaration data.
    if (printsDeclarations(reportName)) PrepareDeclarationReportData();
    const Context& c = context();
    ShowReport(c.CompanyName, c.CompanyAddress, formulas, "TDS Projection", c.TempDatabase,
               reportName, 0, selectionFormula, mail);
}

vb::Variant projectionDateOfRevision() {
    // While no date is set, each call returns the current time, so two calls can differ.
    const vb::Variant& chosen = chosenDateOfRevision();
    return chosen.isEmpty() ? vb::Variant(os::now()) : chosen;
}

void setProjectionDateOfRevision(const vb::Variant& date) {
    chosenDateOfRevision() = date;
}

}  // namespace tds
