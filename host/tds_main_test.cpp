#include "host/tds_main.h"

#include "projection_windows/frm_tds_tobe_deducted.h"
#include "return_support/tax_still_to_deduct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "certificates/frm_certificates.h"
#include "challans/frm_challans.h"
#include "core/context.h"
#include "core/progress.h"
#include "core/report_output.h"
#include "core/table_services.h"
#include "declarations/frm_declaration_employee_list.h"
#include "heads/frm_income_tax_settings.h"
#include "mail/mail_dispatch.h"
#include "mail/mail_encodings.h"
#include "platform/automation/mailers.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/ui/headless_driver.h"
#include "projection/heads_cache.h"
#include "projection/projection_run.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_run_progress.h"
#include "projection_windows/frm_tds_computation.h"
#include "return_support/frm_hard_copy.h"
#include "return_support/frm_return_info.h"
#include "testing/db_fixture.h"
#include "testing/report_sample.h"
#include "testing/tcp_peer.h"

namespace tds {
namespace {

namespace fs = std::filesystem;
using testing::TestDatabases;

// A host session: the component folder two levels below a private folder (so
// the fall-back settings file stays inside it), a headless user, fresh context
// and windows, and the three databases of 2016-17.
class HostSession : public ::testing::Test {
  protected:
    void SetUp() override {
        resetContext();
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        componentDir = fs::path(dbs.folder.path()) / "programs" / "payroll" / "tds";
        fs::create_directories(componentDir);
        os::setComponentFolder(componentDir.string());
    }
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        os::setComponentFolder("");
        resetContext();
    }

    void writeSettings(const std::string& text, const fs::path& dir) {
        std::ofstream(dir / "Qelvarpayvalues.ini", std::ios::binary) << text;
    }

    // The host's usual set-up after creating TDSMain.
    void configure(TDSMain& main) {
        main.AssignCompanyDB(dbs.company);
        main.AssignTDSDB(dbs.tds);
        main.AssignTempDB(dbs.temp);
        main.AssignAssessmentYear("20162017");
        main.SetFinancialYear();
    }

    // Two settings rows in the TDS database and a stale row in the Temp DB copy.
    void seedSettings() {
        testing::addTdsSetting(dbs, {.earningHead = "101", .tdsCode = "T2-1-1"});
        testing::addTdsSetting(dbs, {.earningHead = "102", .tdsCode = "T2-2-3"});
        testing::insertRow(*dbs.temp, dbs.yearTable("TDSSettings"),
                           {{"EarningHead", "999"}, {"TDSCode", "T6"}});
    }
    std::string tempCopy() {
        return testing::rowsText(*dbs.temp, "select EarningHead, TDSCode from " +
                                                dbs.yearTable("TDSSettings") + " order by 1");
    }

    TestDatabases dbs;
    fs::path componentDir;
    std::shared_ptr<ui::HeadlessDriver> driver;
};

TEST_F(HostSession, CreationReadsTheSettingsFile) {
    writeSettings(
        "TransportExempt=yes\n"
        "SHOWPROJECTIONACTUALAMT=YES \n"
        " nearestnot10-0910 = YES\n"
        "TDSMARCHTOFEB=YES\r\n"
        "TDSCOMPANYNAME=Ostrel\n"
        "T30Definition= dt31 \n",
        componentDir);
    TDSMain main;
    const Context& c = context();
    EXPECT_EQ(c.ApplicationTitle, "Qelvar Tolvana - TDS 201520116");
    EXPECT_TRUE(c.TransportExemptSetting);              // "yes" is upper-cased by the reader
    EXPECT_FALSE(c.ShowProjectionActualAmountSetting);  // "YES " is not "YES"
    EXPECT_FALSE(c.NearestNot10Setting);                // the value " YES" keeps its blank
    EXPECT_TRUE(c.TdsMarchToFebSetting);
    EXPECT_EQ(c.TdsCompanyNameSetting, "OSTREL");
    EXPECT_EQ(c.T30Column, "DT31");
}

TEST_F(HostSession, T30DefinitionFallsBackToDT30) {
    struct Case {
        const char* file;
        const char* column;
    };
    for (const Case& k :
         {Case{"", "DT30"}, Case{"T30Definition=X\n", "DT30"},
          Case{"T30Definition=  X  \n", "DT30"}, Case{"T30Definition=ab\n", "AB"}}) {
        writeSettings(k.file, componentDir);
        TDSMain main;
        EXPECT_EQ(context().T30Column, k.column) << k.file;
    }
}

TEST_F(HostSession, SettingsComeFromTheFileTwoFoldersUpWhenMissingHere) {
    writeSettings("TDSMARCHTOFEB=YES\n", componentDir.parent_path().parent_path());
    TDSMain main;
    EXPECT_TRUE(context().TdsMarchToFebSetting);
    EXPECT_TRUE(fs::exists(componentDir / "Qelvarpayvalues.ini"));  // created empty
}

TEST_F(HostSession, CreationFailsWhenTheSettingsFileCannotBeCreated) {
    os::setComponentFolder((componentDir / "missing" / "folder").string());
    EXPECT_THROW(TDSMain{}, vb::VbError);
}

TEST_F(HostSession, ASecondTDSMainSharesTheContextAndResetsTheHeadsCache) {
    TDSMain first;
    configure(first);
    first.PassedEmps(" where EmpId in ( 'E1')");
    context().TdsHeadsLoaded = true;
    TDSMain second;
    EXPECT_FALSE(context().TdsHeadsLoaded);
    EXPECT_EQ(second.PassedEmps(), " where EmpId in ( 'E1')");
    EXPECT_EQ(second.AssignTDSDB(), dbs.tds);
}

TEST_F(HostSession, PropertiesStoreWhatTheHostGives) {
    TDSMain main;
    main.AssignDisabledGrades(" and Grade<>'G9'");
    main.DirWithDataPath("/data/payroll");
    main.mCompanyName("Acme Tools");
    main.mCompanyAddress("1 Main Road,, Pune");
    main.mReportPath("/reports");
    main.AssignSortKeys(" order by EmpId");
    main.AssignSortKeysOnlyEmpIdName(" order by Name");
    main.EnableTDSReturnDates(true);
    main.EnableModifyMonthsWhileQR(true);
    main.tdscompanytype("C");
    const Context& c = context();
    EXPECT_EQ(c.DisabledGradesFilter, " and Grade<>'G9'");
    EXPECT_EQ(main.DirWithDataPath(), "/data/payroll");
    EXPECT_EQ(c.CompanyAddress, "1 Main Road,, Pune");  // nothing is normalised
    EXPECT_EQ(main.mReportPath(), "/reports");
    EXPECT_EQ(c.SortKeysOnlyEmpIdName, " order by Name");
    EXPECT_TRUE(main.EnableTDSReturnDates());
    EXPECT_TRUE(c.ModifyMonthsWhileQrEnabled);
    EXPECT_EQ(main.tdscompanytype(), "C");
}

TEST_F(HostSession, FinancialYearDatesFollowTheAssessmentYearWhenAsked) {
    TDSMain main;
    main.AssignAssessmentYear("20162017");
    EXPECT_TRUE(main.SetFinancialYear().isEmpty());
    EXPECT_EQ(context().FinancialYearStart, vb::DateSerial(2015, 4, 1));
    EXPECT_EQ(context().FinancialYearEnd, vb::DateSerial(2016, 3, 31));

    main.AssignAssessmentYear("20172018");  // not recomputed until asked
    EXPECT_EQ(context().FinancialYearStart, vb::DateSerial(2015, 4, 1));
}

// A host's first mistakes with the year are named where they are made: a
// year written in another form is refused by AssignAssessmentYear itself,
// keeping the year it had; a year never handed over is named by
// SetFinancialYear (the type mismatch VB gives) and by every call, with the
// call that hands it over and the form it takes.
TEST_F(HostSession, AnAssessmentYearNotHandedOverOrMisWrittenIsNamedWhereItIsMade) {
    TDSMain main;
    const std::string form = "eight digits: 20162017 for 2016-17";
    try {
        main.SetFinancialYear();
        ADD_FAILURE() << "no year was taken";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kTypeMismatch);
        EXPECT_EQ(e.description(),
                  "Type mismatch (TDSMain::SetFinancialYear reads the "
                  "assessment year, and none was handed over: the payroll "
                  "program calls TDSMain::AssignAssessmentYear first, with " +
                      form + ")");
    }
    EXPECT_EQ(context().FinancialYearEnd, vb::Date{});
    main.AssignCompanyDB(dbs.company);
    main.AssignTDSDB(dbs.tds);
    main.AssignTempDB(dbs.temp);
    seedSettings();
    const std::string before = tempCopy();
    try {
        main.ShowTDSAdjustment();
        ADD_FAILURE() << "a call ran on no year";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kInvalidProcedureCall);
        EXPECT_EQ(e.description(),
                  "The assessment year is not set: the payroll program hands it "
                  "over with TDSMain::AssignAssessmentYear, as " +
                      form + " (share/doc/kestrum/host.md).");
    }
    EXPECT_EQ(tempCopy(), before);

    main.AssignAssessmentYear("20162017");
    for (const std::string wrong :
         {"2016-17", "2016-2017", "201617", "20162018", "", " 20162017"}) {
        SCOPED_TRACE(wrong);
        try {
            main.AssignAssessmentYear(wrong);
            ADD_FAILURE() << "the year was taken";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), 380);
            EXPECT_EQ(e.description(),
                      "Invalid property value (TDSMain::AssignAssessmentYear takes the assessment "
                      "year as " +
                          form + ", not '" + wrong + "')");
        }
        EXPECT_EQ(main.AssignAssessmentYear(), "20162017");
    }
}

