#include "projection/projection_run.h"

#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/settings_file.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_projection.h"
#include "projection/loan_perks.h"
#include "projection/projection_master.h"
#include "projection/result_months.h"

namespace tds {
namespace {

// The on-spot heads' amounts of the last payroll month are left out of the
// first on-spot step. With the March-to-February setting the month's amounts
// already stand one column on, so that column is the one cleared.
void clearOnSpotHeadsOfLastMonth(db::Database& temp) {
    const long last = GetLastPayrollMonth(temp);
    int column = static_cast<int>(last % 100);
    if (context().TdsMarchToFebSetting) column = column % 12 + 1;
    if (column < 1 || column > 12) return;
    temp.Execute("UPDATE ProjectionMaster SET [" + std::to_string(column) +
                 "] = 0 WHERE TblName IN (SELECT TDSCode FROM [TDSSettings" +
                 context().AssessmentYear + "] WHERE IsOnSpotDed = True)");
}

std::vector<std::string> employeesOfTheMaster(db::Database& temp) {
    std::vector<std::string> ids;
    auto rs = temp.OpenRecordset("SELECT DISTINCT Empid FROM ProjectionMaster");
    for (; !rs.Eof(); rs.MoveNext())
        if (!rs["Empid"].isNull()) ids.push_back(rs["Empid"].toString());
    return ids;
}

long yearMonth(const std::string& fourDigits, int month) {
    return (std::stol(fourDigits) - 1) * 100 + month;
}

}  // namespace

bool RunTaxProjection(bool reimbursementLimit, bool declaredInvestments, bool projectedCoverage,
                      bool previousEmployerIncome, ui::Label& progressLabel, bool onSpotFlag,
                      int onSpotMode) {
    Context& c = context();
    c.ProjectionCancelled = false;
    db::Database& temp = *c.TempDatabase;
    for (const char* table :
         {"NewProjection1", "ProjDetail", "ProjectionReport", "tblTemp_ProjectionNotes"})
        temp.Execute(std::string("DELETE * FROM ") + table);

    PrepareProjectionMaster(progressLabel);
    if (c.TdsMarchToFebSetting) ShiftProjectionMasterMarchToFeb();
    if (onSpotFlag && onSpotMode == 1) clearOnSpotHeadsOfLastMonth(temp);
    if (c.ProjectionCancelled) return false;

    LoadHeadAliases();
    const std::vector<std::string> employees = employeesOfTheMaster(temp);
    const long lastPayrollMonth = GetLastPayrollMonth(temp);
    const std::string& year = c.AssessmentYear;
    BuildInterestFreeLoanPerks(yearMonth(year.substr(0, 4), 4), yearMonth(year.substr(4, 4), 3),
                               lastPayrollMonth, temp, c.PassedEmpsFilter);
    c.VardholmHraSetting = GetPayValue("VARDHOLMHRA") == "YES";

    // One transaction for the run, a savepoint per employee: an employee
    // whose projection fails leaves no row behind, and those finished before
    // him stay.
    temp.BeginTrans();
    try {
        const size_t count = employees.size();
        for (size_t n = 0; n < count; ++n) {
            const std::string& empId = employees[n];
            progressLabel.Caption("Calculating " + std::to_string(n + 1) + "/" +
                                  std::to_string(count) + ". Empid - " + empId);
            ui::DoEvents();
            const vb::Variant customised = GetProjectionInformation(empId, "customisedtaxrate");
            const bool customisedRate = !customised.isEmpty() && customised.toBool();
            db::inTransaction(temp, [&] {
                ProcessEmployeeProjection(empId, declaredInvestments, reimbursementLimit,
                                          previousEmployerIncome, projectedCoverage,
                                          customisedRate);
            });
            ui::DoEvents();
            if (c.ProjectionCancelled) {
                temp.CommitTrans();
                return false;
            }
        }
        temp.CommitTrans();
    } catch (...) {
        // Keep the employees finished before the failure.
        temp.CommitTrans();
        throw;
    }

    UpdateProjectedActualMonths();
    progressLabel.Caption("Finishing Process...");
    ui::DoEvents();
    if (!onSpotFlag) return true;
    if (onSpotMode == 1)
        TakeOnSpotSnapshot();
    else if (onSpotMode == 2)
        AdjustOnSpotTDS();
    return true;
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
