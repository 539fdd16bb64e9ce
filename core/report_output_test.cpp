// Report output, the preview window and the page margins, on real databases,
// the real templates and the programs a person would read the files with.
#include "core/report_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/frm_rpt_margin_setup.h"
#include "core/host_messages.h"
#include "core/message_recorder_test.h"
#include "core/progress.h"
#include "core/report_margins.h"
#include "platform/os/component_folder.h"
#include "platform/os/process.h"
#include "platform/report/formula.h"
#include "platform/report/report.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/report_sample.h"

namespace tds {
namespace {

namespace fs = std::filesystem;
using tds::testing::insertRow;
using tds::testing::rowsText;
using tds::testing::sampleEmployee;

// What the progress display was asked to show, in order ("start 3 Preparing
// Mails", "step", "end"); the mailer adds "mail" when the pages are handed over.
struct ProgressLog : ProgressDisplay {
    void start(double maximum, const std::string& caption) override {
        events.push_back("start " + std::to_string(static_cast<int>(maximum)) + " " + caption);
    }
    void step() override { events.push_back("step"); }
    void end() override { events.push_back("end"); }
    std::vector<std::string> events;
};

class RecordingMailer : public ReportMailer {
  public:
    void SendReportMails(const std::string& prefix) override {
        prefixes.push_back(prefix);
        if (progress) progress->events.push_back("mail");
    }
    std::vector<std::string> prefixes;
    ProgressLog* progress = nullptr;
};

// The employee code the mail run reads from a rich-text page: the first
// "\cf1" group after the label "Emp Code".
std::string codeAfterLabel(const std::string& rtf) {
    auto label = rtf.find("Emp Code");
    if (label == std::string::npos) return "<no label>";
    auto c = rtf.find("\\cf1", label);
    if (c == std::string::npos) return "<no \\cf1>";
    auto e = rtf.find('}', c);
    std::string id = rtf.substr(c + 5, e - c - 5);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ReportOutputTest : public tds::testing::DatabaseTest {
  protected:
    void SetUp() override {
        resetContext();
        ui = testing_support::recordMessages();
        context().CompanyDatabase = dbs.company;
        context().TempDatabase = dbs.temp;
        const char* source = std::getenv("TDS_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        context().ReportPath = std::string(source) + "/templates";
        os::setComponentFolder(dbs.folder.path());
        registerReportMailer(&mailer);
        tds::testing::fillProjectionSample(*dbs.temp, 3);
    }
    void TearDown() override {
        registerReportMailer(nullptr);
        os::setComponentFolder("");
        ui::setUserInterface(nullptr);
        resetContext();
    }

    std::vector<FormulaValue> projectionFormulas() const {
        return {{"dateofrev", vb::DateSerial(2016, 1, 15)},
                {"fy", "2015 - 2016"},
                {"ay", "2016 - 2017"},
                {"", "unnamed elements are skipped"}};
    }
    void show(const std::string& reportName, bool mail, const std::string& selection = "",
              std::vector<FormulaValue> formulas = {}) {
        if (formulas.empty()) formulas = projectionFormulas();
        ShowReport("O'Neil & Sons Engineering", "12, , MG Road,, Pune,", formulas, "TDS Projection",
                   dbs.temp, reportName, 0, selection, mail);
    }
    // The sheets previewed, `act` done in the preview, and the preview closed.
    void inPreview(const std::function<void(FrmCrystalReportPreview&)>& act) {
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                act(f);
                f.CmdClose.click();
            },
            1);
        show("rptPROJECTION1", false);
    }
    std::string mails(const std::string& name) const {
        return (fs::path(dbs.folder.path()) / "Mails" / name).string();
    }
    std::vector<std::string> mailFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(dbs.folder.path()) / "Mails"))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Margin Setup opened from the computation sheet's preview, the margins
    // typed (a null side as it stands) and OK pressed; the setup closed if it
    // stays, and the preview closed.
    void setUpMarginsFromThePreview(const char* top, const char* left, const char* bottom,
                                    const char* right, const std::string& address,
                                    const std::string& reportName = "rptTDSComputation") {
        ui->whenModal<frmrptMarginSetup>(
            "frmrptMarginSetup",
            [=](frmrptMarginSetup& f) {
                f.txtTop.Text(top);
                if (left) f.txtLeft.Text(left);
                f.txtBottom.Text(bottom);
                if (right) f.txtRight.Text(right);
                f.cmdOk.click();
                if (f.Loaded()) f.cmdClose.click();
            },
            1);
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [](FrmCrystalReportPreview& f) {
                f.cmdMargingSetup.click();
                f.CmdClose.click();
            },
            1);
        ShowReport("Demo Engineering Works Pvt Ltd", address, projectionFormulas(),
                   "TDS Projection", dbs.temp, reportName, 0, "", false);
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& m : ui->msgBoxes()) texts.push_back(m.prompt);
        return texts;
    }

    RecordingMailer mailer;
    std::shared_ptr<ui::HeadlessDriver> ui;
};

TEST(ReportOutputTexts, AddressCleaningAndMailPrefix) {
    struct Case {
        const char* in;
        const char* out;
    } addresses[] = {{"12, , MG Road,, Pune,", "12, MG Road, Pune"},
                     {",", ""},
                     {"  ,  ", ""},
                     {"", ""},
                     {"1,,,,,,,,2", "1,2"},
                     {"Plot 4, Sector 5", "Plot 4, Sector 5"}};
    for (const auto& c : addresses) EXPECT_EQ(cleanReportAddress(c.in), c.out) << c.in;
    EXPECT_EQ(reportMailPrefix("Declaration_1617"), "Declaration ");
    EXPECT_EQ(reportMailPrefix("declarationX"), "Declaration ");
    EXPECT_EQ(reportMailPrefix("rptPROJECTION1"), "Projection Serial ");
}