// The employee filter goes straight after a table's name in every statement
// that appends it: one written without its leading blank is taken as one
// with it, so a host that wrote "where EmpId in (...)" projects those
// employees; an empty filter stays empty.
TEST_F(HostSession, AnEmployeeFilterWithoutItsLeadingBlankIsTakenAsOneWithIt) {
    TDSMain main;
    configure(main);
    for (const auto& [given, kept] :
         {std::pair{"where EmpId in ('E1')", " where EmpId in ('E1')"},
          std::pair{" where EmpId in ('E1')", " where EmpId in ('E1')"},
          std::pair{"\twhere EmpId='E1'", "\twhere EmpId='E1'"}, std::pair{"", ""}}) {
        main.PassedEmps(given);
        EXPECT_EQ(main.PassedEmps(), kept);
    }
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    for (const char* id : {"E1", "E2"}) testing::addEmployee(dbs, {.empId = id});
    testing::addPayrollMonth(dbs, "201504", {{"E1", {{"101", 30000}}}, {"E2", {{"101", 40000}}}});
    auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
    bool projected = true;
    main.ShowTDSAdjustment();
    main.PassedEmps("where EmpId in ('E2')");
    main.ShowESSModule(label, projected);
    EXPECT_EQ(testing::rowsText(*dbs.temp, "SELECT DISTINCT EmpId FROM ProjectionReport"), "E2");
}

// Every Show... method that opens a window refreshes the Temp DB copy of the
// year's settings first, then shows its window modally.
TEST_F(HostSession, ShowMethodsRefreshTheSettingsCopyBeforeTheWindowOpens) {
    struct Case {
        const char* window;
        std::function<void(TDSMain&)> show;
    };
    const std::vector<Case> cases = {
        {"FrmProjection", [](TDSMain& m) { m.ShowProjectionWindow(); }},
        {"frmHardCopy", [](TDSMain& m) { m.ShowHardCopyReturn(); }},
        {"frmTDSComputation", [](TDSMain& m) { m.ShowComputationWindow(); }},
        {"FrmDeclarationEmployeeList", [](TDSMain& m) { m.ShowDeclartionWindow(); }},
        {"frmChallans", [](TDSMain& m) { m.ShowChallanWindow(); }},
        {"frmIncomeTaxSettings", [](TDSMain& m) { m.ShowIncomeTaxSettings(); }},
        {"FrmReturnInfo", [](TDSMain& m) { m.ShowReturnWindow(); }},
        {"frmCertificates", [](TDSMain& m) { m.ShowCertificateWindow(); }},
    };
    TDSMain main;
    configure(main);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.window);
        seedSettings();
        std::string copyWhenOpen;
        std::string caption;
        driver->whenModal(
            k.window,
            [&](ui::Form& f) {
                copyWhenOpen = tempCopy();
                caption = f.Caption();
                f.Unload();
            },
            1);
        k.show(main);
        EXPECT_EQ(copyWhenOpen, "101|T2-1-1;102|T2-2-3");
        EXPECT_FALSE(caption.empty());
        EXPECT_EQ(driver->modalWindows().back(), k.window);
        dbs.tds->Execute("delete from " + dbs.yearTable("TDSSettings"));
    }
}

// A Temp DB whose last projection stopped between its two commits: every
// window says so before it opens; without the mark none does.
TEST_F(HostSession, WindowsNameAnUnfinishedProjectionRunBeforeTheyOpen) {
    TDSMain main;
    configure(main);
    dbs.temp->ExecuteScript("PRAGMA user_version = 1");
    ASSERT_TRUE(projectionRunUnfinished(*dbs.temp));
    for (const char* window : {"FrmProjection", "frmChallans", "frmCertificates"}) {
        SCOPED_TRACE(window);
        driver->answerMsgBox(ui::vbOK, "did not finish");
        driver->whenModal(
            window, [](ui::Form& f) { f.Unload(); }, 1);
        const std::size_t shown = driver->msgBoxes().size();
        if (std::string(window) == "FrmProjection") main.ShowProjectionWindow();
        if (std::string(window) == "frmChallans") main.ShowChallanWindow();
        if (std::string(window) == "frmCertificates") main.ShowCertificateWindow();
        ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
        EXPECT_EQ(driver->msgBoxes().back().prompt, kUnfinishedProjectionText);
        EXPECT_EQ(driver->modalWindows().back(), window);
    }
    dbs.temp->ExecuteScript("PRAGMA user_version = 0");
    driver->whenModal(
        "frmChallans", [](ui::Form& f) { f.Unload(); }, 1);
    const std::size_t shown = driver->msgBoxes().size();
    main.ShowChallanWindow();
    EXPECT_EQ(driver->msgBoxes().size(), shown);
}

