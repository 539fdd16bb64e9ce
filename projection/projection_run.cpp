#include "projection/projection_run.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/run_watch.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/key_pages.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_projection.h"
#include "projection/engine_state.h"
#include "projection/loan_perks.h"
#include "projection/master_rows.h"
#include "projection/projection_master.h"
#include "projection/projection_sheet.h"
#include "projection/result_months.h"
#include "projection/run_host_tables.h"
#include "projection/run_tables.h"

namespace tds {
namespace {

// The number of employees of the run: every employee of the projection master.
long employeesOfTheMaster(db::Database& temp) {
    auto rs = temp.OpenRecordset(
        "SELECT Count(*) AS N FROM (SELECT DISTINCT Empid FROM ProjectionMaster WHERE Empid Is "
        "Not Null)");
    return rs.Eof() ? 0 : rs["N"].toLong();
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
                 context().AssessmentYear + "] WHERE IsOnSpotDed <> 0)");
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

// The Temp DB's header carries this while a run's results there are not yet
// matched by the company database's commit, and after that until a run makes
// every employee's tax information again; 0 otherwise.
constexpr int kUnfinishedRunMark = 1;

// Said after the failure that stopped a run between its two commits.
constexpr const char* kUnfinishedRunNote =
    "; the Temp DB keeps this run's results, marked as an unfinished run until the projection "
    "is run again for every employee.";

// A database's reason, its closing full stop left off: the sentence goes on.
std::string withoutClosingStop(std::string text) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void markRun(db::Database& temp, int mark) {
    temp.ExecuteScript("PRAGMA user_version = " + std::to_string(mark));
}

// How a step of a run ended: through or cancelled, or with the reason why
// nothing of the run may be kept (the failures noted for the run say theirs).
struct StepEnd {
    bool completed = false;
    std::string whyNothingKept;
};

// "2015-16" for the assessment year 20162017.
std::string financialYearText(const std::string& assessmentYear) {
    return std::to_string(std::stol(assessmentYear.substr(0, 4)) - 1) + "-" +
           assessmentYear.substr(2, 2);
}

// What a run that failed says: every failure, who, when and why, and the
// file of each database it names.
std::string failedRunMessage(const RunWatch& watch) {
    std::string text;
    for (const std::string& line : runFailureLines(watch.failures()))
        text += (text.empty() ? "" : "\n") + line;
    for (const std::string& line : runDatabaseFileLines(watch.failures()))
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Projects one employee; a failure of his is noted for the run, which goes
// on with the next employee, so that every employee who fails is named.
void projectEmployee(const std::string& empId, const ProjectionOptions& options) {
    const RunPlace place(empId);
    try {
        EmployeeProjection e;
        e.EmpId = empId;
        e.DeclaredInvestments = options.declaredInvestments;
        e.ReimbursementByActualBills = options.reimbursementLimit;
        e.PreviousEmployer = options.previousEmployerIncome;
        e.ProjectedCoverage = options.projectedCoverage;
        e.CustomisedTaxRate = customisedTaxRate(empId);
        ProcessEmployeeProjection(e, ProjectionSteps(), /*noRowsYet=*/true);
    } catch (const std::exception& error) {
        noteRunFailure(error);
    }
}

StepEnd runStep(db::Database& temp, const ProjectionOptions& options,
                const ProjectionProgress& progress, const RunWatch& watch, bool& everyEmployee) {
    Context& ctx = context();
    for (const char* table :
         {"NewProjection1", "ProjDetail", "ProjectionReport", "tblTemp_ProjectionNotes"})
        temp.Execute(std::string("DELETE * FROM ") + table);
    if (options.emptyOnSpotSnapshot) temp.Execute("DELETE * FROM tbl_OnSpotTDS");

    // The build goes on past a refused row or an amount it cannot read, and
    // so does the run, so that every failure of it is named at once; what a
    // master short of those rows gives is not kept.
    everyEmployee = PrepareProjectionMaster(progress);
    if (ctx.TdsMarchToFebSetting) ShiftProjectionMasterMarchToFeb();
    if (options.onSpotFlag && options.onSpotMode == 1) clearOnSpotHeadsOfLastMonth(temp);
    if (ctx.ProjectionCancelled) return {};
    // A host's filter that matches nobody of the year's payroll would leave
    // empty results in place of the last run's.
    if (!watch.failed() && options.nobodyIsAFailure && !vb::Trim(ctx.PassedEmpsFilter).empty() &&
        temp.OpenRecordset("SELECT TOP 1 Empid FROM ProjectionMaster").Eof())
        return {false, "No employee of the employee filter (" + vb::Trim(ctx.PassedEmpsFilter) +
                           ") is in a payroll month processed in the financial year " +
                           financialYearText(ctx.AssessmentYear) + ", so nobody was projected."};

    LoadHeadAliases();
    const std::string count = std::to_string(employeesOfTheMaster(temp));
    const long lastPayrollMonth = GetLastPayrollMonth(temp);
    const std::string& year = ctx.AssessmentYear;
    BuildInterestFreeLoanPerks(yearMonth(year.substr(0, 4), 4), yearMonth(year.substr(4, 4), 3),
                               lastPayrollMonth, temp, ctx.PassedEmpsFilter);
    ctx.VardholmHraSetting = GetPayValue("VARDHOLMHRA") == "YES";

    // The employees in id order, a page of ids at a time, each page's master
    // rows read at once and handed to the steps from memory. The result
    // tables were emptied above: nobody has rows there yet.
    // A sheet table without the month columns takes its lines without them,
    // and the months are set after the employees.
    const std::vector<std::string> sheetColumns = temp.TableDefs().Fields("NewProjection1");
    auto hasColumn = [&](const char* name) {
        return std::any_of(sheetColumns.begin(), sheetColumns.end(),
                           [&](const std::string& c) { return vb::EqualsIgnoreCase(c, name); });
    };
    engineState().SheetMonthsAtInsert = hasColumn("ProjectedMonth") && hasColumn("ActualMonth");

    db::KeyPages employees(temp, "ProjectionMaster", "Empid");
    RunTables tables;
    RunTablesInUse inUse(tables);
    long n = 0;
    for (auto page = employees.next(); !page.empty(); page = employees.next()) {
        const MasterPage master(temp, page.front(), page.back());
        tables.readLoansOfPage(temp, page);
        for (const std::string& empId : page) {
            ReportProgress(progress, "Calculating " + std::to_string(++n) + "/" + count +
                                         ". Empid - " + empId);
            static const std::vector<MasterRow> none;
            const std::vector<MasterRow>* rows = master.rowsOf(empId);
            MasterRowsInMemory held(empId, rows ? *rows : none);
            projectEmployee(empId, options);
            // A write the disk refused has rolled the run back: it ends here.
            temp.CheckTransaction();
            context().CompanyDatabase->CheckTransaction();
            ui::DoEvents();
            if (ctx.ProjectionCancelled) return {};  // the run keeps nothing of itself
        }
    }
    // An employee who failed makes the whole run fail: the steps that finish
    // the results are for a run that is kept.
    if (watch.failed()) return {};

    // Each sheet line got its employee's actual and projected months as it
    // was written, where the table has them.
    SetProjectionReportQuery();
    if (!engineState().SheetMonthsAtInsert) UpdateProjectedActualMonths();
    ReportProgress(progress, "Finishing Process...");
    if (options.onSpotFlag) {
        if (options.onSpotMode == 1)
            TakeOnSpotSnapshot();
        else if (options.onSpotMode == 2)
            AdjustOnSpotTDS();
    }
    return {true, ""};
}

// The three databases of a run, each with the transaction level the run
// found it at. The run is one transaction in each database it writes: the
// results in the Temp DB and the employees' tax information rows in the
// company database. Whatever fails in it (core/run_watch.h) leaves both as
// they were before it, the previous results included, and so does a Cancel:
// the last whole run's results stand. Both write locks are taken before any
// work, so a database another program is writing ends the run before it
// starts. The TDS database is only read: one snapshot serves the whole run.
struct RunDatabases {
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    db::Database& company = handedDatabase(HostDatabase::Company);
    db::Database& tds = handedDatabase(HostDatabase::Tds);
    const int tempLevel = temp.TransactionLevel();
    const int companyLevel = company.TransactionLevel();
    const int tdsLevel = tds.TransactionLevel();

    void begin() {
        temp.BeginWriteTrans();
        company.BeginWriteTrans();
        tds.BeginReadTrans();
    }
    // Every transaction the run opened, undone.
    void rollBack() noexcept {
        for (auto [database, level] :
             {std::pair{&temp, tempLevel}, {&company, companyLevel}, {&tds, tdsLevel}}) {
            try {
                if (database->TransactionLevel() > level) database->Rollback();
            } catch (...) {
                // The failure that ended the run is the one to report.
            }
        }
    }
};

// How a run ends: its results kept, or nothing of it kept because it was
// cancelled or because it failed.
enum class RunEnding { Keep, Cancel, Fail };

struct RunOutcome {
    RunEnding ending = RunEnding::Fail;
    bool completed = false;         // the last step went through to its end
    bool everyEmployee = false;     // nobody of the payroll was left out
    bool projectedCoverage = true;  // every step projected the year to its end
    bool unfinishedBefore = false;  // the folder's last run did not finish
    std::string whyNothingKept;     // what a failed run says
};

std::string windowTitle() {
    const std::string& title = context().ApplicationTitle;
    return title.empty() ? std::string(kApplicationTitle) : title;
}

// What stands once nothing of a run is kept: a folder whose last run did not
// finish keeps its results, which the payroll's may not match.
const char* whatStands(const RunOutcome& outcome) {
    return outcome.unfinishedBefore ? kUnfinishedRunNotSavedText : kRunNotSavedText;
}

// Runs the steps, each in the transactions of the run, and says how the run
// is to end; nothing is committed here.
RunOutcome runSteps(RunDatabases& databases, const std::vector<ProjectionOptions>& steps,
                    const ProjectionProgress& progress, const RunWatch& watch) {
    Context& ctx = context();
    RunOutcome outcome;
    outcome.projectedCoverage =
        std::all_of(steps.begin(), steps.end(),
                    [](const ProjectionOptions& step) { return step.projectedCoverage; });
    try {
        outcome.unfinishedBefore = projectionRunUnfinished(databases.temp);
        // The host's tables the run needs are there before it writes anything.
        CheckHostTablesOfRun({.onSpotTable = std::any_of(steps.begin(), steps.end(),
                                                         [](const ProjectionOptions& o) {
                                                             return o.onSpotFlag ||
                                                                    o.emptyOnSpotSnapshot;
                                                         }),
                              .marchToFeb = ctx.TdsMarchToFebSetting});
        if (!watch.failed()) {
            databases.begin();
            // Committed with the results: they stand as unfinished until the
            // company database has its share of them.
            markRun(databases.temp, kUnfinishedRunMark);
            for (const ProjectionOptions& step : steps) {
                const StepEnd end =
                    runStep(databases.temp, step, progress, watch, outcome.everyEmployee);
                outcome.completed = end.completed;
                outcome.whyNothingKept = end.whyNothingKept;
                if (!end.completed || watch.failed()) break;
            }
        }
    } catch (const std::exception& error) {
        noteRunFailure(error);
    }
    if (watch.failed() && outcome.whyNothingKept.empty())
        outcome.whyNothingKept = failedRunMessage(watch);
    if (!outcome.whyNothingKept.empty()) {
        outcome.ending = RunEnding::Fail;
        return outcome;
    }
    // A Cancel clicked in the run's last stretch, or while it finished,
    // waits among the events not yet read: they are read once more before
    // the results are kept.
    if (!ctx.ProjectionCancelled) ui::DoPendingEvents();
    outcome.ending = ctx.ProjectionCancelled ? RunEnding::Cancel : RunEnding::Keep;
    return outcome;
}

// Cancelled: the tables were emptied for this run's results, which are not
// whole; the last run's stand.
bool cancelRun(RunDatabases& databases, const RunOutcome& outcome) {
    databases.rollBack();
    ui::MsgBox(std::string(kRunCancelledText) + " " + whatStands(outcome),
               ui::vbInformation + ui::vbOKOnly, windowTitle());
    return false;
}

// Failed: every table as the last run left it. The person is told once the
// databases are free.
bool failRun(RunDatabases& databases, const RunOutcome& outcome, const std::string& why) {
    databases.rollBack();
    ui::FailureMsgBox(why + "\n" + whatStands(outcome), ui::vbCritical + ui::vbOKOnly,
                      windowTitle());
    return false;
}

// Kept: the results in the Temp DB, then the tax information in the company
// database, then the mark of an unfinished run taken off where it may be.
bool keepRun(RunDatabases& databases, const RunOutcome& outcome, const RunWatch& watch) {
    try {
        databases.temp.CommitTrans();
    } catch (const std::exception& error) {
        noteRunFailure(error);
        return failRun(databases, outcome, failedRunMessage(watch));
    }
    // The larger commit goes first, so the one that may still fail after it
    // is the small one; both files cannot be committed as one, and the mark
    // names the results as unfinished until the second has gone through.
    try {
        databases.company.CommitTrans();
        databases.tds.CommitTrans();
    } catch (const std::exception& error) {
        databases.rollBack();
        ui::FailureMsgBox("The company database could not keep this run's tax information: " +
                              withoutClosingStop(vb::toVbError(error).description()) +
                              kUnfinishedRunNote,
                          ui::vbCritical + ui::vbOKOnly, windowTitle());
        return false;
    }
    // The mark stays on a folder whose last run did not finish until a run
    // makes every employee's tax information again; a run on the months paid
    // alone makes none.
    const bool remade = outcome.everyEmployee && outcome.completed && outcome.projectedCoverage;
    const bool markRemains = outcome.unfinishedBefore && !remade;
    db::Database& temp = databases.temp;
    try {
        temp.BeginWriteTrans();
        markRun(temp, markRemains ? kUnfinishedRunMark : 0);
        temp.CommitTrans();
    } catch (const std::exception& error) {
        if (temp.TransactionLevel() > databases.tempLevel) temp.Rollback();
        ui::FailureMsgBox("The Temp DB could not record that this run went through: " +
                              withoutClosingStop(vb::toVbError(error).description()) +
                              kUnfinishedRunNote,
                          ui::vbCritical + ui::vbOKOnly, windowTitle());
        return false;
    }
    if (markRemains)
        ui::MsgBox(outcome.projectedCoverage ? kUnfinishedRunRemainsText
                                             : kUnfinishedRunRemainsAfterActualText,
                   ui::vbExclamation, windowTitle());
    return outcome.completed;
}

}  // namespace

bool RunTaxProjection(const ProjectionOptions& options, const ProjectionProgress& progress) {
    return RunTaxProjectionSteps({options}, progress);
}

bool RunTaxProjectionSteps(const std::vector<ProjectionOptions>& steps,
                           const ProjectionProgress& progress) {
    Context& ctx = context();
    ctx.ProjectionCancelled = false;
    RunDatabases databases;
    // The age tests count an employee's years to the financial year's last
    // day: without it every senior citizen would be taxed as a young one.
    if (ctx.FinancialYearEnd.serial == 0)
        throw vb::VbError(vb::kInvalidProcedureCall,
                          "The financial year is not set: the payroll program calls "
                          "TDSMain::SetFinancialYear after AssignAssessmentYear, before it asks "
                          "for a projection (share/doc/kestrum/host.md, step 5).");
    RunWatch watch;
    const RunOutcome outcome = runSteps(databases, steps, progress, watch);
    switch (outcome.ending) {
        case RunEnding::Cancel:
            return cancelRun(databases, outcome);
        case RunEnding::Fail:
            return failRun(databases, outcome, outcome.whyNothingKept);
        case RunEnding::Keep:
            break;
    }
    return keepRun(databases, outcome, watch);
}

bool projectionRunUnfinished(db::Database& temp) {
    auto rs = temp.OpenRecordset("SELECT user_version AS Mark FROM pragma_user_version");
    return !rs.Eof() && rs["Mark"].toLong() == kUnfinishedRunMark;
}

}  // namespace tds
