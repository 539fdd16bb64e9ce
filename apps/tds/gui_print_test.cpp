// The report preview's Export and Print as a clerk uses them on the desktop,
// on the projection statements of a large employer: an export that tells its
// page and stops at Cancel, and a print in the reverse order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/report_output.h"
#include "platform/os/component_folder.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/vb/date.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/report_sample.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// The second projection statement (the sheet and the declarations) of
// `employees` employees in the preview window, as the projection summary's
// "Show All Projections in Detail" shows it.
class PreviewPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = kit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
        context().CompanyDatabase = dbs.company;
        context().TempDatabase = dbs.temp;
        context().ReportPath = std::string(TDS_SOURCE_DIR) + "/templates";
        os::setComponentFolder(dbs.folder.path());
    }
    void TearDown() override {
        os::setComponentFolder("");
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(nullptr);
    }
    void showStatements(int employees) {
        tds::testing::fillProjectionSample(*dbs.temp, employees);
        ShowReport("Kestrel Engineering Works Pvt Ltd", "14 Industrial Estate, Pune",
                   {{"dateofrev", vb::DateSerial(2016, 1, 15)},
                    {"fy", "2015 - 2016"},
                    {"ay", "2016 - 2017"}},
                   "TDS Projection", dbs.temp, "rptPROJECTION2", 0, "", false);
    }
    // The page status of the preview's viewer ("Exporting page 12 of 410"):
    // how far a long export has come.
    static std::string pageStatus() {
        FrmCrystalReportPreview* form = preview();
        return form ? kit::reportStatus(*form, form->CRView) : std::string();
    }
    static FrmCrystalReportPreview* preview() {
        for (ui::Form* f : ui::Form::loadedForms())
            if (f->Name() == "FrmCrystalReportPreview" && kit::windowReady(*f))
                return static_cast<FrmCrystalReportPreview*>(f);
        return nullptr;
    }
    // Files of the folder whose names begin with `name`: the file, or a part
    // of one left beside it.
    std::vector<std::string> filesNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dbs.folder.path()))
            if (e.path().filename().string().rfind(name, 0) == 0)
                found.push_back(e.path().filename().string());
        return found;
    }
    tds::testing::TestDatabases dbs;
};

// A long export keeps the window live: the page status counts the pages
// written, the toolbar's Export is its Cancel, standing where Export stood,
// and the other buttons wait; a click on Cancel stops it before the next
// page and leaves no file. Exported again, the file holds every page: the
// script waits for it as long as the page status moves on, however slow a
// loaded machine makes the pages.
TEST_F(PreviewPrintTest, ALongExportTellsItsPageAndStopsAtCancel) {
    const std::string exported = dbs.folder.file("statements.pdf");
    long pages = 0;
    std::pair<int, int> exportPlace, cancelPlace;
    std::string during;
    std::pair<std::string, bool> exportTool, printTool, nextTool;
    std::string failure = kit::runScript(
        {{"the preview is up", [] { return preview() != nullptr; },
          [&] {
              FrmCrystalReportPreview& form = *preview();
              pages = form.CRView.PageCount();
              exportPlace = kit::reportToolPlace(form, form.CRView, "Export");
              kit::clickReportToolLater(form, form.CRView, "Export");
          }},
         {"the export asks for a file", [] { return kit::fileDialog().has_value(); },
          [&] { kit::acceptFileDialog(exported); }},
         {"the export tells its page",
          [] {
              return preview() && kit::reportStatus(*preview(), preview()->CRView)
                                      .starts_with("Exporting page ");
          },
          [&] {
              FrmCrystalReportPreview& form = *preview();
              during = kit::reportStatus(form, form.CRView);
              exportTool = kit::reportTool(form, form.CRView, "Export");
              cancelPlace = kit::reportToolPlace(form, form.CRView, "Export");
              printTool = kit::reportTool(form, form.CRView, "Print");
              nextTool = kit::reportTool(form, form.CRView, "NextPage");
              kit::clickReportTool(form, form.CRView, "Export");
          }},
         {"the export has stopped", [] { return preview() && !preview()->CRView.exporting(); },
          [&] {
              FrmCrystalReportPreview& form = *preview();
              EXPECT_EQ(kit::reportStatus(form, form.CRView), "Page 1 of " + std::to_string(pages));
              EXPECT_EQ(kit::reportTool(form, form.CRView, "Export"),
                        std::make_pair(std::string("Export..."), true));
              EXPECT_EQ(filesNamed("statements.pdf"), std::vector<std::string>{})
                  << "the cancelled export left its file";
              kit::clickReportToolLater(form, form.CRView, "Export");
          }},
         {"the export asks for a file again", [] { return kit::fileDialog().has_value(); },
          [&] { kit::acceptFileDialog(exported); }},
         {"the report is exported",
          [&] { return preview() && !preview()->CRView.exporting() && fs::exists(exported); },
          [&] { kit::click(*preview(), preview()->CmdClose); }, pageStatus}},
        [&] { showStatements(400); });
    EXPECT_EQ(failure, "");
    ASSERT_GE(pages, 400);
    EXPECT_TRUE(during.ends_with(" of " + std::to_string(pages))) << during;
    EXPECT_EQ(exportTool, std::make_pair(std::string("Cancel"), true));
    EXPECT_EQ(cancelPlace, exportPlace) << "Cancel does not stand where Export stood";
    EXPECT_EQ(printTool.second, false) << "a print can start while it exports";
    EXPECT_EQ(nextTool.second, false) << "the pages can be turned while it exports";
    EXPECT_EQ(tds::testing::pdfPageCount(exported), pages);
}

// "Reverse" ticked in the print dialog: the file holds the pages from the
// last to the first.
TEST_F(PreviewPrintTest, APrintInReverseOrderWritesTheLastPageFirst) {
    const std::string printed = dbs.folder.file("reversed.pdf");
    long pages = 0;
    std::string failure = kit::runScript(
        {{"the preview is up", [] { return preview() != nullptr; },
          [&] {
              FrmCrystalReportPreview& form = *preview();
              pages = form.CRView.PageCount();
              kit::clickReportToolLater(form, form.CRView, "Print");
          }},
         {"the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
          [&] { EXPECT_TRUE(kit::printToFile(printed, /*reverse=*/true)); }},
         {"the report is printed",
          [&] { return preview() && !preview()->CRView.printing() && fs::exists(printed); },
          [&] { kit::click(*preview(), preview()->CmdClose); }}},
        [&] { showStatements(4); });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(pages, 4);
    ASSERT_EQ(tds::testing::pdfPageCount(printed), 4);
    for (int page = 1; page <= 4; ++page) {
        const std::string code = tds::testing::sampleEmployee(4 - page).empId;
        EXPECT_NE(tds::testing::pdfText(printed, page).find(code), std::string::npos)
            << "page " << page << " is not " << code << "'s";
    }
}

}  // namespace
}  // namespace tds::app