TEST_F(ReportOutputTest, MailModeWritesEachEmployeesPagesAndHandsThemOver) {
    fs::create_directories(mails("kept-subfolder"));
    std::ofstream(mails("Projection Serial 9.rtf")) << "stale";
    std::ofstream(mails("old.pdf")) << "stale";
    fs::permissions(mails("old.pdf"), fs::perms::owner_read);

    for (const char* name : {"rptPROJECTION1", "rptProjection2.rpt", "rptTDSComputation"}) {
        SCOPED_TRACE(name);
        mailer.prefixes.clear();
        show(name, true);
        EXPECT_EQ(prompts(), std::vector<std::string>{});
        ASSERT_EQ(mailer.prefixes, std::vector<std::string>{"Projection Serial "});
        EXPECT_EQ(mailFiles(), (std::vector<std::string>{
                                   "Projection Serial 1.rtf", "Projection Serial 1.rtf.pdf",
                                   "Projection Serial 2.rtf", "Projection Serial 2.rtf.pdf",
                                   "Projection Serial 3.rtf", "Projection Serial 3.rtf.pdf"}));
        EXPECT_TRUE(fs::is_directory(mails("kept-subfolder")));
        struct stat st {};
        ASSERT_EQ(stat((fs::path(dbs.folder.path()) / "Mails").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        for (int n = 1; n <= 3; ++n) {
            auto employee = sampleEmployee(n - 1);
            std::string base = mails("Projection Serial " + std::to_string(n) + ".rtf");
            EXPECT_EQ(codeAfterLabel(readFile(base)), employee.empId);
            std::string plain = tds::testing::rtfPlainText(base);
            EXPECT_NE(plain.find(employee.name), std::string::npos) << plain;
            EXPECT_TRUE(tds::testing::qpdfCheck(base + ".pdf"));
            std::string page = tds::testing::pdfText(base + ".pdf");
            EXPECT_NE(page.find(employee.empId), std::string::npos) << page;
            EXPECT_NE(page.find(employee.name), std::string::npos) << page;
            EXPECT_NE(page.find(employee.pan), std::string::npos) << page;
            EXPECT_NE(page.find("O'Neil & Sons Engineering"), std::string::npos) << page;
            EXPECT_NE(page.find("12, MG Road, Pune"), std::string::npos) << page;
            EXPECT_NE(page.find("15/01/2016"), std::string::npos) << page;
            EXPECT_NE(page.find("Assessment Year 2016 - 2017"), std::string::npos) << page;
            // Each mailed report counts its own pages, not the whole run's.
            EXPECT_NE(page.find("Page 1 of 1"), std::string::npos) << page;
            if (std::string(name) == "rptProjection2.rpt") {
                // The declarations subreport: the employee's own declared heads.
                EXPECT_NE(page.find("Investment declarations"), std::string::npos) << page;
                EXPECT_NE(page.find("Mediclaim (80D)"), std::string::npos) << page;
            }
            for (int other = 1; other <= 3; ++other) {
                if (other != n) {
                    EXPECT_EQ(page.find(sampleEmployee(other - 1).empId), std::string::npos);
                }
            }
        }
    }
}

// Writing the employees' pages shows its progress, one step an employee, and
// ends it before the mails go; a failed writing ends it too.
TEST_F(ReportOutputTest, WritingTheMailPagesShowsItsProgress) {
    ProgressLog progress;
    registerProgressDisplay(&progress);
    mailer.progress = &progress;
    show("rptPROJECTION1", true);
    EXPECT_EQ(progress.events, (std::vector<std::string>{"start 3 Preparing Mails", "step", "step",
                                                         "step", "end", "mail"}));
    progress.events.clear();
    fs::remove(mails("Projection Serial 2.rtf"));
    fs::create_directories(mails("Projection Serial 2.rtf"));  // a folder in the way
    show("rptPROJECTION1", true);
    registerProgressDisplay(nullptr);
    EXPECT_EQ(prompts().size(), 1u) << "the failure is told";
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"start 3 Preparing Mails", "step", "end"}));
}

TEST_F(ReportOutputTest, TheSheetsAmountsAndHeadingsAsTheTablesHoldThem) {
    show("rptPROJECTION1", true);
    std::string page = tds::testing::pdfText(mails("Projection Serial 2.rtf.pdf"));
    std::string rows = rowsText(*dbs.temp,
                                "SELECT Heading, Total FROM NewProjection1 WHERE Empid = 'E0002' "
                                "AND Heading IN ('Gross Salary', 'Taxable Income', "
                                "'Balance Tax Deductible') ORDER BY Srno");
    // Each heading with its amount in the Indian grouping, on the same line.
    std::size_t start = 0;
    int checked = 0;
    while (start < rows.size()) {
        std::size_t end = std::min(rows.find(';', start), rows.size());
        std::string row = rows.substr(start, end - start);
        std::string heading = row.substr(0, row.find('|'));
        double total = std::atof(row.substr(row.find('|') + 1).c_str());
        auto at = page.find(heading + " ");
        ASSERT_NE(at, std::string::npos) << heading << "\n" << page;
        std::string line = page.substr(at, page.find('\n', at) - at);
        EXPECT_NE(line.find(report::indianAmount(total, 0)), std::string::npos) << line;
        ++checked;
        start = end + 1;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(ReportOutputTest, PreviewShowsPagesAndOneEmployeeBySelection) {
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            EXPECT_EQ(f.Caption(), "Report Preview");
            EXPECT_EQ(f.prpFortheRptName, "rptPROJECTION1");
            EXPECT_EQ(f.CRView.PageCount(), 3);
            EXPECT_EQ(f.CRView.pageStatus(), "Page 1 of 3");
            f.CRView.ShowNextPage();
            f.CRView.ShowLastPage();
            f.CRView.ShowNextPage();
            EXPECT_EQ(f.CRView.pageStatus(), "Page 3 of 3");
            std::string png = dbs.folder.file("page.png");
            f.CRView.renderCurrentPage(png, 60);
            EXPECT_GT(fs::file_size(png), 1000u);
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false);
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            EXPECT_EQ(f.CRView.pageStatus(), "Page 1 of 1");
            EXPECT_EQ(f.CRView.ReportSource()->page(1).marks, std::vector<std::string>{"E0002"});
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false, "{QryProjectionReport.Empid}='E0002'");
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(ui->mousePointer(), ui::vbDefault);
}

