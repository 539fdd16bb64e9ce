#include "projection/projection_run.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_projection.h"
#include "projection/loan_perks.h"
#include "projection/projection_master.h"
#include "projection/projection_sheet.h"
#include "projection/result_months.h"

namespace tds {
namespace {

void showProgress(ui::Label& label, const std::string& caption) {
    label.Caption(caption);
    ui::DoEvents();
}

// The employees of the run: every employee of the projection master.
std::vector<std::string> employeesOfTheMaster(db::Database& temp) {
    std::vector<std::string> ids;
    auto rs = temp.OpenRecordset("SELECT DISTINCT Empid FROM ProjectionMaster ORDER BY Empid");
    while (!rs.Eof()) {
        ids.push_back(NZ(rs["Empid"], "").toString());
        rs.MoveNext();
    }
    return ids;
}

// On-spot step 1 computes the tax without the on-spot payments of the last
// payroll month: their month is emptied in the master. With the
// March-to-February setting the master's months have moved one column on, so
// the month's amounts sit in the next column.
void clearOnSpotHeadsOfLastMonth(db::Database& temp) {
    int month = static_cast<int>(GetLastPayrollMonth(temp) % 100);
    if (month < 1 || month > 12) return;
    if (context().TdsMarchToFebSetting) month = month % 12 + 1;
    temp.Execute("UPDATE ProjectionMaster SET [" + std::to_string(month) +
                 "] = 0 WHERE TblName IN (SELECT TDSCode FROM [TDSSettings" +
                 context().AssessmentYear + "] WHERE IsOnSpotDed = True)");
}

// The financial year's first and last month as YYYYMM (201504 and 201603 for
// 20162017), whatever the March-to-February setting says.
long yearMonth(const std::string& yearDigits, int month) {
    return (std::stol(yearDigits) - 1) * 100 + month;
}

bool customisedTaxRate(const std::string& empId) {
    const vb::Variant v = GetProjectionInformation(empId, "customisedtaxrate");
    if (v.isEmpty() || v.isNull()) return false;
    if (v.isBoolean()) return v.toBool();
    return v.isNumber() && v.toDouble() != 0;
}

// Projects one employee inside a savepoint: a step that fails takes every row
// of that employee with it, and the employees before him stay.
void projectEmployee(db::Database& temp, const std::string& empId, bool declaredInvestments,
                     bool reimbursementLimit, bool previousEmployerIncome, bool projectedCoverage) {
    temp.BeginTrans();
    try {
        ProcessEmployeeProjection(empId, declaredInvestments, reimbursementLimit,
                                  previousEmployerIncome, projectedCoverage,
                                  customisedTaxRate(empId));
    } catch (...) {
        temp.Rollback();
        throw;
    }
    temp.CommitTrans();
}

bool runInTransaction(db::Database& temp, bool reimbursementLimit, bool declaredInvestments,
                      bool projectedCoverage, bool previousEmployerIncome, ui::Label& progressLabel,
                      bool onSpotFlag, int onSpotMode) {
    Context& ctx = context();
    for (const char* table :
         {"NewProjection1", "ProjDetail", "ProjectionReport", "tblTemp_ProjectionNotes"})
        temp.Execute(std::string("DELETE * FROM ") + table);

    PrepareProjectionMaster(progressLabel);
    if (ctx.TdsMarchToFebSetting) ShiftProjectionMasterMarchToFeb();
    if (onSpotFlag && onSpotMode == 1) clearOnSpotHeadsOfLastMonth(temp);
    if (ctx.ProjectionCancelled) return false;

    LoadHeadAliases();
    const std::vector<std::string> employees = employeesOfTheMaster(temp);
    const long lastPayrollMonth = GetLastPayrollMonth(temp);
    const std::string& year = ctx.AssessmentYear;
    BuildInterestFreeLoanPerks(yearMonth(year.substr(0, 4), 4), yearMonth(year.substr(4, 4), 3),
                               lastPayrollMonth, temp, ctx.PassedEmpsFilter);
    ctx.VardholmHraSetting = GetPayValue("VARDHOLMHRA") == "YES";

    const std::string count = std::to_string(employees.size());
    for (size_t n = 0; n < employees.size(); ++n) {
        const std::string& empId = employees[n];
        showProgress(progressLabel,
                     "Calculating " + std::to_string(n + 1) + "/" + count + ". Empid - " + empId);
        projectEmployee(temp, empId, declaredInvestments, reimbursementLimit,
                        previousEmployerIncome, projectedCoverage);
        ui::DoEvents();
        if (ctx.ProjectionCancelled) return false;
    }

    SetProjectionReportQuery();
    UpdateProjectedActualMonths();
    showProgress(progressLabel, "Finishing Process...");
    if (!onSpotFlag) return true;
    if (onSpotMode == 1)
        TakeOnSpotSnapshot();
    else if (onSpotMode == 2)
        AdjustOnSpotTDS();
    return true;
}

}  // namespace

bool RunTaxProjection(bool reimbursementLimit, bool declaredInvestments, bool projectedCoverage,
                      bool previousEmployerIncome, ui::Label& progressLabel, bool onSpotFlag,
                      int onSpotMode) {
    context().ProjectionCancelled = false;
    db::Database& temp = *context().TempDatabase;
    // One transaction for the run: what was written before a failure or a
    // cancel is kept (a failing employee has already been rolled back).
    temp.BeginTrans();
    bool completed = false;
    try {
        completed =
            runInTransaction(temp, reimbursementLimit, declaredInvestments, projectedCoverage,
                             previousEmployerIncome, progressLabel, onSpotFlag, onSpotMode);
    } catch (...) {
        try {
            temp.CommitTrans();
        } catch (...) {
            // The error that ended the run is the one to report.
        }
        throw;
    }
    temp.CommitTrans();
    return completed;
}

void RunProjectionForESS(vb::Variant& lbl, bool& isprojected) {
    if (!lbl.isObject()) throw vb::VbError(vb::kTypeMismatch);
    std::shared_ptr<vb::Object> object = lbl.toObject();
    if (!object) throw vb::VbError(vb::kObjectNotSet);
    auto label = std::dynamic_pointer_cast<ui::Label>(object);
    if (!label) throw vb::VbError(vb::kTypeMismatch);
    const bool projected = isprojected;
    RunTaxProjection(/*reimbursementLimit=*/!projected, /*declaredInvestments=*/projected,
                     /*projectedCoverage=*/projected, /*previousEmployerIncome=*/true, *label,
                     /*onSpotFlag=*/false, /*onSpotMode=*/0);
}

}  // namespace tds