TEST_F(HostSession, WindowsOpenWithTheirCaptions) {
    TDSMain main;
    configure(main);
    std::string projection, computation;
    driver->whenModal("FrmProjection", [&](ui::Form& f) {
        projection = f.Caption();
        f.Unload();
    });
    driver->whenModal("frmTDSComputation", [&](ui::Form& f) {
        computation = f.Caption();
        f.Unload();
    });
    main.ShowProjectionWindow();
    main.ShowComputationWindow();
    EXPECT_EQ(projection, "Qelvar Tolvana : TDS Projection Window - Assessment Year 20162017");
    EXPECT_EQ(computation, "Qelvar Tolvana : TDS Computation Window - Assessment Year 20162017");
}

TEST_F(HostSession, DeclarationListReceivesTheEmployeeFilter) {
    TDSMain main;
    configure(main);
    main.PassedEmps(" where EmpId in ( 'E1','E2')");
    std::string filter;
    driver->whenModal<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList",
                                                  [&](FrmDeclarationEmployeeList& f) {
                                                      filter = f.prpALLEmpids;
                                                      f.cmdClose.click();
                                                  });
    main.ShowDeclartionWindow();
    EXPECT_EQ(filter, " where EmpId in ( 'E1','E2')");
}

TEST_F(HostSession, TDSAdjustmentOnlyRefreshes) {
    TDSMain main;
    configure(main);
    seedSettings();
    main.ShowTDSAdjustment();
    EXPECT_EQ(tempCopy(), "101|T2-1-1;102|T2-2-3");
    EXPECT_TRUE(driver->modalWindows().empty());
}

// A limit of the year's settings stored as a text: a number as a person
// writes it is copied as that number and an empty text as no limit; any other
// text fails the refresh with error 13 naming the table, the column and the
// setting, the copy left as it was.
TEST_F(HostSession, ASettingsLimitStoredAsATextIsCopiedWholeOrNamed) {
    TDSMain main;
    configure(main);
    seedSettings();
    const struct {
        const char* limit;
        const char* copied;  // nullptr: refused
    } cases[] = {{"19,200", "19200"}, {"", "Null"}, {"Rs 19,200", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        dbs.tds->Execute("UPDATE " + dbs.yearTable("TDSSettings") +
                             " SET MaximumExemption = ? WHERE EarningHead = '102'",
                         vb::Variant(c.limit));
        dbs.temp->Execute("DELETE FROM " + dbs.yearTable("TDSSettings"));
        testing::insertRow(*dbs.temp, dbs.yearTable("TDSSettings"),
                           {{"EarningHead", "999"}, {"TDSCode", "T6"}});
        if (c.copied) {
            main.ShowTDSAdjustment();
            EXPECT_EQ(testing::rowsText(*dbs.temp, "select MaximumExemption from " +
                                                       dbs.yearTable("TDSSettings") +
                                                       " where EarningHead = '102'"),
                      c.copied);
            continue;
        }
        try {
            main.ShowTDSAdjustment();
            ADD_FAILURE() << "the settings were copied";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::kTypeMismatch);
            EXPECT_EQ(e.description(),
                      "The table TDSSettings20162017 of the TDS database: the column "
                      "[MaximumExemption] of the setting of pay head 102 (head code T2-2-3) holds "
                      "the text \"Rs 19,200\", which is not an amount as one is written (digits, "
                      "grouped by commas or not).");
        }
        EXPECT_EQ(tempCopy(), "999|T6");
    }
}

TEST_F(HostSession, AFailedRefreshOpensNoWindow) {
    TDSMain main;
    configure(main);
    dbs.tds->Execute("drop table " + dbs.yearTable("TDSSettings"));
    EXPECT_THROW(main.ShowChallanWindow(), vb::VbError);
    EXPECT_TRUE(driver->modalWindows().empty());
}

TEST_F(HostSession, ESSModuleChecksItsLabelAndLeavesTheSettingsCopyAlone) {
    TDSMain main;
    configure(main);
    seedSettings();
    bool projected = true;

    // Anything but a label: the error VB gives, saying what was handed and
    // that a label is wanted.
    const struct {
        vb::Variant lbl;
        int number;
        const char* held;
    } notALabel[] = {
        {vb::Variant(std::static_pointer_cast<vb::Object>(
             std::make_shared<ui::CommandButton>(nullptr, "cmd"))),
         vb::kTypeMismatch, "a CommandButton"},
        {vb::Variant(), vb::kTypeMismatch, "nothing (an empty Variant)"},
        {vb::Variant(42), vb::kTypeMismatch, "a number"},
        {vb::Variant(std::shared_ptr<vb::Object>()), vb::kObjectNotSet, "Nothing"},
    };
    for (const auto& c : notALabel) {
        vb::Variant lbl = c.lbl;
        try {
            main.ShowESSModule(lbl, projected);
            ADD_FAILURE() << c.held << " is not a label";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), vb::standardErrorDescription(c.number) +
                                           " (ShowESSModule's lbl holds " + c.held +
                                           ": it takes the label of the host's window that "
                                           "shows the run's progress, a tds::ui::Label, in the "
                                           "Variant)");
        }
    }

    // A run needs the basic pay head in the Temp DB's copy and masters.
    for (const auto& [head, code] : {std::pair{"101", "T2-1-1"}, {"102", "T2-2-3"}})
        testing::insertRow(*dbs.temp, dbs.yearTable("TDSSettings"),
                           {{"EarningHead", head}, {"TDSCode", code}});
    for (auto* db : {dbs.company.get(), dbs.temp.get()})
        for (const char* head : {"101", "102"})
            testing::insertRow(*db, "HeadAlias", {{"EarningHead", head}, {"EarningAlias", head}});
    context().ProjectionCancelled = true;
    auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
    main.ShowESSModule(label, projected);
    EXPECT_FALSE(context().ProjectionCancelled);  // a run started
    EXPECT_EQ(shown->Caption(), "Finishing Process...");
    EXPECT_EQ(tempCopy(), "101|T2-1-1;102|T2-2-3;999|T6");  // untouched: no refresh
    EXPECT_TRUE(driver->modalWindows().empty());
}