// The report reads through the caller's own connection: what the caller has
// written shows whether or not it is committed, and the caller's transaction
// is left to the caller, still open, to commit or roll back.
TEST_F(ReportOutputTest, TheReportShowsTheCallersRowsAndLeavesHisTransactionOpen) {
    auto pagesShown = [&] {
        long pages = 0;
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                pages = f.CRView.PageCount();
                f.CmdClose.click();
            },
            1);
        show("rptPROJECTION1", false);
        return pages;
    };
    dbs.temp->BeginTrans();
    dbs.temp->Execute("DELETE FROM NewProjection1 WHERE Empid = 'E0003'");
    EXPECT_EQ(pagesShown(), 2);
    EXPECT_EQ(dbs.temp->TransactionLevel(), 1);
    dbs.temp->Rollback();
    EXPECT_EQ(pagesShown(), 3);
    EXPECT_EQ(prompts(), std::vector<std::string>{});
}

TEST_F(ReportOutputTest, CallersValuesWinAndMissingFormulasAreSkipped) {
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            std::string text;
            for (const auto& it : f.CRView.ReportSource()->page(1).items) text += it.text + "|";
            EXPECT_NE(text.find("|Form of my own|"), std::string::npos) << text;
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false, "",
         {{"Title", "Form of my own"}, {"NotInTheTemplate", 1}, {"fy", vb::null}});
    EXPECT_EQ(prompts(), std::vector<std::string>{});
}

TEST_F(ReportOutputTest, FailuresAreShownAndNothingIsMailed) {
    struct Case {
        const char* report;
        const char* selection;
        const char* expected;
    } cases[] = {
        {"rptNoSuchReport", "", "rptNoSuchReport.rpt\" was not found"},
        {"rptPROJECTION1", "{QryProjectionReport.Empid} = ", "record selection"},
        {"rptPROJECTION1", "{QryProjectionReport.NoSuchField} = 'x'",
         "{QryProjectionReport.NoSuchField}"},
    };
    for (const auto& c : cases) {
        show(c.report, true, c.selection);
        ASSERT_FALSE(ui->msgBoxes().empty()) << c.report;
        EXPECT_NE(ui->msgBoxes().back().prompt.find(c.expected), std::string::npos)
            << ui->msgBoxes().back().prompt;
        EXPECT_EQ(ui->msgBoxes().back().title, kApplicationTitle);
    }
    // No database at all is the caller's fault, and reaches the caller.
    EXPECT_THROW(ShowReport("", "", {}, "", nullptr, "rptPROJECTION1", 0, "", false), vb::VbError);
    // A Mails that is a file, not a folder.
    std::ofstream((fs::path(dbs.folder.path()) / "Mails").string()) << "not a folder";
    show("rptPROJECTION1", true);
    EXPECT_NE(prompts().back().find("is not a folder"), std::string::npos) << prompts().back();
    EXPECT_TRUE(mailer.prefixes.empty());
    EXPECT_EQ(ui->mousePointer(), ui::vbDefault);
}

TEST_F(ReportOutputTest, PagesWithoutAnEmployeeCodeAreNotMailed) {
    tds::testing::TempFolder reports;
    std::ofstream(reports.file("rptList.rpt")) << R"j({
      "data": {"source": "NewProjection1"},
      "sections": [{"kind": "detail", "height": 240,
                    "items": [{"type": "field", "value": "{Heading}", "w": 4000}]}]})j";
    context().ReportPath = reports.path();
    show("rptList", true);
    EXPECT_NE(prompts().back().find("Page 1 of the report rptList carries no employee code"),
              std::string::npos)
        << prompts().back();
    EXPECT_TRUE(mailer.prefixes.empty());

    // The third employee's page lacks his code: the pages written before it
    // go again, and nothing is mailed.
    std::ofstream(reports.file("rptCodes.rpt")) << R"j({
      "data": {"source": "rptNewProjection2", "sort": ["Empid", "Srno"]},
      "groups": [{"by": "{Empid}", "newPagePerGroup": true}],
      "sections": [
        {"kind": "groupHeader", "group": 0, "height": 300, "items": [
          {"type": "field", "value": "{Empid}", "w": 2000, "mark": true,
           "visibleIf": "{Empid} <> 'E0003'"}]},
        {"kind": "detail", "height": 240,
         "items": [{"type": "field", "value": "{Heading}", "w": 4000}]}]})j";
    show("rptCodes", true);
    EXPECT_NE(prompts().back().find("Page 3 of the report rptCodes carries no employee code"),
              std::string::npos)
        << prompts().back();
    EXPECT_EQ(mailFiles(), std::vector<std::string>{});
    EXPECT_TRUE(mailer.prefixes.empty());
}

TEST_F(ReportOutputTest, WithoutAMailDeliveryTheUserIsTold) {
    registerReportMailer(nullptr);
    show("rptPROJECTION1", true);
    EXPECT_EQ(prompts(), std::vector<std::string>{"mail delivery is not available"});
    EXPECT_EQ(mailFiles().size(), 6u);
}

// ---- margins ----

