#include "projection/income_from_salary.h"

#include <cmath>
#include <exception>
#include <optional>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "projection/engine_state.h"
#include "projection/head_exemptions.h"
#include "projection/month_filling.h"
#include "projection/result_rows.h"

namespace tds {
namespace {

// The Taxable of the employee's first row of the code; a missing row is an
// error, as reading a record that is not there is.
double requiredTaxable(const std::string& empId, const std::string& code) {
    const std::optional<ReportRow> row = FirstResult(empId, code);
    if (!row) throw vb::VbError(db::kDbNoCurrentRecord, "No current record.");
    return std::isnan(row->Taxable) ? 0 : row->Taxable;
}

}  // namespace

void projStandardDeuctionProc(const std::string& empId) {
    int line = 10;
    try {
        // The perquisite total T2-3 is left out: its items are in the sum.
        double gross = SumOfResults(empId, "T2-*", "T2-3").Taxable;
        line = 20;
        gross = RoundOff(gross, 0);
        line = 30;
        UpdateToProjection("T2-5-1", 0, 0, "", empId, false);
        line = 40;
        UpdateToProjection("T2-4", gross, gross, "Gross Salary", empId, false);
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "projStandardDeuctionProc", .module = "Module2"},
                         line);
    }
}

std::string GetEmployeeBranchState(const std::string& empId) {
    std::optional<std::string> state;
    context().TempDatabase->ForEachRow(
        "SELECT Branch.PTaxForm FROM (Employee INNER JOIN Branch ON Employee.BCode = Branch.BCode) "
        "INNER JOIN Region ON Branch.RegCode = Region.RegCode WHERE Employee.EmpId = ?",
        {vb::Variant(empId)}, [&](const db::RowView& row) {
            if (!state) state = NZ(row.Value(0), "").toString();
        });
    return state.value_or("");
}

void projProfessionalTaxProc(const std::string& empId) {
    const std::string state = GetEmployeeBranchState(empId);
    db::Database& temp = *context().TempDatabase;
    std::string lastDescription;
    for (MasterRow& row : ReadMasterRows(temp, "T2-5-3", empId)) {
        MonthFlags flags;
        // The months are filled from the last payroll month on; that month
        // holds its payroll amount, so only the months after it change. A last
        // month of 13 (the March-to-February shift) is January. An employee
        // without a payroll month of the head has nothing to project.
        const int lastPaid = row.ToMonth > 12 ? row.ToMonth - 12 : row.ToMonth;
        if (!row.IsSingleUpdate && engineState().ProjectedCoverage && lastPaid >= 1 &&
            lastPaid <= 12)
            FilterAmount(row.Amounts, row.MasterValue, lastPaid, row.TblName, flags, row.TillMonth,
                         state);
        const MonthRow amounts = MonthRow::months(row.Amounts);
        HeadExemptionInputs in;
        in.HeadCode = NumericHeadCode(row.TblName);
        in.Amounts = &amounts;
        in.EmpId = empId;
        const HeadTotals totals = ReturnTotalAndTaxable(in);
        UpdateToProjection(row.TblName, totals.Total, totals.Taxable, row.Description, empId,
                           false);
        UpdateToProjDetail(empId, row.Amounts, totals.Total, totals.Taxable, flags, row.TblName,
                           row.Description, "Deduction", false, temp);
        lastDescription = row.Description;
    }
    const double deductions = SumOfCodes(empId, {"T2-5-1", "T2-5-3"}).Taxable;
    UpdateToProjection("T2-5", deductions, deductions, lastDescription, empId, false);
}

void projNetSalaryProc(const std::string& empId) {
    int line = 10;
    try {
        // A missing row fails the read here (no current record): T2 is then
        // not written rather than written from a missing figure.
        const double g = requiredTaxable(empId, "T2-4");
        line = 20;
        const double p = requiredTaxable(empId, "T2-5");
        line = 30;
        const double net = RoundOff(CheckNegative(vb::Variant(g - p)), 0);
        line = 40;
        UpdateToProjection("T2", net, net, "NetSalary", empId, false);
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "projNetSalaryProc", .module = "Module2"}, line);
    }
}

}  // namespace tds