// A run's progress shows where the clerk sees it: on the projection window's
// strip while that window is in front, else in a window of its own (a run
// started from the declarations or by the host, or from the summary that
// stands in front of the projection window), gone when the run ends.
TEST_F(HostSession, ProgressShowsWhereTheClerkSeesIt) {
    TDSMain main;
    configure(main);
    FrmRunProgress& own = ui::defaultInstance<FrmRunProgress>();
    struct Seen {
        bool ownShown = false;
        std::string caption, text;
        double value = -1;
    };
    auto run = [&] {
        Seen seen;
        StartProgress(3, "Sending Mails");
        StepProgress();
        seen.ownShown = own.Loaded() && own.Visible();
        seen.caption = own.Caption();
        seen.text = own.LblProgress.Caption();
        seen.value = own.AP.Value();
        EndProgress();
        EXPECT_FALSE(own.Loaded());
        return seen;
    };
    // No window open.
    Seen alone = run();
    EXPECT_TRUE(alone.ownShown);
    EXPECT_EQ(alone.caption, "Sending Mails");
    EXPECT_EQ(alone.text, "Sending Mails Please wait while request is being processed.");
    EXPECT_EQ(alone.value, 1);
    // The projection window in front, then a window in front of it.
    Seen inFront, behind;
    ui::Form summary("frmSummary");
    driver->whenModal("frmSummary", [&](ui::Form& f) {
        behind = run();
        f.Unload();
    });
    driver->whenModal<FrmProjection>("FrmProjection", [&](FrmProjection& f) {
        inFront = run();
        summary.ShowModal();
        f.cmdCancel.click();
    });
    main.ShowProjectionWindow();
    EXPECT_FALSE(inFront.ownShown);
    EXPECT_TRUE(behind.ownShown);
}

TEST_F(HostSession, ProgressStripWorksOnAClosedProjectionWindow) {
    TDSMain main;
    configure(main);
    StartProgress(2, "Sending mails.");
    FrmProjection& w = ui::defaultInstance<FrmProjection>();
    EXPECT_TRUE(w.Loaded());
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(w.Enabled());
    EXPECT_TRUE(w.PicProgress.Visible());
    EXPECT_TRUE(w.AP.Visible());
    EXPECT_EQ(w.LblProgress.Caption(),
              "Sending mails. Please wait while request is being processed.");
    EXPECT_EQ(w.AP.Max(), 2);
    EXPECT_EQ(w.Caption(), "Qelvar Tolvana : TDS Projection Window - Assessment Year 20162017");

    for (int i = 0; i < 3; ++i) StepProgress();
    EXPECT_EQ(w.AP.Value(), 3);  // counts past the maximum

    EndProgress();
    EXPECT_EQ(w.AP.Value(), 2);
    EXPECT_FALSE(w.PicProgress.Visible());
    EXPECT_TRUE(w.Enabled());
    EXPECT_TRUE(w.Loaded());
    EXPECT_FALSE(w.Visible());
    EXPECT_GE(driver->doEventsCount(), 2);

    // A later ShowProjectionWindow shows the loaded window without loading it again.
    w.LblProgress.Caption("kept");
    std::string labelWhenShown;
    driver->whenModal<FrmProjection>("FrmProjection", [&](FrmProjection& f) {
        labelWhenShown = f.LblProgress.Caption();
        f.cmdCancel.click();
    });
    main.ShowProjectionWindow();
    EXPECT_EQ(labelWhenShown, "kept");
    EXPECT_TRUE(context().ProjectionCancelled);
}

TEST_F(HostSession, ProgressStripWorksOnTheOpenProjectionWindow) {
    TDSMain main;
    configure(main);
    bool disabledDuringRun = false;
    bool stripShown = false;
    driver->whenModal<FrmProjection>("FrmProjection", [&](FrmProjection& f) {
        StartProgress(1, "Mailing.");
        disabledDuringRun = !f.Enabled() && f.Visible();
        stripShown = f.PicProgress.Visible();
        StepProgress();
        EndProgress();
        f.cmdCancel.click();  // enabled again, so the person can close it
    });
    main.ShowProjectionWindow();
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(stripShown);
    EXPECT_FALSE(ui::defaultInstance<FrmProjection>().Loaded());
}

TEST_F(HostSession, EndProgressWithoutStartIsHarmless) {
    TDSMain main;
    EndProgress();
    FrmProjection& w = ui::defaultInstance<FrmProjection>();
    EXPECT_EQ(w.AP.Value(), 1);
    EXPECT_FALSE(w.PicProgress.Visible());
    EXPECT_TRUE(w.Enabled());
}

TEST_F(HostSession, ProcessingReportLinesArePrecededByALineBreak) {
    AppendPayrollProcessingReport("A");
    AppendPayrollProcessingReport("B");
    EXPECT_EQ(context().ProcessingReport, "\r\nA\r\nB");
}

// A mail program that keeps each message and its first recipient, and
// refuses the mails to `refused`.
struct RecordingMailer : automation::SystemMailer {
    bool send(const std::string& message, const std::vector<std::string>& to,
              std::string& error) override {
        if (to.at(0) == refused) {
            error = "user unknown";
            return false;
        }
        messages.push_back(message);
        recipients.push_back(to.at(0));
        return true;
    }
    std::vector<std::string> messages, recipients;
    std::string refused;
};

// The mail delivery the component registers: a projection report mailed in
// mail mode reaches each employee as his own page.
TEST_F(HostSession, MailModeReachesEachEmployeeWithHisOwnPage) {
    auto mailer = std::make_shared<RecordingMailer>();
    automation::setSystemMailer(mailer);
    TDSMain main;
    configure(main);
    const char* source = std::getenv("TDS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    context().ReportPath = std::string(source) + "/templates";
    testing::fillProjectionSample(*dbs.temp, 3);
    for (int i = 0; i < 3; ++i) {
        testing::insertRow(*dbs.company, "EmpPP",
                           {{"EmpId", testing::sampleEmployee(i).empId},
                            {"Email", "emp" + std::to_string(i) + "@pay.example.in"}});
    }
    testing::insertRow(*dbs.company, "Company",
                       {{"MAPIObject", true},
                        {"SenderEmail", "payroll@pay.example.in"},
                        {"EmailSubject1", "Projection <<AY>>"}});
    driver->whenModal("FrmGeneratePayReport", [](ui::Form& f) { f.Unload(); });
    ShowReport("Asha Traders", "Pune", {{"fy", "2015 - 2016"}, {"ay", "2016 - 2017"}},
               "TDS Projection", dbs.temp, "rptPROJECTION1", 3, "", true);
    automation::setSystemMailer(nullptr);
    ASSERT_EQ(mailer->messages.size(), 3u) << context().ProcessingReport;
    for (int i = 0; i < 3; ++i) {
        std::string id = testing::sampleEmployee(i).empId;
        EXPECT_EQ(mailer->recipients[i], "emp" + std::to_string(i) + "@pay.example.in");
        EXPECT_NE(mailer->messages[i].find("filename=\"" + id + "_.pdf\""), std::string::npos);
        EXPECT_NE(mailer->messages[i].find("Subject: Projection 20162017"), std::string::npos);
    }
}

// The employees D01 to D03 of the declaration form, each with his address
// but `withoutAddress`, and the mail settings of a MAPI run (the system's
// mailer); the form's templates are the source tree's.
void fillDeclarationForm(TDSMain& main, const TestDatabases& dbs,
                         const std::string& withoutAddress = "") {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    main.mReportPath(std::string(source) + "/templates");
    main.mCompanyName("Asha Traders");
    main.AssignSortKeysOnlyEmpIdName(" ORDER BY Employee.EmpId");
    for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
        testing::insertRow(*db, "Branch", {{"BCode", "B1"}, {"BDescription", "Pune"}});
        testing::insertRow(*db, "Department", {{"DPCode", "D1"}, {"DPDescription", "Stores"}});
        testing::insertRow(*db, "Grade", {{"GCode", "G1"}, {"GDescription", "Staff"}});
        testing::insertRow(*db, "Designation", {{"DCode", "S1"}, {"DDescription", "Clerk"}});
        for (const std::string id : {"D01", "D02", "D03"}) {
            testing::insertRow(*db, "Employee",
                               {{"EmpId", id},
                                {"FName", "Emp"},
                                {"LName", id},
                                {"BCode", "B1"},
                                {"DPCode", "D1"},
                                {"GCode", "G1"},
                                {"DCode", "S1"}});
            testing::insertRow(
                *db, "EmpPP",
                {{"EmpId", id},
                 {"Email", id == withoutAddress ? std::string() : id + "@pay.example.in"}});
        }
    }
    testing::insertRow(*dbs.company, "Company",
                       {{"MAPIObject", true}, {"SenderEmail", "payroll@pay.example.in"}});
}