TEST_F(ReportOutputTest, StoredMarginsReadBackInInchesAndApplyAsTwips) {
    insertRow(*dbs.company, "PageMarginMaster",
              {{"ReportName", "rptPROJECTION1"},
               {"TopMargin", 1000},
               {"LeftMargin", 720},
               {"BottomMargin", vb::null},
               {"RightMargin", 360},
               {"UserDefined", true}});
    insertRow(*dbs.company, "PageMarginMaster",
              {{"ReportName", "rptProjection1.rpt"}, {"TopMargin", 1440}, {"UserDefined", false}});
    ReportMargins m = GetReportMargins("RPTPROJECTION1");
    EXPECT_TRUE(m.userDefined);
    EXPECT_DOUBLE_EQ(m.top, 0.69);
    EXPECT_DOUBLE_EQ(m.left, 0.5);
    EXPECT_DOUBLE_EQ(m.bottom, 0);
    EXPECT_DOUBLE_EQ(m.right, 0.25);
    EXPECT_FALSE(GetReportMargins("rptProjection1.rpt").userDefined);
    EXPECT_FALSE(GetReportMargins("rptTDSComputation").userDefined);

    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            auto* r = f.CRView.ReportSource();
            EXPECT_EQ(r->TopMargin(), 994);
            EXPECT_EQ(r->LeftMargin(), 720);
            EXPECT_EQ(r->BottomMargin(), 0);
            EXPECT_EQ(r->RightMargin(), 360);
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false);
}

// Stored margins that cannot be read: the report still comes out, with its
// template's own margins, and the clerk is told why it is not as he set it
// up. A company database without a margin table has nothing stored, and
// says nothing.
TEST_F(ReportOutputTest, StoredMarginsThatCannotBeReadAreToldAndTheTemplatesKept) {
    auto marginsShown = [&] {
        std::vector<long> margins;
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                const report::Report* r = f.CRView.ReportSource();
                margins = {r->TopMargin(), r->LeftMargin(), r->BottomMargin(), r->RightMargin()};
                f.CmdClose.click();
            },
            1);
        show("rptPROJECTION1", false);
        return margins;
    };
    const std::vector<long> templates = marginsShown();
    const std::string marginTable =
        "CREATE TABLE PageMarginMaster (ReportName TEXT, TopMargin DOUBLE, LeftMargin DOUBLE, "
        "BottomMargin DOUBLE, RightMargin DOUBLE, UserDefined BOOLEAN)";
    const struct {
        const char* what;
        const char* table;  // the margin table as the company database has it
        const char* userDefined;
        const char* cause;  // in the message; none: no message
    } cases[] = {
        {"no margin table", nullptr, nullptr, nullptr},
        {"a Yes/No that is no yes or no", "", "perhaps", "Type mismatch"},
        {"a table without the right margin",
         "CREATE TABLE PageMarginMaster (ReportName TEXT, TopMargin DOUBLE, LeftMargin DOUBLE, "
         "BottomMargin DOUBLE, UserDefined BOOLEAN)",
         "1", "RightMargin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dbs.company->ExecuteScript("DROP TABLE IF EXISTS PageMarginMaster");
        if (c.table) {
            dbs.company->ExecuteScript(*c.table ? c.table : marginTable.c_str());
            dbs.company->Execute(
                "INSERT INTO PageMarginMaster (ReportName, TopMargin, LeftMargin, BottomMargin, "
                "UserDefined) VALUES ('rptPROJECTION1', 1440, 1440, 1440, ?)",
                std::string(c.userDefined));
        }
        const std::size_t before = ui->msgBoxes().size();
        EXPECT_EQ(marginsShown(), templates);
        if (!c.cause) {
            EXPECT_EQ(ui->msgBoxes().size(), before);
            continue;
        }
        ASSERT_EQ(ui->msgBoxes().size(), before + 1);
        const std::string told = ui->msgBoxes().back().prompt;
        EXPECT_NE(told.find("The page margins stored for the report \"rptPROJECTION1\" cannot "
                            "be read"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(c.cause), std::string::npos) << told;
        EXPECT_NE(told.find("its template's own margins"), std::string::npos) << told;
        EXPECT_EQ(ui->msgBoxes().back().title, kApplicationTitle);
    }
    // Without a company database (a host that handed over none) the report
    // is mailed all the same, with its template's margins, and the clerk told.
    // The host's call does not fail for it: the mails went out, and a host
    // that took the call as failed might send them all again.
    context().CompanyDatabase.reset();
    installHostMessages();
    {
        HostCallWatch call;
        show("rptPROJECTION1", true);
        EXPECT_TRUE(call.failures().empty()) << call.failures().description();
    }
    ui::setMessageHook(nullptr);
    EXPECT_EQ(mailer.prefixes, std::vector<std::string>{"Projection Serial "});
    EXPECT_EQ(mailFiles().size(), 6u);
    ASSERT_FALSE(prompts().empty());
    EXPECT_NE(prompts().back().find("Object variable or With block variable not set"),
              std::string::npos)
        << prompts().back();
}

TEST_F(ReportOutputTest, MarginSetupStoresAndReappliesAtOnce) {
    ui->whenModal<frmrptMarginSetup>(
        "frmrptMarginSetup",
        [](frmrptMarginSetup& f) {
            // No stored row yet: the template's own half inch.
            EXPECT_EQ(f.txtTop.Text(), "0.5");
            EXPECT_EQ(f.Caption(), "Page Setup");
            f.cmdClose.click();
        },
        1);
    ui->whenModal<frmrptMarginSetup>(
        "frmrptMarginSetup",
        [](frmrptMarginSetup& f) {
            f.txtTop.Text("1,5");
            f.txtLeft.Text("abc");
            f.txtBottom.Text(" 0.7 5");
            f.txtRight.Text("0.5");
            f.cmdOk.click();
        },
        1);
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            auto* r = f.CRView.ReportSource();
            f.cmdMargingSetup.click();  // closed without OK: nothing changes
            EXPECT_EQ(r->TopMargin(), 720);
            EXPECT_TRUE(f.cmdMargingSetup.Enabled());
            f.cmdMargingSetup.click();  // OK: stored and applied at once
            EXPECT_EQ(r->TopMargin(), 1440);
            EXPECT_EQ(r->LeftMargin(), 0);
            EXPECT_EQ(r->BottomMargin(), 1080);
            EXPECT_EQ(r->RightMargin(), 720);
            EXPECT_EQ(f.CRView.pageStatus(), "Page 1 of 3");
            EXPECT_TRUE(f.CmdClose.Enabled());
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false);
    EXPECT_EQ(rowsText(*dbs.company,
                       "SELECT ReportName, TopMargin, LeftMargin, BottomMargin, "
                       "RightMargin, UserDefined FROM PageMarginMaster"),
              "rptPROJECTION1|1440|0|1080|720|True");
}

