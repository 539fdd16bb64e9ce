// A projection from the desktop whose Temp DB refuses an employee's row: the
// clerk is told once who, when and why, no summary opens on figures short of
// that employee's months, and the results and the payroll's tax information
// stay those of the last run that went through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "platform/db/database.h"
#include "projection/projection_run.h"
#include "projection_windows/frm_projection.h"
#include "selection/frm_select_constraints.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// Every row of the tables a run writes and the payroll reads.
std::string resultsAndTaxInformation(const HostDatabases& dbs) {
    std::string all;
    for (const char* table :
         {"ProjectionMaster", "ProjectionReport", "ProjDetail", "NewProjection1", "tbl_OnSpotTDS"})
        all += testing::rowsText(*dbs.temp,
                                 std::string("SELECT * FROM ") + table + " ORDER BY rowid") +
               "\n";
    return all + testing::rowsText(*dbs.company, "SELECT * FROM tblTdsInformation ORDER BY rowid");
}

using GuiRefusedRunTest = HostGuiTest;

// Whatever the Temp DB or the company database refuses in the run, in the
// first month or a later one, in any table, the clerk is told once.
TEST_F(GuiRefusedRunTest, TheClerkIsToldOnceAndTheLastResultsStand) {
    const HostDatabases& dbs = opened.databases;
    const struct {
        db::Database* database;
        std::string triggers;
        std::string told;
    } cases[] = {
        {dbs.temp.get(),
         "CREATE TRIGGER refuseIn BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId = 'E0002' "
         "BEGIN SELECT RAISE(ABORT, 'E0002 may not be projected'); END;",
         std::string(
             "The Temp DB refused the ProjectionMaster rows of E0002 for April 2015, May 2015, "
             "June 2015, July 2015, August 2015, September 2015, October 2015, November 2015 and "
             "December 2015: One or more values are prohibited (E0002 may not be projected).\n")},
        {dbs.temp.get(),
         "CREATE TRIGGER refuseIn BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId = 'E0030' AND "
         "NEW.[8] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'not August'); END;"
         "CREATE TRIGGER refuseUp BEFORE UPDATE ON ProjectionMaster WHEN NEW.EmpId = 'E0030' AND "
         "NEW.[8] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'not August'); END;",
         std::string("The Temp DB refused the ProjectionMaster rows of E0030 for August 2015: One "
                     "or more values are prohibited (not August).\n")},
        {dbs.temp.get(),
         "CREATE TRIGGER refuseIn BEFORE INSERT ON tblTemp_ProjectionNotes WHEN NEW.Emp_fid = "
         "'E0003' BEGIN SELECT RAISE(ABORT, 'no notes'); END;",
         std::string("The Temp DB refused the tblTemp_ProjectionNotes row of E0003: One or more "
                     "values are prohibited (no notes).\n")},
        {dbs.company.get(),
         "CREATE TRIGGER refuseIn BEFORE INSERT ON tblTdsInformation WHEN NEW.empid = 'E0003' "
         "BEGIN SELECT RAISE(ABORT, 'locked by payroll'); END;"
         "CREATE TRIGGER refuseUp BEFORE UPDATE ON tblTdsInformation WHEN NEW.empid = 'E0003' "
         "BEGIN SELECT RAISE(ABORT, 'locked by payroll'); END;",
         std::string("The company database refused the tblTdsInformation row of E0003: One or "
                     "more values are prohibited (locked by payroll).\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.triggers);
        c.database->ExecuteScript(c.triggers);
        const std::string before = resultsAndTaxInformation(dbs);
        std::vector<std::string> told;
        const std::string failure =
            tour({fromMenu('P'),
                  inWindow<FrmProjection>("FrmProjection",
                                          [](auto&) { kit::pressKey('P', ui::vbAltMask); }),
                  inWindow<FrmSelectConstraints>("FrmSelectConstraints",
                                                 [](auto&) { kit::pressKey(ui::vbKeyReturn); }),
                  inWindow<FrmSelectEmployees>("FrmSelectEmployees",
                                               [](auto&) { kit::pressKey(ui::vbKeyReturn); }),
                  {"the run says why it kept nothing", [] { return kit::messageBox().has_value(); },
                   [&] {
                       told.push_back(kit::messageBox()->text);
                       EXPECT_EQ(kit::messageBox()->icon, "critical");
                       kit::pressKey(ui::vbKeyReturn);
                   }},
                  // Back in the projection window, no second box and no summary.
                  {"the projection window is back",
                   [] { return !kit::messageBox() && readyWindow<FrmProjection>("FrmProjection"); },
                   [] {
                       EXPECT_EQ(shownWindow("frmTDSSummary"), nullptr);
                       auto& w = *readyWindow<FrmProjection>("FrmProjection");
                       kit::click(w, w.cmdCancel);
                   }},
                  {"the projection window is closed",
                   [] { return !shownWindow("FrmProjection") && !kit::messageBox(); }, [] {}}});
        EXPECT_EQ(failure, "");
        // The lines, the file of the database that refused, and what stands.
        const std::string role = c.database == dbs.temp.get() ? "Temp DB" : "company database";
        EXPECT_EQ(told, std::vector<std::string>{c.told + "The " + role + " is the file " +
                                                 c.database->Name() + ".\n" + kRunNotSavedText});
        EXPECT_EQ(resultsAndTaxInformation(dbs), before);
        c.database->ExecuteScript(
            "DROP TRIGGER IF EXISTS refuseIn; DROP TRIGGER IF EXISTS refuseUp;");
    }
}

}  // namespace
}  // namespace tds::app