// The host mails the declaration form: each employee of its filter gets his
// own page, and the filter stays as the host set it.
TEST_F(HostSession, MailRptDeclarationSendsEachEmployeeHisDeclarationForm) {
    auto mailer = std::make_shared<RecordingMailer>();
    automation::setSystemMailer(mailer);
    TDSMain main;
    configure(main);
    fillDeclarationForm(main, dbs);
    driver->whenModal("FrmGeneratePayReport", [](ui::Form& f) { f.Unload(); });
    main.PassedEmps(" where EmpId in ( 'D03','D01')");
    main.MailRptDeclaration();
    automation::setSystemMailer(nullptr);
    ASSERT_EQ(mailer->messages.size(), 2u) << context().ProcessingReport;
    EXPECT_EQ(mailer->recipients,
              (std::vector<std::string>{"D01@pay.example.in", "D03@pay.example.in"}));
    EXPECT_NE(mailer->messages[0].find("filename=\"D01_.pdf\""), std::string::npos);
    EXPECT_EQ(main.PassedEmps(), " where EmpId in ( 'D03','D01')");
}

// The Temp DB held by another program's write: the refresh every window makes
// fails as locked, naming the Temp DB's file (the host keeps three).
TEST_F(HostSession, ALockedTempDBIsNamedWhenTheSettingsCannotBeCopied) {
    TDSMain main;
    configure(main);
    seedSettings();
    auto holder = db::Database::Open(dbs.temp->Name());
    holder->BeginWriteTrans();
    try {
        main.ShowTDSAdjustment();
        ADD_FAILURE() << "the settings were copied into a locked Temp DB";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), db::kDbLocked);
        EXPECT_NE(e.description().find("'" + dbs.temp->Name() + "'; the database is locked"),
                  std::string::npos)
            << e.description();
    }
    holder->Rollback();
    main.ShowTDSAdjustment();
    EXPECT_EQ(tempCopy(), "101|T2-1-1;102|T2-2-3");
}

// A new folder's first projection through ShowESSModule, before the host
// has copied the settings into the Temp DB: the call fails saying that the
// copy is empty and what makes it; once ShowTDSAdjustment has run, it runs.
TEST_F(HostSession, ESSModuleBeforeTheSettingsAreCopiedSaysWhatToCall) {
    TDSMain main;
    configure(main);
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    dbs.temp->Execute("DELETE FROM " + dbs.yearTable("TDSSettings"));
    auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
    bool projected = true;
    try {
        main.ShowESSModule(label, projected);
        FAIL() << "a projection ran on no settings";
    } catch (const vb::VbError& e) {
        EXPECT_NE(e.description().find("the Temp DB's copy of the income-tax settings "
                                       "TDSSettings20162017 is empty"),
                  std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find("ShowTDSAdjustment"), std::string::npos);
    }
    main.ShowTDSAdjustment();
    main.ShowESSModule(label, projected);
    EXPECT_EQ(shown->Caption(), "Finishing Process...");
}

// The income-tax settings the clerk saves reach the next projection: the host
// opens the window, a pay head is mapped and saved, and the heads cache built
// afterwards carries the new mapping (it had been built from the old one).
TEST_F(HostSession, SavedIncomeTaxSettingsReachTheNextProjectionsHeadsCache) {
    TDSMain main;
    configure(main);
    testing::insertRow(*dbs.company, "2-1", {{"ID", 1}, {"Head", "Basic"}});
    testing::insertRow(*dbs.company, "2-2", {{"ID", 4}, {"Head", "Special Allowance"}});
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic Pay", .tdsCode = "T2-1-1"});
    testing::addPayHead(dbs, {.earningHead = "102", .alias = "Special", .tdsCode = "T2-1-1"});
    CopyTableToTempDB(dbs.yearTable("TDSSettings"));
    auto columnsOf = [](const std::string& code) {
        for (const auto& e : GetTDSHeads())
            if (e.headCode == code) return e.columns;
        return std::vector<std::string>{};
    };
    ASSERT_EQ(columnsOf("T2-1-1"), (std::vector<std::string>{"101", "102"}));

    driver->whenModal<frmIncomeTaxSettings>("frmIncomeTaxSettings", [](frmIncomeTaxSettings& w) {
        for (int row = 1; row <= w.fpGrid.MaxRows(); ++row) {
            if (w.fpGrid.GetText(frmIncomeTaxSettings::colEarningHead, row) == "102")
                w.fpGrid.chooseComboItem(frmIncomeTaxSettings::colMatchingHead, row,
                                         "Special Allowance");
        }
        w.cmdSave.click();
    });
    main.ShowIncomeTaxSettings();

    EXPECT_EQ(tempCopy(), "101|T2-1-1;102|T2-2-4");
    EXPECT_FALSE(context().TdsHeadsLoaded);
    EXPECT_EQ(columnsOf("T2-1-1"), (std::vector<std::string>{"101"}));
    EXPECT_EQ(columnsOf("T2-2-4"), (std::vector<std::string>{"102"}));
}