// Margins that leave the pages no room (the report would run to page after
// page of little or nothing) are stored only when the clerk says so; margins
// that leave room are stored without a word.
TEST_F(ReportOutputTest, MarginsThatLeaveNoRoomAreStoredOnlyWhenTheClerkSaysSo) {
    struct Case {
        const char *top, *left, *bottom, *right;
        bool asked;
        ui::MsgBoxResult answer;
        const char* stored;  // "" for nothing
    } cases[] = {
        {"6", "0.5", "6", "0.5", true, ui::vbNo, ""},
        {"0.5", "4.5", "0.5", "4", true, ui::vbNo, ""},
        {"6", "0.5", "6", "0.5", true, ui::vbYes, "8640|720|8640|720"},
        {"1", "1", "1", "1", false, ui::vbYes, "1440|1440|1440|1440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.left + " " + c.bottom + " " + c.right);
        dbs.company->Execute("DELETE FROM PageMarginMaster");
        const std::size_t before = ui->msgBoxes().size();
        if (c.asked) ui->answerMsgBox(c.answer, "At these margins");
        bool stayed = false;
        ui->whenModal<frmrptMarginSetup>(
            "frmrptMarginSetup",
            [&](frmrptMarginSetup& f) {
                f.txtTop.Text(c.top);
                f.txtLeft.Text(c.left);
                f.txtBottom.Text(c.bottom);
                f.txtRight.Text(c.right);
                f.cmdOk.click();
                stayed = f.Loaded();
                if (stayed) f.cmdClose.click();
            },
            1);
        inPreview([](FrmCrystalReportPreview& f) { f.cmdMargingSetup.click(); });
        ASSERT_EQ(ui->msgBoxes().size(), before + (c.asked ? 1 : 0));
        if (c.asked) {
            const std::string& prompt = ui->msgBoxes().back().prompt;
            EXPECT_NE(prompt.find("At these margins the report prints"), std::string::npos)
                << prompt;
            EXPECT_NE(prompt.find("Store these margins anyway?"), std::string::npos) << prompt;
        }
        EXPECT_EQ(stayed, *c.stored == 0);
        EXPECT_EQ(rowsText(*dbs.company,
                           "SELECT TopMargin, LeftMargin, BottomMargin, RightMargin FROM "
                           "PageMarginMaster"),
                  c.stored);
    }
}

// Margin Setup lays the computation sheet out at the margins typed and says
// what its pages print there: margins whose text (a footer as much as the
// body) prints smaller than a person reads (the sides taking 3 in or more,
// margins above and below that leave the pages too little room, above all
// with an employer's long address) are stored only when the clerk says so,
// and so are margins that keep every text readable but give the sheet more
// pages than its own margins; the message gives the smallest text and the
// pages as the preview then shows them at the stored margins, against the
// pages at its own; margins that keep every text readable on as many pages
// are stored without a word.
TEST_F(ReportOutputTest, MarginSetupSaysWhatThePagesPrintAtTheMarginsTyped) {
    const std::string shortAddress = "Plot 17, Telco Road, Pune 411026";
    const std::string longAddress =
        "Plot 17, Demo Industrial Estate, Telco Road, Bhosari MIDC, Near Landewadi Chowk, "
        "Opposite Bharat Forge Gate No 2, Pimpri-Chinchwad, Pune, MAHARASHTRA, 411026, India, "
        "Western Region, Accounts Department, First Floor, Administrative Building";
    // The sheet's pages at its own margins, as the preview shows them.
    long ownPages = 0;
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            ownPages = f.CRView.ReportSource()->PageCount();
            f.CmdClose.click();
        },
        1);
    ShowReport("Demo Engineering Works Pvt Ltd", longAddress, projectionFormulas(),
               "TDS Projection", dbs.temp, "rptTDSComputation", 0, "", false);
    ASSERT_GT(ownPages, 0);
    struct Case {
        const char *top, *left, *bottom, *right;
        const std::string* address;
        bool asked;
        bool small;  // some text smaller than a person reads
    } cases[] = {
        {"1", "1.57", "1", "1.57", &shortAddress, true, true},
        {"1", "1.5", "1", "1.5", &shortAddress, true, true},
        {"1", "4.6", "1", "4.6", &shortAddress, true, true},
        {"5", "0.5", "5", "0.5", &shortAddress, true, true},
        {"4.6", "0.5", "4.6", "0.5", &longAddress, true, true},
        {"1", "1", "1", "1", &shortAddress, false, false},
        {"3", "0.5", "3.3", "0.5", &longAddress, true, false},
        {"3.3", "0.5", "3.1", "0.5", &longAddress, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.left + " " + c.bottom + " " + c.right +
                     (c.address == &longAddress ? ", long address" : ""));
        dbs.company->Execute("DELETE FROM PageMarginMaster");
        const std::size_t before = ui->msgBoxes().size();
        if (c.asked) ui->answerMsgBox(ui::vbYes, "At these margins");
        setUpMarginsFromThePreview(c.top, c.left, c.bottom, c.right, *c.address);
        ASSERT_EQ(ui->msgBoxes().size(), before + (c.asked ? 1 : 0));
        EXPECT_EQ(rowsText(*dbs.company, "SELECT COUNT(*) FROM PageMarginMaster"), "1");
        if (!c.asked) continue;
        const std::string prompt = ui->msgBoxes().back().prompt;
        EXPECT_NE(prompt.find("Store these margins anyway?"), std::string::npos) << prompt;
        // The sheet previewed again at the margins stored: what its pages print.
        long pages = 0;
        double smallest = 1e9;
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                report::Report& r = *f.CRView.ReportSource();
                pages = r.PageCount();
                for (long n = 1; n <= std::min(16L, pages); ++n)
                    for (const report::PageItem& it : r.page(n).items)
                        if (it.kind == report::PageItem::Text && !it.text.empty())
                            smallest = std::min(smallest, it.font.size);
                f.CmdClose.click();
            },
            1);
        ShowReport("Demo Engineering Works Pvt Ltd", *c.address, projectionFormulas(),
                   "TDS Projection", dbs.temp, "rptTDSComputation", 0, "", false);
        EXPECT_EQ(smallest < report::kReadablePoints, c.small);
        const std::string size = vb::NumberText(std::floor(smallest * 100 + 1e-6) / 100);
        EXPECT_NE(prompt.find("its smallest text at " + size + " pt"), std::string::npos) << prompt;
        const std::string pagesLine =
            "\n- " + std::to_string(pages) + (pages == 1 ? " page" : " pages") + ", against ";
        EXPECT_NE(prompt.find(pagesLine), std::string::npos) << prompt;
        if (c.small) continue;
        // Readable, asked for the pages alone (at the long address, as its own).
        EXPECT_GT(pages, ownPages);
        EXPECT_NE(prompt.find(pagesLine + std::to_string(ownPages) + " at its own margins."),
                  std::string::npos)
            << prompt;
        EXPECT_NE(prompt.find("\n- no block broken over pages;"), std::string::npos) << prompt;
    }
}

