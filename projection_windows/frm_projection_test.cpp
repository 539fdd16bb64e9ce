/*
 * Tests the projection window from the counts made at load to the summary or mails that follow a
 * run. Most tests put a recorder in place of the engine and check which steps and flags the window
 * hands over; two let the real engine run, to check a cancel in midway and the final summary. A
 * test seeds the databases, queues answers for the dialogs that will open, and then presses the
 * button inside the window's own script. The answers must be queued first, because the press does
 * not return until those dialogs are closed.
 */
#include "projection_windows/frm_projection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "core/report_output.h"
#include "core/table_services.h"
#include "platform/os/clock.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/projection_reports.h"
#include "projection_windows/windows_fixture_test.h"
#include "schema/report_sample.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::windows_test {
namespace {

// One step as the recorder saw it. The expected values are written as plain brace lists, so the
// order of the fields must not change without changing those lists.
struct RunCall {
    bool reimbursementLimit, declaredInvestments, projectedCoverage, previousEmployer;
    bool onSpotFlag;
    int onSpotMode;
    bool emptyOnSpotSnapshot = false;
    int run = 1;  // which call of the engine the step came in, from 1
    bool operator==(const RunCall&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints it when two lists of calls differ,
// so it has to stay in the namespace of RunCall.
void PrintTo(const RunCall& c, std::ostream* os) {
    *os << "{run " << c.run << ", on-spot " << c.onSpotFlag << " mode " << c.onSpotMode
        << ", flags " << c.reimbursementLimit << c.declaredInvestments << c.projectedCoverage
        << c.previousEmployer << ", empty snapshot " << c.emptyOnSpotSnapshot << "}";
}

class ProjectionWindowTest : public WindowsTest {
  protected:
    // Shows the window and runs `script` in it, then closes it with Cancel.
    void inWindow(const std::function<void(FrmProjection&)>& script) {
        // The script is queued before ShowModal, which blocks until the window is closed. It works
        // on the shared default instance, the same object that other code reaches through
        // ui::defaultInstance.
        driver->whenModal<FrmProjection>(
            "FrmProjection",
            [&](FrmProjection& f) {
                script(f);
                // A script may have unloaded the window already, as the cancel test does;
                // otherwise Cancel is what ends the modal run.
                if (f.Loaded()) f.cmdCancel.click();
            },
            1);
        ui::defaultInstance<FrmProjection>().ShowModal();
    }
    // Both selection dialogs answered with OK (or Cancel in the one named).
    void selectEmployees(const std::string& cancelIn = "") {
        // The scripts run after this method has returned, so each holds its own copy of cancelIn.
        driver->whenModal<FrmSelectConstraints>(
            "FrmSelectConstraints",
            [cancelIn](FrmSelectConstraints& f) {
                (cancelIn == "constraints" ? f.CmdCancel : f.CmdSubmit).click();
            },
            1);
        // Cancelling the first dialog means the second does not open, so no answer may be queued
        // for it.
        if (cancelIn == "constraints") return;
        driver->whenModal<FrmSelectEmployees>(
            "FrmSelectEmployees",
            [cancelIn](FrmSelectEmployees& f) {
                (cancelIn == "employees" ? f.CmdCancel : f.CmdOk).click();
            },
            1);
    }
    // One employee paid in April, so that the employee dialog has someone to offer.
    void paidEmployee() {
        employee("E1", "ABCPR1234K");
        payrollMonth("201504", {{"E1"}});
        dbs.temp->Execute("UPDATE PayMaster201504 SET DCode = 'D01'");
    }
    // Replaces the engine's run by one that records its arguments.
    void recordRuns(FrmProjection& f, std::function<bool(int call)> outcome = nullptr) {
        // The outcome gets the running number of the step, counted over all runs since calls was
        // last cleared. Returning false ends the run before its remaining steps.
        f.runProjection = [this, outcome](const std::vector<ProjectionOptions>& steps,
                                          const ProjectionProgress&) {
            context().ProjectionCancelled = false;  // as every run starts
            ++runs;
            for (const ProjectionOptions& o : steps) {
                // Recorded before the outcome is asked, so a step that gets refused is in the list
                // too.
                calls.push_back({o.reimbursementLimit, o.declaredInvestments, o.projectedCoverage,
                                 o.previousEmployerIncome, o.onSpotFlag, o.onSpotMode,
                                 o.emptyOnSpotSnapshot, runs});
                if (outcome && !outcome(static_cast<int>(calls.size()))) return false;
            }
            return true;
        };
    }

    std::vector<RunCall> calls;
    int runs = 0;
};

// Of the five employees, E2, E3 and E4 are paid in the year and lack a valid PAN. E2 has the
// higher rate marked, which gives the count of 1; E3 and E4 give the 2. E2 is paid in two months
// but counts once.
TEST_F(ProjectionWindowTest, LoadCountsPaidEmployeesWithoutAValidPanOnceEach) {
    employee("E1", "ABCPR1234K");  // valid: not counted
    employee("E2", "BADPAN");      // invalid, higher rate marked
    employee("E3", "");            // PAN missing, no settings row: not marked
    employee("E4", "ABCXR1234K");  // fourth letter not a holder type, marked false
    employee("E5", "BADPAN");      // paid only in a month whose data file is missing
    // Makes the PAN a real Null, which has to be handled as missing just like a malformed one.
    dbs.company->Execute("UPDATE Employee SET PAN = NULL WHERE EmpId = 'E3'");
    higherRate("E2", true);
    // A settings row with the mark stored as false counts the same as having no settings row.
    higherRate("E4", false);
    payrollMonth("201504", {{"E2"}});
    payrollMonth("201505", {{"E3"}, {"E1"}, {"E2"}});
    payrollMonth("201506", {{"E5"}}, /*dataFile=*/false);
    payrollMonth("201603", {{"E4"}});
    payrollMonth("201604", {{"E5"}});  // after the year

    FrmProjection& f = ui::loadedDefault<FrmProjection>();
    EXPECT_EQ(f.Caption(), "Qelvar Tolvana : TDS Projection Window - Assessment Year 20162017");
    const std::string paid = f.paidEmployees();
    // April puts E2 first and March puts E4 last. E1 and E3 first appear in the same month, so
    // their order is left open and only the ends and the total length are checked.
    EXPECT_EQ(paid.substr(0, 5), "'E2',");
    EXPECT_EQ(paid.size(), std::string("'E2','E1','E3','E4'").size());
    EXPECT_EQ(paid.substr(paid.size() - 4), "'E4'");
    EXPECT_EQ(
        f.lbl206AA.Caption(),
        "As Per the sec. 206AA in case where PAN is not furnished by the employee tax to be "
        "calculated at higher rate.\r\nHigher Rate Marked    = 1\r\nHigher Rate NotMarked = 2");
    EXPECT_EQ(f.cmbReimbLimit.Text(), "Maximum Limit");
    EXPECT_EQ(f.cmbInvestments.Text(), "Declared");
    EXPECT_TRUE(f.optProjected.Value());
    EXPECT_EQ(f.chkPreviousEmployer.Value(), ui::vbChecked);
    EXPECT_EQ(f.ChkEmail.Value(), ui::vbUnchecked);
    EXPECT_EQ(f.lblversion.Caption(), std::string("Version : ") + TDS_VERSION);
}

TEST_F(ProjectionWindowTest, NobodyPaidGivesZeroCountsAndAFailedFirstMonthIsShown) {
    FrmProjection& f = ui::loadedDefault<FrmProjection>();
    EXPECT_EQ(f.paidEmployees(), "");
    EXPECT_NE(f.lbl206AA.Caption().find("Marked    = 0\r\nHigher Rate NotMarked = 0"),
              std::string::npos);
    // The window has to be unloaded first, or asking for the loaded default again would not repeat
    // the load. The reference stays usable because the shared instance outlives its unload.
    f.Unload();

    // A data file without its PayMaster table: the load stops there, saying
    // what it could not do and why, and the counts stay empty.
    os::writeText(os::joinPath(context().DataPath, "db201504.mdb"), "");
    // The empty file makes April look like a month with data, and reading its pay table then
    // fails.
    ui::loadedDefault<FrmProjection>();
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    // A result of 0 from rfind with position 0 means that the prompt starts with this text. The
    // reason after it comes from the database, so only the table name is looked for there.
    EXPECT_EQ(
        driver->msgBoxes()[0].prompt.rfind("The employees paid in the year could not be read: ", 0),
        0u)
        << driver->msgBoxes()[0].prompt;
    EXPECT_NE(driver->msgBoxes()[0].prompt.find("PayMaster201504"), std::string::npos)
        << driver->msgBoxes()[0].prompt;
    EXPECT_EQ(driver->msgBoxes()[0].title, kComponentTitle);
    EXPECT_EQ(f.lbl206AA.Caption(), "");
}

// Traces each option to its flag. In the second case, list entry 1 turns the reimbursement limit
// on and the declared investments off. That case also has ONSPOTDED=YES, but with actual coverage
// it stays one ordinary run. The last case shows that the key is matched without regard to case.
TEST_F(ProjectionWindowTest, OptionsBecomeTheRunFlags) {
    struct Case {
        const char* name;
        std::string settings;
        int reimb, invest;
        bool actualCoverage;
        int previous;
        std::vector<RunCall> expected;
    };
    const std::vector<Case> cases = {
        {"defaults", "", 0, 0, false, ui::vbChecked, {{false, true, true, true, false, 0, true}}},
        {"every option turned",
         "ONSPOTDED=YES\n",
         1,
         1,
         true,
         ui::vbUnchecked,
         {{true, false, false, false, false, 0, true}}},
        {"greyed counts as ticked",
         "ONSPOTDED=no\n",
         0,
         0,
         false,
         ui::vbGrayed,
         {{false, true, true, true, false, 0, true}}},
        // Both on-spot steps are one run of the engine: a failure in the
        // second keeps nothing of the first.
        {"on-spot runs both steps as one run",
         "ONSPOTDED=yes\n",
         0,
         0,
         false,
         ui::vbChecked,
         {{false, true, true, true, true, 1, false, 1},
          {false, true, true, true, true, 2, false, 1}}},
    };
    paidEmployee();
    std::vector<std::string> summaryReports;
    // Queued once without a count, so it answers the summary of each case in the loop.
    driver->whenModal<frmTDSSummary>("frmTDSSummary", [&](frmTDSSummary& s) {
        summaryReports.push_back(s.SelectedReport());
        s.cmdClose.click();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value: if the selection did not set the filter, it would still be here at the
        // end of the case.
        context().PassedEmpsFilter = "before";
        calls.clear();
        // The expected steps carry run number 1, so the counter has to start again for each case.
        runs = 0;
        settings(c.settings);
        selectEmployees();
        inWindow([&](FrmProjection& f) {
            recordRuns(f);
            f.cmbReimbLimit.userSelect(c.reimb);
            f.cmbInvestments.userSelect(c.invest);
            (c.actualCoverage ? f.optActual : f.optProjected).click();
            f.chkPreviousEmployer.Value(c.previous);
            f.CmdProjection.click();
            EXPECT_EQ(f.lblCaption.Caption(), "");
        });
        // An ordinary run starts from an empty on-spot table (the run
        // empties it); the on-spot steps rebuild it themselves.
        EXPECT_EQ(calls, c.expected);
        EXPECT_NE(context().PassedEmpsFilter, "before");
    }
    // Every finished run ends in a fresh summary of the chosen report.
    EXPECT_EQ(summaryReports.size(), cases.size());
}

// Cancelling either dialog must leave things as they were: the engine is not called, and the
// filter from an earlier selection stays in force.
TEST_F(ProjectionWindowTest, CancelledSelectionRunsNothingAndKeepsTheFilter) {
    paidEmployee();
    for (const char* where : {"constraints", "employees"}) {
        SCOPED_TRACE(where);
        context().PassedEmpsFilter = " where EmpId in ( 'E7')";
        selectEmployees(where);
        inWindow([&](FrmProjection& f) {
            recordRuns(f);
            f.CmdProjection.click();
        });
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(context().PassedEmpsFilter, " where EmpId in ( 'E7')");
    }
}

TEST_F(ProjectionWindowTest, CancelledOnSpotStepOneSkipsStepTwo) {
    paidEmployee();
    settings("ONSPOTDED=YES\n");
    // The recorder touches no table, so if this row were gone at the end, the window itself would
    // have removed it.
    insertRow(*dbs.temp, "tbl_OnSpotTDS", {{"Empid", "E1"}, {"BalanceTax", 100.0}});
    selectEmployees();
    inWindow([&](FrmProjection& f) {
        // Refuses the first step, which stands in for a cancel during the snapshot. The recorded
        // list then ends with on-spot mode 1.
        recordRuns(f, [](int) { return false; });
        f.CmdProjection.click();
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].onSpotMode, 1);
    EXPECT_EQ(rows(*dbs.temp, "SELECT Empid, BalanceTax FROM tbl_OnSpotTDS"), "E1|100");
}

TEST_F(ProjectionWindowTest, OnlyCancelIsLiveWhileARunGoesWhateverItsEnd) {
    paidEmployee();
    driver->whenModal<frmTDSSummary>("frmTDSSummary", [](frmTDSSummary& s) { s.cmdClose.click(); });
    // The successful run comes first because the message list is not cleared between the passes:
    // it has to hold 0 entries after the first and 1 after the second.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "run fails" : "run ends");
        selectEmployees();
        inWindow([&](FrmProjection& f) {
            std::vector<std::string> liveDuringRun;
            f.runProjection = [&](const std::vector<ProjectionOptions>&,
                                  const ProjectionProgress&) -> bool {
                // Looks at the controls from inside the run, the only time they are disabled.
                // Labels stay enabled, so only controls that can take the focus are counted.
                for (ui::Control* c : f.controls())
                    if (c->Enabled() && c->focusable() && c->Visible())
                        liveDuringRun.push_back(c->Name());
                // Thrown after the controls were listed, so this pass also checks that they are
                // enabled again when the run ends in an exception.
                if (fails) throw vb::VbError(3078, "no such table");
                return true;
            };
            f.CmdProjection.click();
            EXPECT_EQ(liveDuringRun, std::vector<std::string>{"cmdCancel"});
            EXPECT_TRUE(f.CmdProjection.Enabled());
            EXPECT_TRUE(f.cmdShowList.Enabled());
            EXPECT_TRUE(f.cmbReimbLimit.Enabled());
            EXPECT_TRUE(f.ChkEmail.Enabled());
        });
        // The failure reaches the person as one message; the window stayed usable.
        EXPECT_EQ(driver->msgBoxes().size(), fails ? 1u : 0u);
    }
}

// Uses the real engine. The contents of the tables are compared before and after, so a single row
// left over from the stopped run would fail the test.
TEST_F(ProjectionWindowTest, CancelDuringARealRunStopsItAndNothingFollows) {
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
    for (const char* id : {"E1", "E2", "E3"}) employee(id, "ABCPR1234K");
    payrollMonth("201504",
                 {{"E1", {{"101", 10000}}}, {"E2", {{"101", 20000}}}, {"E3", {{"101", 30000}}}});
    selectEmployees();
    // Every row of the tables a run writes.
    const auto everyTable = [this] {
        // Sorted by rowid, so rows that were deleted and written again in another order would show
        // up as a change as well.
        std::string all;
        for (const char* table : {"ProjectionMaster", "ProjectionReport", "NewProjection1",
                                  "ProjDetail", "tblTemp_ProjectionNotes", "tbl_OnSpotTDS"})
            all += std::string(table) + ": " +
                   rows(*dbs.temp, std::string("SELECT * FROM ") + table + " ORDER BY rowid") +
                   "\n";
        return all + rows(*dbs.company, "SELECT * FROM tblTdsInformation ORDER BY rowid");
    };
    const std::string before = everyTable();
    std::string progressAtCancel;
    // Cancel arrives from the message loop once the first employee is being
    // calculated.
    std::function<void()> cancelOnceCalculating;
    // Puts itself back in the queue until the caption shows that the calculation has begun.
    // Cancelling sooner would stop the run before it had started on an employee. The function
    // refers to itself by name, so it is declared before the lambda is assigned.
    cancelOnceCalculating = [&] {
        FrmProjection& f = ui::defaultInstance<FrmProjection>();
        if (f.lblCaption.Caption().rfind("Calculating ", 0) != 0) {
            driver->injectEvent(cancelOnceCalculating);
            return;
        }
        progressAtCancel = f.lblCaption.Caption();
        f.cmdCancel.click();
    };
    inWindow([&](FrmProjection& f) {
        // Queued before the press, because the press does not return until the run is over. The
        // event may come up several times before the caption matches.
        driver->injectEvent(cancelOnceCalculating);
        f.CmdProjection.click();
        // The window is already gone when the press returns, so inWindow does not click Cancel a
        // second time.
        EXPECT_FALSE(f.Loaded());
    });
    // Three employees were chosen and the stop came at the first, hence 1/3.
    EXPECT_EQ(progressAtCancel, "Calculating 1/3. Empid - E1");
    EXPECT_TRUE(context().ProjectionCancelled);
    EXPECT_EQ(
        driver->modalWindows(),
        (std::vector<std::string>{"FrmProjection", "FrmSelectConstraints", "FrmSelectEmployees"}));
    // The run keeps nothing of itself and says so once.
    EXPECT_EQ(everyTable(), before);
    // One message for the whole run, not one for each employee left uncalculated.
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              std::string(kRunCancelledText) + " " + kRunNotSavedText);
}

// Compares the summary grid with the projection sheet that the same run wrote, so no tax figure is
// written into the test and a change of rates does not break it.
TEST_F(ProjectionWindowTest, ARealRunEndsInTheSummaryOfItsEmployees) {
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
    employee("E1", "ABCPR1234K");
    employee("E2", "BADPAN");
    for (const char* month : {"201504", "201505", "201506"})
        payrollMonth(month, {{"E1", {{"101", 60000}}}, {"E2", {{"101", 95000}}}});
    selectEmployees();
    std::vector<std::string> summaryRows;
    driver->whenModal<frmTDSSummary>("frmTDSSummary", [&](frmTDSSummary& s) {
        // The employees' rows begin at grid row 3. Columns 2, 14 and 15 are compared with the
        // sheet's Empid, Total and ProjectedMonth, in that order.
        for (int r = 3; r <= s.fpGrid.MaxRows(); ++r)
            summaryRows.push_back(s.fpGrid.GetText(2, r) + "|" + s.fpGrid.GetText(14, r) + "|" +
                                  s.fpGrid.GetText(15, r));
        s.cmdClose.click();
    });
    inWindow([](FrmProjection& f) { f.CmdProjection.click(); });
    // One row per projected employee, with his balance and months from the sheet.
    const std::string sheet =
        rows(*dbs.temp,
             "SELECT Empid, Total, ProjectedMonth FROM NewProjection1 WHERE Heading = 'Balance Tax "
             "Deductible' ORDER BY Empid");
    std::string shown;
    // Joins the rows with ";" to match the text that rows() gives for several records.
    for (const std::string& r : summaryRows) shown += (shown.empty() ? "" : ";") + r;
    EXPECT_EQ(summaryRows.size(), 2u);
    EXPECT_EQ(shown, sheet);
    EXPECT_TRUE(driver->msgBoxes().empty());
}

// Keeps the prefix of each mailing and sends nothing, so the test can see that the mail step was
// reached and with which file name.
class RecordingMailer : public ReportMailer {
  public:
    void SendReportMails(const std::string& prefix) override { prefixes.push_back(prefix); }
    std::vector<std::string> prefixes;
};

TEST_F(ProjectionWindowTest, EmailMailsEachEmployeesPageInsteadOfTheSummary) {
    context().ReportPath = templatesFolder();
    paidEmployee();
    // The recorded run writes no results, so the report is made from these three sample employees
    // and yields three pages.
    schema::fillProjectionSample(*dbs.temp, 3);
    RecordingMailer mailer;
    registerReportMailer(&mailer);
    selectEmployees();
    inWindow([&](FrmProjection& f) {
        recordRuns(f);
        f.ChkEmail.click();
        f.CmdProjection.click();
        EXPECT_EQ(f.reportName(), "rptPROJECTION1");
    });
    // The mailer is a local object; its registration has to be withdrawn before the test ends, or
    // a dangling pointer would stay behind.
    registerReportMailer(nullptr);
    EXPECT_EQ(mailer.prefixes, std::vector<std::string>{"Projection Serial "});
    // Each page leaves two files, and the PDF keeps the whole first name: "Projection Serial
    // 1.rtf" and "Projection Serial 1.rtf.pdf".
    for (int page = 1; page <= 3; ++page) {
        const std::string file =
            os::joinPath(reportMailFolder(), "Projection Serial " + std::to_string(page) + ".rtf");
        EXPECT_TRUE(os::fileExists(file)) << file;
        EXPECT_TRUE(os::fileExists(file + ".pdf")) << file;
    }
    EXPECT_EQ(
        driver->modalWindows(),
        (std::vector<std::string>{"FrmProjection", "FrmSelectConstraints", "FrmSelectEmployees"}));
    // The year's formulas of the mailed report.
    ASSERT_NE(currentReport(), nullptr);
}

// No mailer is registered here. The failure has to come out as one message, with the window still
// loaded and its start button enabled again.
TEST_F(ProjectionWindowTest, MailWithoutADeliveryFailsClearlyAndTheWindowStays) {
    context().ReportPath = templatesFolder();
    paidEmployee();
    schema::fillProjectionSample(*dbs.temp, 2);
    selectEmployees();
    inWindow([&](FrmProjection& f) {
        recordRuns(f);
        f.ChkEmail.click();
        f.CmdProjection.click();
        EXPECT_TRUE(f.Loaded());
        EXPECT_TRUE(f.CmdProjection.Enabled());
    });
    EXPECT_EQ(prompts(), std::vector<std::string>{"mail delivery is not available"});
}

// The reports opened from other windows print the date of revision shown in
// the projection window while it is loaded, and the present moment when it is
// not, without loading it.
TEST_F(ProjectionWindowTest, ReportsPrintTheWindowsDateOfRevisionOnlyWhileItIsLoaded) {
    const vb::Date morning = vb::DateSerial(2016, 2, 10);
    // The clock reads a local variable by reference, so it has to be put back before the test
    // returns; the last line does that.
    os::setClock([&] { return morning; });
    EXPECT_EQ(projectionDateOfRevision().toDate(), morning);
    // Asking for the date must not load the window as a side effect.
    EXPECT_FALSE(ui::defaultInstance<FrmProjection>().Loaded());

    FrmProjection& f = ui::loadedDefault<FrmProjection>();
    EXPECT_EQ(projectionDateOfRevision().toDate(), morning);
    f.dtpRevi.Value(vb::DateSerial(2016, 1, 15));
    // The picker now differs from the clock, which shows that the date really comes from the
    // window.
    EXPECT_EQ(projectionDateOfRevision().toDate(), vb::DateSerial(2016, 1, 15));
    f.Unload();
    // The shared instance still exists after the unload, but the date set in it no longer counts.
    EXPECT_EQ(projectionDateOfRevision().toDate(), morning);

    // Dropped while loaded, it leaves no date behind either.
    ui::loadedDefault<FrmProjection>().dtpRevi.Value(vb::DateSerial(2016, 1, 15));
    ui::resetDefaultInstances();
    EXPECT_EQ(projectionDateOfRevision().toDate(), morning);
    os::setClock(nullptr);
}

// A plain test without the windows fixture, so it resets the shared context itself, before and
// after.
TEST(ProjectionReports, FormulasOfTheYearAndOneEmployeesSelection) {
    resetContext();
    context().AssessmentYear = "20162017";
    // The assessment year "20162017" gives "2016 - 2017", and the financial year is the one before
    // it, "2015 - 2016".
    const auto formulas = projectionFormulas(vb::DateSerial(2016, 1, 15));
    ASSERT_EQ(formulas.size(), 3u);
    EXPECT_EQ(formulas[0].name, "dateofrev");
    EXPECT_EQ(formulas[1].name, "fy");
    EXPECT_EQ(formulas[1].value.toString(), "2015 - 2016");
    EXPECT_EQ(formulas[2].name, "ay");
    EXPECT_EQ(formulas[2].value.toString(), "2016 - 2017");
    // The quote inside the id is doubled, or it would end the text in the selection formula too
    // early.
    EXPECT_EQ(employeeSelectionFormula("O'Neil"), "{QryProjectionReport.Empid}='O''Neil'");
    resetContext();
}

}  // namespace
}  // namespace tds::windows_test