// A mail run that leaves a mail unsent fails the host's call with its report,
// once it has mailed the others: shown in its window to a person at the
// desktop first, or, with no user interface installed, to nobody.
TEST_F(HostSession, AMailRunThatLeavesAMailUnsentFailsTheCallWithItsReport) {
    auto mailer = std::make_shared<RecordingMailer>();
    automation::setSystemMailer(mailer);
    TDSMain main;
    configure(main);
    fillDeclarationForm(main, dbs, "D02");
    int reportsShown = 0;
    driver->whenModal("FrmGeneratePayReport", [&](ui::Form& f) {
        ++reportsShown;
        f.Unload();
    });
    // D02 has no address; the mail program refuses D03's mail, mailed to him
    // and D01 alone.
    const struct {
        bool desktop;
        std::string filter, refused, told;
        std::vector<std::string> mailed;
    } cases[] = {
        {true,
         "",
         "",
         "E-Mail Id for EmpNo. D02 could not be found.",
         {"D01@pay.example.in", "D03@pay.example.in"}},
        {false,
         "",
         "",
         "E-Mail Id for EmpNo. D02 could not be found.",
         {"D01@pay.example.in", "D03@pay.example.in"}},
        {false,
         " where EmpId in ( 'D01','D03')",
         "D03@pay.example.in",
         "Send mail to EmpId : D03, Name : D03@pay.example.in failed because user unknown",
         {"D01@pay.example.in"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.desktop ? "a person at the desktop; " : "no user interface; ") + c.told);
        if (!c.desktop) ui::setUserInterface(nullptr);
        main.PassedEmps(c.filter);
        mailer->recipients.clear();
        mailer->refused = c.refused;
        try {
            main.MailRptDeclaration();
            ADD_FAILURE() << "a mail run that left a mail unsent reported success";
        } catch (const ReportedFailure& e) {
            EXPECT_EQ(e.number(), ReportedFailure::kNumber);
            ASSERT_EQ(e.messages().size(), 1u);
            EXPECT_NE(e.description().find(c.told), std::string::npos) << e.description();
            EXPECT_EQ(e.description().find("D02 could not be found") != std::string::npos,
                      c.filter.empty())
                << e.description();
            EXPECT_EQ(e.shownToPerson(), c.desktop);
        }
        EXPECT_EQ(mailer->recipients, c.mailed);
    }
    automation::setSystemMailer(nullptr);
    EXPECT_EQ(reportsShown, 1);
}