// Form 16 at 4.6 in above and below: its computation's frame no longer fits
// a page and breaks over two, which its own margins never do; Margin Setup
// says so, and from which page, before it stores them.
TEST_F(ReportOutputTest, MarginSetupSaysWhichBlocksMarginsBreak) {
    tds::testing::insertRow(*dbs.temp, "form16", {{"ReportId", 1}, {"empid", "E0001"}});
    ui->answerMsgBox(ui::vbNo, "At these margins");
    setUpMarginsFromThePreview("4.6", "0.5", "4.6", "0.5", "Plot 17, Telco Road, Pune 411026",
                               "newRPTForm16_2017");
    ASSERT_FALSE(ui->msgBoxes().empty());
    const std::string& prompt = ui->msgBoxes().back().prompt;
    EXPECT_NE(prompt.find("too tall for its pages, broken over them (the first from page "),
              std::string::npos)
        << prompt;
    EXPECT_NE(prompt.find("where its own margins break none;"), std::string::npos) << prompt;
    EXPECT_EQ(rowsText(*dbs.company, "SELECT COUNT(*) FROM PageMarginMaster"), "0");
}

// A report whose own margins print text smaller than a person reads (a
// company's template set in 5 pt): at its own margins Margin Setup stores
// them without a word; at margins that print it smaller still, it asks, and
// says the text is smaller than what the report's own margins print.
TEST_F(ReportOutputTest, MarginSetupJudgesAReportPrintedSmallAgainstItsOwnSize) {
    const fs::path templates = fs::path(dbs.folder.path()) / "templates";
    fs::copy(context().ReportPath, templates);
    std::string sheet = readFile((templates / "rptTDSComputation.rpt").string());
    for (std::size_t at; (at = sheet.find("\"size\": 7,")) != std::string::npos;)
        sheet.replace(at, 10, "\"size\": 5,");
    std::ofstream((templates / "rptTDSComputation.rpt").string(), std::ios::trunc) << sheet;
    context().ReportPath = templates.string();
    const std::string address = "Plot 17, Telco Road, Pune 411026";

    setUpMarginsFromThePreview("0.5", "0.5", "0.5", "0.5", address);
    EXPECT_EQ(prompts(), std::vector<std::string>{}) << "asked at the report's own margins";
    EXPECT_EQ(rowsText(*dbs.company, "SELECT COUNT(*) FROM PageMarginMaster"), "1");

    dbs.company->Execute("DELETE FROM PageMarginMaster");
    ui->answerMsgBox(ui::vbNo, "At these margins");
    setUpMarginsFromThePreview("1", "1.57", "1", "1.57", address);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_NE(prompts()[0].find(", smaller than the 5 pt of its own margins;"), std::string::npos)
        << prompts()[0];
    EXPECT_EQ(rowsText(*dbs.company, "SELECT COUNT(*) FROM PageMarginMaster"), "0");
}

TEST_F(ReportOutputTest, ChoosingAPrinterRefreshesEvenWhenCancelled) {
    ui->answerPrinter(std::nullopt);
    ui->answerPrinter("Accounts LaserJet");
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& f) {
            int before = f.CRView.refreshCount();
            f.CmdPageSetup.click();
            EXPECT_EQ(f.CRView.refreshCount(), before + 1);
            EXPECT_EQ(f.CRView.ReportSource()->PrinterName(), "");
            f.CmdPageSetup.click();
            EXPECT_EQ(f.CRView.ReportSource()->PrinterName(), "Accounts LaserJet");
            EXPECT_TRUE(f.CmdPageSetup.Enabled());
            // The inside of VB's sizable frame, below the strip.
            EXPECT_EQ(f.CRView.Width(), 11130 - 120);
            EXPECT_EQ(f.CRView.Height(), 7140 - 405 - 855);
            f.Width(100);
            f.Height(100);
            f.onResize();
            EXPECT_EQ(f.CRView.Top(), 855);
            EXPECT_EQ(f.CRView.Height(), 7140 - 405 - 855);  // would be negative: kept
            f.CmdClose.click();
        },
        1);
    show("rptPROJECTION1", false);
}

// The employee codes of a PDF's pages, in order (pdftotext reads them).
std::vector<std::string> codesOfPages(const std::string& pdf) {
    std::vector<std::string> codes;
    const int pages = tds::testing::pdfPageCount(pdf);
    for (int p = 1; p <= pages; ++p) {
        const std::string text = tds::testing::pdfText(pdf, p);
        const auto at = text.find("E000");
        codes.push_back(at == std::string::npos ? "<none>" : text.substr(at, 5));
    }
    return codes;
}

// Print into a file: the pages chosen, each copy in the file, collated or
// each page's copies together, in reverse order the last page first; the
// text is the report's own.
TEST_F(ReportOutputTest, ThePreviewPrintsTheChosenPagesAndCopiesIntoAPdfFile) {
    struct Case {
        long first, last;
        int copies;
        bool collate, reverse;
        std::vector<std::string> codes;
    } cases[] = {
        {1, 3, 1, true, false, {"E0001", "E0002", "E0003"}},
        {2, 3, 2, true, false, {"E0002", "E0003", "E0002", "E0003"}},
        {2, 3, 2, false, false, {"E0002", "E0002", "E0003", "E0003"}},
        {3, 3, 3, false, false, {"E0003", "E0003", "E0003"}},
        {1, 3, 1, true, true, {"E0003", "E0002", "E0001"}},
        {2, 3, 2, true, true, {"E0003", "E0002", "E0003", "E0002"}},
        {2, 3, 2, false, true, {"E0003", "E0003", "E0002", "E0002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " x" +
                     std::to_string(c.copies) + (c.collate ? " collated" : "") +
                     (c.reverse ? " reversed" : ""));
        const std::string pdf = dbs.folder.file("printed.pdf");
        ui::PrintChoice choice;
        choice.file = pdf;
        choice.first = c.first;
        choice.last = c.last;
        choice.copies = c.copies;
        choice.collate = c.collate;
        choice.reverse = c.reverse;
        ui->answerPrint(choice);
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                f.CRView.ShowLastPage();
                f.CRView.userPrint();
                EXPECT_EQ(f.CRView.pageStatus(), "Page 3 of 3");
                f.CmdClose.click();
            },
            1);
        show("rptPROJECTION1", false);
        const ui::PrintRequest& asked = ui->printRequests().back();
        EXPECT_EQ(asked.pages, 3);
        EXPECT_EQ(asked.currentPage, 3);
        EXPECT_EQ(asked.title, "rptPROJECTION1");
        EXPECT_EQ(codesOfPages(pdf), c.codes);
        EXPECT_NE(tds::testing::pdfText(pdf, 1).find("TDS Projection"), std::string::npos);
        EXPECT_EQ(prompts(), std::vector<std::string>{});
        fs::remove(pdf);
    }
}

// Print on a printer: the PDF of the pages chosen goes to the print spooler
// with the printer, the copies and the sides; the spooled file is gone
// afterwards; a spooler that refuses the job is told as a printer error.
TEST_F(ReportOutputTest, ThePreviewHandsThePrinterThePdfOfThePagesChosen) {
    const std::string script = dbs.folder.file("spooler.sh");
    const std::string arguments = dbs.folder.file("arguments.txt");
    const std::string spooled = dbs.folder.file("spooled.pdf");
    {
        std::ofstream out(script);
        out << "printf '%s\\n' \"$@\" > '" << arguments << "'\n"
            << "for last; do :; done\n"
            << "cp \"$last\" '" << spooled << "'\n"
            << "exit \"${SPOOLER_STATUS:-0}\"\n";
    }
    os::setSpoolProgram({"/bin/sh", script});
    ui::PrintChoice choice;
    choice.printer = "Accounts LaserJet";
    choice.first = 2;
    choice.last = 3;
    choice.copies = 2;
    choice.collate = false;
    choice.reverse = true;
    choice.sides = ui::PrintChoice::TwoSidedLongEdge;
    auto printOnce = [&] {
        ui->answerPrint(choice);
        inPreview([](FrmCrystalReportPreview& f) { f.CRView.userPrint(); });
    };
    printOnce();
    std::vector<std::string> lines;
    {
        std::ifstream in(arguments);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.end() - 1),
        (std::vector<std::string>{"-d", "Accounts LaserJet", "-t", "rptPROJECTION1", "-n", "2",
                                  "-o", "collate=false", "-o", "sides=two-sided-long-edge", "-o",
                                  "outputorder=reverse", "--"}));
    EXPECT_FALSE(fs::exists(lines.back())) << "the spooled file stays behind";
    // The printer makes the copies and turns the order: the file holds each
    // page once, first to last.
    EXPECT_EQ(codesOfPages(spooled), (std::vector<std::string>{"E0002", "E0003"}));
    EXPECT_EQ(prompts(), std::vector<std::string>{});

    setenv("SPOOLER_STATUS", "3", 1);
    printOnce();
    unsetenv("SPOOLER_STATUS");
    os::setSpoolProgram({});
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_NE(prompts()[0].find("Could not print to the printer Accounts LaserJet: the print "
                                "spooler (/bin/sh) refused the job (status 3)"),
              std::string::npos)
        << prompts()[0];
}