// A mail run whose every mail fails for one cause: the host's handler hears
// that failure once, and so does the call; a mail system that cannot be
// started, and an SMTP server nobody serves, whose port each employee's line
// names.
TEST_F(HostSession, TheHostHearsOneFailurePerCauseOfAMailRun) {
    TDSMain main;
    configure(main);
    fillDeclarationForm(main, dbs);
    ui::setUserInterface(nullptr);
    std::vector<std::string> heard;
    main.SetMessageHandler([&](const TDSMain::Message& m) {
        if (m.reportsFailure) heard.push_back(m.text);
        return 0;
    });
    int closedPort = 0;
    {
        testing::ScriptedTcpServer listening(std::vector<testing::ScriptedTcpServer::Script>{});
        closedPort = listening.port();
    }
    const std::string server = "the SMTP server 127.0.0.1 on port " + std::to_string(closedPort);
    const struct {
        const char* cause;
        std::function<void()> arrange;
        std::vector<std::string> said;
    } cases[] = {
        {"no sendmail",
         [&] {
             automation::setSendmailProgram({dbs.folder.file("no-such-sendmail"), "-i"});
         },
         {"The mail run stopped: Cannot start the mail system " +
          dbs.folder.file("no-such-sendmail")}},
        {"a server nobody serves",
         [&] {
             automation::setSendmailProgram({});
             dbs.company->Execute("UPDATE Company SET MAPIObject = 0, SMTPServer = '127.0.0.1'");
             writeSettings("SMTPPORT=" + std::to_string(closedPort) + "\n", componentDir);
         },
         {"EmpId : D01, Name : D01@pay.example.in failed because Connection refused (no "
          "connection to " +
              server + ")",
          "EmpId : D02, Name : D02@pay.example.in not sent: " + server +
              " failed on an earlier mail of this run and was not tried again",
          "EmpId : D03, Name : D03@pay.example.in not sent: " + server +
              " failed on an earlier mail of this run and was not tried again"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        c.arrange();
        heard.clear();
        try {
            main.MailRptDeclaration();
            ADD_FAILURE() << "a run that mailed nobody reported success";
        } catch (const ReportedFailure& e) {
            ASSERT_EQ(e.messages().size(), 1u) << e.description();
            ASSERT_EQ(heard, e.messages());
            for (const std::string& line : c.said)
                EXPECT_NE(e.description().find(line), std::string::npos) << e.description();
        }
    }
    automation::setSendmailProgram({});
    main.SetMessageHandler(nullptr);
}

// The declaration form without its template: the person is told, and so is
// the host, whose call fails with the same words; a host that handed over no
// folder of templates is told that too.
TEST_F(HostSession, AReportWithoutItsTemplateFailsTheCall) {
    struct Case {
        std::string reportPath;
        std::string named;
    } cases[] = {{dbs.folder.path(), ""}, {"", "TDSMain::mReportPath is empty"}};
    for (const Case& c : cases) {
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        TDSMain main;
        configure(main);
        main.mReportPath(c.reportPath);
        try {
            main.MailRptDeclaration();
            ADD_FAILURE() << "a mail run without its template reported success";
        } catch (const ReportedFailure& e) {
            ASSERT_EQ(driver->msgBoxes().size(), 1u);
            EXPECT_EQ(e.messages(), std::vector<std::string>{driver->msgBoxes()[0].prompt});
            EXPECT_NE(e.description().find("Declaration_1617.rpt\" was not found"),
                      std::string::npos)
                << e.description();
            EXPECT_NE(e.description().find(c.named), std::string::npos) << e.description();
            EXPECT_TRUE(e.shownToPerson());
        }
    }
}

// The preview of the declaration form is a window: without a user interface
// the call says so before anything is prepared, as every window's call does,
// with the reason the desktop gave when it found no display.
TEST_F(HostSession, WithoutAUserInterfaceTheDeclarationPreviewSaysSo) {
    TDSMain main;
    configure(main);
    ui::setUserInterface(nullptr);
    for (const std::string reason : {"", "DISPLAY is not set"}) {
        ui::setNoInterfaceReason(reason);
        try {
            main.ShowRptDeclaration();
            ADD_FAILURE() << "the preview was shown to nobody";
        } catch (const vb::VbError& e) {
            // A host that catches the component's errors catches this one too.
            EXPECT_EQ(e.number(), vb::kInvalidProcedureCall);
            const std::string text = e.description();
            EXPECT_EQ(text.rfind("no user interface installed: cannot show modal window "
                                 "FrmCrystalReportPreview",
                                 0),
                      0u)
                << text;
            if (!reason.empty()) {
                EXPECT_NE(text.find("no display to show it on (" + reason + ")"), std::string::npos)
                    << text;
            }
        }
    }
    ui::setNoInterfaceReason("");
}

// Every call of TDSMain with each database left out in turn (its Assign...DB
// not called, or handed the empty pointer of an open that failed). A call
// whose route reaches the database, the windows it opens and loads included,
// fails with error 91 naming the database and the call that hands it over,
// before it does anything; a call whose route does not reach it works
// without it, so each call's list is true.
TEST_F(HostSession, EveryCallChecksEachDatabaseItsRouteReachesBeforeItStarts) {
    auto mailer = std::make_shared<RecordingMailer>();
    automation::setSystemMailer(mailer);
    TDSMain main;
    configure(main);
    fillDeclarationForm(main, dbs);
    seedSettings();
    auto label = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool projected = true;
    using D = HostDatabase;
    const std::vector<D> all = {D::Company, D::Tds, D::Temp};
    const struct {
        const char* name;
        std::vector<D> reaches;
        std::function<void()> call;
    } calls[] = {
        {"ShowProjectionWindow", all, [&] { main.ShowProjectionWindow(); }},
        {"ShowHardCopyReturn", all, [&] { main.ShowHardCopyReturn(); }},
        {"ShowComputationWindow", all, [&] { main.ShowComputationWindow(); }},
        {"ShowDeclartionWindow", all, [&] { main.ShowDeclartionWindow(); }},
        // The report is the Temp DB's; the preview reads its margins from
        // the company database.
        {"ShowRptDeclaration", {D::Company, D::Temp}, [&] { main.ShowRptDeclaration(); }},
        // The mail run's progress loads the projection window, whose load
        // reads all three.
        {"MailRptDeclaration", all, [&] { main.MailRptDeclaration(); }},
        {"ShowChallanWindow", all, [&] { main.ShowChallanWindow(); }},
        {"ShowIncomeTaxSettings", all, [&] { main.ShowIncomeTaxSettings(); }},
        {"ShowReturnWindow", all, [&] { main.ShowReturnWindow(); }},
        {"ShowCertificateWindow", all, [&] { main.ShowCertificateWindow(); }},
        {"ShowESSModule", all, [&] { main.ShowESSModule(lbl, projected); }},
        {"ShowTDSAdjustment", {D::Tds, D::Temp}, [&] { main.ShowTDSAdjustment(); }},
        {"SetFinancialYear", {}, [&] { main.SetFinancialYear(); }},
        {"SetT30Definition", {}, [&] { main.SetT30Definition(); }},
    };
    driver->whenModal("FrmCrystalReportPreview", [](ui::Form& f) { f.Unload(); });
    for (const auto& c : calls) {
        for (const D missing : all) {
            SCOPED_TRACE(std::string(c.name) + " without the " + hostDatabaseName(missing));
            configure(main);
            hostDatabase(missing).reset();
            const std::size_t windows = driver->modalWindows().size();
            const std::size_t messages = driver->msgBoxes().size();
            const bool reached =
                std::find(c.reaches.begin(), c.reaches.end(), missing) != c.reaches.end();
            if (!reached) {
                EXPECT_NO_THROW(c.call());
                continue;
            }
            try {
                c.call();
                ADD_FAILURE() << "a call worked on no database";
            } catch (const vb::VbError& e) {
                EXPECT_EQ(e.number(), vb::kObjectNotSet);
                EXPECT_EQ(e.description(),
                          std::string("Object variable or With block variable not set (no ") +
                              hostDatabaseName(missing) +
                              ": TDSMain::" + hostDatabaseCall(missing) +
                              " was not called, or was handed no open database)");
            }
            EXPECT_EQ(driver->modalWindows().size(), windows);
            EXPECT_EQ(driver->msgBoxes().size(), messages);
        }
    }
    automation::setSystemMailer(nullptr);
    // Nothing was refreshed, mailed or exported by a call that failed; the
    // preview shown was the one call that works without a database.
    EXPECT_EQ(driver->modalWindows(), (std::vector<std::string>{"FrmCrystalReportPreview"}));
    EXPECT_TRUE(mailer->messages.empty());
    EXPECT_FALSE(fs::exists(componentDir / "Mails") && !fs::is_empty(componentDir / "Mails"));
    configure(main);
    EXPECT_EQ(tempCopy(), "101|T2-1-1;102|T2-2-3");  // ShowTDSAdjustment without the company's
}

// A database reached through the context that was not handed over is error
// 91 naming it, wherever a route reaches it first, never an empty pointer
// followed into the host's crash.
TEST_F(HostSession, ADatabaseNotHandedOverIsNamedWhereverItIsReached) {
    resetContext();
    for (const HostDatabase missing :
         {HostDatabase::Company, HostDatabase::Tds, HostDatabase::Temp}) {
        HandedOverDatabase& database = hostDatabase(missing);
        EXPECT_FALSE(database);
        EXPECT_EQ(database.get(), nullptr);
        const std::string named = std::string("(no ") + hostDatabaseName(missing);
        for (const auto& reach : std::vector<std::function<void()>>{
                 [&] { (*database).Name(); }, [&] { database->Name(); },
                 [&] { std::shared_ptr<db::Database> shared = database; },
                 [&] { std::weak_ptr<db::Database> kept = database; },
                 [&] { handedDatabase(missing); }}) {
            try {
                reach();
                ADD_FAILURE() << "an empty database was reached";
            } catch (const vb::VbError& e) {
                EXPECT_EQ(e.number(), vb::kObjectNotSet);
                EXPECT_NE(e.description().find(named), std::string::npos) << e.description();
            }
        }
    }
    context().TempDatabase = dbs.temp;
    EXPECT_EQ(&*context().TempDatabase, dbs.temp.get());
    EXPECT_EQ(static_cast<const std::shared_ptr<db::Database>&>(context().TempDatabase), dbs.temp);
}

// A projection whose ProjectionMaster row the Temp DB refuses keeps nothing,
// and the host hears it once: a ReportedFailure naming the employee, the
// month and the database's reason, shown to the person where the windows
// are shown.
TEST_F(HostSession, ARefusedProjectionFailsTheCallOnceNamingWhoWhenAndWhy) {
    TDSMain main;
    configure(main);
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    for (const char* id : {"E1", "E2"}) testing::addEmployee(dbs, {.empId = id});
    testing::addPayrollMonth(dbs, "201504", {{"E1", {{"101", 30000}}}, {"E2", {{"101", 40000}}}});
    testing::addPayrollMonth(dbs, "201505", {{"E1", {{"101", 30000}}}, {"E2", {{"101", 40000}}}});
    auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
    bool projected = true;
    main.ShowTDSAdjustment();
    main.ShowESSModule(label, projected);
    const std::string before = testing::rowsText(*dbs.temp, "SELECT * FROM ProjectionReport") +
                               testing::rowsText(*dbs.company, "SELECT * FROM tblTdsInformation");
    dbs.temp->ExecuteScript(
        "CREATE TRIGGER refuse BEFORE INSERT ON ProjectionMaster WHEN NEW.EmpId = 'E2' "
        "BEGIN SELECT RAISE(ABORT, 'E2 refused'); END;");
    try {
        main.ShowESSModule(label, projected);
        ADD_FAILURE() << "a refused run went through";
    } catch (const ReportedFailure& e) {
        ASSERT_EQ(e.messages().size(), 1u);
        EXPECT_EQ(e.description(), e.messages()[0]);
        EXPECT_NE(e.description().find("The Temp DB refused the ProjectionMaster rows of E2 for "
                                       "April 2015 and May 2015: One or more values are "
                                       "prohibited (E2 refused)."),
                  std::string::npos)
            << e.description();
        EXPECT_TRUE(e.shownToPerson());
    }
    EXPECT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(testing::rowsText(*dbs.temp, "SELECT * FROM ProjectionReport") +
                  testing::rowsText(*dbs.company, "SELECT * FROM tblTdsInformation"),
              before);
}

// A year the TDS database holds no tables of: the refresh (and the
// projection) fails on the first table of that year, and says which year
// was handed over and which the database holds.
TEST_F(HostSession, AnAssessmentYearOfNoTablesIsNamed) {
    TDSMain main;
    configure(main);
    main.AssignAssessmentYear("20172018");
    main.SetFinancialYear();
    try {
        main.ShowTDSAdjustment();
        ADD_FAILURE() << "a year of no tables was refreshed";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), db::kDbTableNotFound);
        EXPECT_EQ(e.description(),
                  "Cannot find the input table or query 'TDSSettings20172018' in the database '" +
                      dbs.temp->Name() +
                      "'. Make sure it exists and that its name is spelled correctly. The "
                      "assessment year handed over (TDSMain::AssignAssessmentYear) is 20172018, "
                      "and the TDS database holds no tables of it (it holds those of 20162017).");
    }
    // A table of the year handed over that is missing is named as it is.
    main.AssignAssessmentYear("20162017");
    dbs.temp->Execute("DROP TABLE " + dbs.yearTable("TDSSettings"));
    try {
        main.ShowTDSAdjustment();
        ADD_FAILURE() << "a missing table was refreshed";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.description().find("assessment year"), std::string::npos) << e.description();
    }
}