// The reverse order the print dialog asks for, seen without reading the pages
// back: into a file the pages chosen are laid out first ("Preparing"), then
// written (the last first); a printer is handed them first to last and asked
// to turn the order itself.
TEST_F(ReportOutputTest, APrintInReverseOrderIsLaidOutFirstOrTurnedByThePrinter) {
    const std::string script = dbs.folder.file("spooler.sh");
    const std::string arguments = dbs.folder.file("arguments.txt");
    {
        std::ofstream out(script);
        out << "printf '%s\\n' \"$@\" > '" << arguments << "'\n";
    }
    os::setSpoolProgram({"/bin/sh", script});
    struct Case {
        bool toFile;
        std::vector<std::string> seen;
    } cases[] = {
        {true,
         {"Preparing page 1 of 2", "Preparing page 2 of 2", "Printing page 1 of 2",
          "Printing page 2 of 2"}},
        {false, {"Printing page 1 of 2", "Printing page 2 of 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toFile ? "into a file" : "on a printer");
        ui::PrintChoice choice;
        if (c.toFile) {
            choice.file = dbs.folder.file("reversed.pdf");
        } else {
            choice.printer = "Accounts LaserJet";
        }
        choice.first = 2;
        choice.last = 3;
        choice.reverse = true;
        ui->answerPrint(choice);
        std::vector<std::string> seen;
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                for (int page = 0; page < static_cast<int>(c.seen.size()); ++page)
                    ui->injectEvent([&] { seen.push_back(f.CRView.pageStatus()); }, page);
                f.CRView.userPrint();
                f.CmdClose.click();
            },
            1);
        show("rptPROJECTION1", false);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(prompts(), std::vector<std::string>{});
    }
    const std::string asked = readFile(arguments);
    EXPECT_NE(asked.find("-o\noutputorder=reverse\n--\n"), std::string::npos) << asked;
    os::setSpoolProgram({});
}

// While a print or an export runs the page status tells the page being
// written and the window stays live; a cancel, or the window closed, stops
// it before the next page and leaves no file: the name keeps what it held.
// The preview's Export writes the type chosen in "Files of type", named
// with its extension, whatever the name typed ends in, and offers the type
// chosen last first.
TEST_F(ReportOutputTest, TheExportWritesTheTypeChosenInFilesOfType) {
    struct Case {
        const char* typed;
        int type;
        const char* written;
        const char* begins;
    } cases[] = {{"sheets", 2, "sheets.rtf", "{\\rtf"},
                 {"sheets", 1, "sheets.pdf", "%PDF"},
                 {"sheets.pdf", 2, "sheets.pdf.rtf", "{\\rtf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " as type " + std::to_string(c.type));
        ui->answerFileDialog(dbs.folder.file(c.typed), c.type);
        inPreview([](FrmCrystalReportPreview& f) { f.CRView.userExport(); });
        const std::string written = readFile(dbs.folder.file(c.written));
        EXPECT_EQ(written.rfind(c.begins, 0), 0u) << written.substr(0, 20);
        fs::remove(dbs.folder.file(c.written));
    }
    EXPECT_FALSE(fs::exists(dbs.folder.file("sheets")));

    // Exported again from the same preview, the dialog opens on the type
    // chosen last: the first type offered writes it.
    std::vector<std::string> offered;
    for (const auto& [typed, type] : {std::pair{"once", 2}, std::pair{"again", 1}})
        ui->answerFileDialog(dbs.folder.file(typed), type);
    const std::size_t asked = ui->fileDialogs().size();
    inPreview([](FrmCrystalReportPreview& f) {
        f.CRView.userExport();
        f.CRView.userExport();
    });
    for (std::size_t i = asked; i < ui->fileDialogs().size(); ++i) {
        const std::string& filter = ui->fileDialogs()[i].request.filter;
        offered.push_back(filter.substr(0, filter.find(" (")));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"Portable Document Format", "Rich Text Format"}));
    EXPECT_EQ(readFile(dbs.folder.file("again.rtf")).rfind("{\\rtf", 0), 0u);
}

TEST_F(ReportOutputTest, APrintOrAnExportTellsItsPageAndStopsWhenCancelled) {
    struct Case {
        bool print, close;
        const char* doing;
    } cases[] = {{true, false, "Printing"},
                 {true, true, "Printing"},
                 {false, false, "Exporting"},
                 {false, true, "Exporting"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doing) + (c.close ? ", window closed" : ", cancelled"));
        const std::string pdf = dbs.folder.file("cancelled.pdf");
        {
            std::ofstream earlier(pdf);
            earlier << "earlier";
        }
        if (c.print) {
            ui::PrintChoice choice;
            choice.file = pdf;
            choice.first = 1;
            choice.last = 3;
            ui->answerPrint(choice);
        } else {
            ui->answerFileDialog(pdf);
        }
        const std::size_t asked = ui->printRequests().size();
        std::vector<std::string> seen;
        bool stillWriting = true;
        ui->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [&](FrmCrystalReportPreview& f) {
                ui->injectEvent([&] { seen.push_back(f.CRView.pageStatus()); });
                ui->injectEvent(
                    [&] {
                        seen.push_back(f.CRView.pageStatus());
                        // Clicks elsewhere are held while it runs.
                        f.CRView.userRefresh();
                        f.CRView.userPrint();
                        if (c.close) {
                            f.Unload();
                        } else {
                            f.CRView.userCancel();
                        }
                    },
                    1);
                c.print ? f.CRView.userPrint() : f.CRView.userExport();
                stillWriting = f.CRView.printing() || f.CRView.exporting();
                if (f.Loaded()) {
                    EXPECT_EQ(f.CRView.pageStatus(), "Page 1 of 3");
                    f.CmdClose.click();
                }
            },
            1);
        show("rptPROJECTION1", false);
        const std::string doing = c.doing;
        EXPECT_EQ(seen, (std::vector<std::string>{doing + " page 1 of 3", doing + " page 2 of 3"}));
        EXPECT_FALSE(stillWriting);
        EXPECT_EQ(readFile(pdf), "earlier");
        for (const auto& e : fs::directory_iterator(dbs.folder.path()))
            EXPECT_EQ(e.path().filename().string().rfind("cancelled.pdf.", 0), std::string::npos)
                << "a partial file is left: " << e.path();
        EXPECT_EQ(prompts(), std::vector<std::string>{});
        // The print asked in the print dialog once, a held click not at all.
        EXPECT_EQ(ui->printRequests().size(), asked + (c.print ? 1 : 0));
        fs::remove(pdf);
    }
}

}  // namespace
}  // namespace tds