// Two of the three databases on one file: the Temp DB's copies of the other
// databases' tables would be their own tables, emptied by the refresh, and
// two connections would wait on each other's locks. Every call refuses it,
// naming the two and the file, and changes nothing.
TEST_F(HostSession, OneFileHandedAsTwoDatabasesIsRefusedNamingBoth) {
    TDSMain main;
    configure(main);
    seedSettings();
    const std::string before = tempCopy();
    const struct {
        std::function<void()> hand;
        std::string named;
    } cases[] = {
        {[&] { main.AssignTDSDB(db::Database::Open(dbs.temp->Name())); },
         "The TDS database and the Temp DB handed to TDSMain are one file, '" + dbs.temp->Name() +
             "'"},
        {[&] { main.AssignTempDB(dbs.company); },
         "The company database and the Temp DB handed to TDSMain are one file, '" +
             dbs.company->Name() + "'"},
        // A link to the Temp DB is the same file under another name.
        {[&] {
             const std::string link = dbs.folder.file("linked-temp.db");
             fs::create_symlink(dbs.temp->Name(), link);
             main.AssignTDSDB(db::Database::Open(link));
         },
         "The TDS database and the Temp DB handed to TDSMain are one file, '" +
             dbs.folder.file("linked-temp.db") + "'"},
    };
    for (const auto& c : cases) {
        configure(main);
        c.hand();
        try {
            main.ShowTDSAdjustment();
            ADD_FAILURE() << "one file taken as two databases";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::kInvalidProcedureCall);
            EXPECT_EQ(e.description().rfind(c.named, 0), 0u) << e.description();
        }
    }
    EXPECT_EQ(tempCopy(), before);
}

// A payroll program keeps one TDSMain open, changes the year's income-tax
// settings itself and refreshes the Temp DB's copy: the next projection reads
// the pay heads' mapping afresh.
TEST_F(HostSession, TDSAdjustmentHasTheNextProjectionReadTheHeadsAfresh) {
    TDSMain main;
    configure(main);
    testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic Pay", .tdsCode = "T2-1-1"});
    testing::addPayHead(dbs, {.earningHead = "102", .alias = "Special", .tdsCode = "T2-1-1"});
    main.ShowTDSAdjustment();
    auto columnsOf = [](const std::string& code) {
        for (const auto& e : GetTDSHeads())
            if (e.headCode == code) return e.columns;
        return std::vector<std::string>{};
    };
    ASSERT_EQ(columnsOf("T2-1-1"), (std::vector<std::string>{"101", "102"}));
    dbs.tds->Execute("UPDATE " + dbs.yearTable("TDSSettings") +
                     " SET TDSCode = 'T2-2-3' WHERE EarningHead = '102'");
    main.ShowTDSAdjustment();
    EXPECT_EQ(columnsOf("T2-1-1"), (std::vector<std::string>{"101"}));
    EXPECT_EQ(columnsOf("T2-2-3"), (std::vector<std::string>{"102"}));
}

// SetFinancialYear forgotten: the age tests would count to no year's end, and
// senior citizens be taxed as young ones. The projection refuses to run,
// naming the call, and leaves the results as they were.
TEST_F(HostSession, AProjectionBeforeSetFinancialYearFailsNamingIt) {
    TDSMain main;
    main.AssignCompanyDB(dbs.company);
    main.AssignTDSDB(dbs.tds);
    main.AssignTempDB(dbs.temp);
    main.AssignAssessmentYear("20162017");
    testing::insertRow(*dbs.temp, "ProjectionReport", {{"EmpId", "E1"}, {"Tbl", "T17"}});
    auto shown = std::make_shared<ui::Label>(nullptr, "lbl");
    vb::Variant label(std::static_pointer_cast<vb::Object>(shown));
    bool projected = true;
    try {
        main.ShowESSModule(label, projected);
        FAIL() << "a projection ran without its financial year";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::kInvalidProcedureCall);
        EXPECT_NE(e.description().find("TDSMain::SetFinancialYear"), std::string::npos)
            << e.description();
    }
    EXPECT_EQ(testing::rowsText(*dbs.temp, "SELECT EmpId, Tbl FROM ProjectionReport"), "E1|T17");
}

TEST_F(HostSession, TheQuarterDialogReachesTheListOfTaxStillToDeduct) {
    TDSMain main;
    configure(main);
    std::string report;
    driver->whenModal<frmTDStobededucted>("frmTDStobededucted", [&](frmTDStobededucted& f) {
        report = f.SelectedReport();
        f.cmdClose.click();
    });
    openTaxStillToDeduct("rptPROJECTION1");
    EXPECT_EQ(report, "rptPROJECTION1");
}

}  // namespace
}  // namespace tds
