// An export from the preview killed half-way leaves its partial file beside
// the file it would have replaced; the next export, or the component's next
// start, removes it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/message_recorder_test.h"
#include "core/report_output.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "testing/db_fixture.h"
#include "testing/report_sample.h"

namespace tds {
namespace {

class KilledExportTest : public tds::testing::DatabaseTest {
  protected:
    void SetUp() override {
        resetContext();
        ui = testing_support::recordMessages();
        context().TempDatabase = dbs.temp;
        const char* source = std::getenv("TDS_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        context().ReportPath = std::string(source) + "/templates";
        tds::testing::fillProjectionSample(*dbs.temp, 2);
        os::writeText(cert, "the export before");
    }
    void TearDown() override {
        ui::setUserInterface(nullptr);
        resetContext();
    }

    // What a run killed while it exported to `cert` leaves: the file before,
    // and a partial file of a megabyte beside it.
    std::string killedExport() {
        const pid_t child = ::fork();
        if (child == 0) {
            os::WholeFile file(cert);
            const std::string page(1 << 20, 'x');
            std::fwrite(page.data(), 1, page.size(), file.stream());
            std::fflush(file.stream());
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        for (const std::string& name : os::listFiles(dbs.folder.path()))
            if (name.rfind("cert.pdf.", 0) == 0) return name;
        return "";
    }
    // The PDF files of the folder, partial ones too.
    std::vector<std::string> pdfs() const {
        std::vector<std::string> found;
        for (const std::string& name : os::listFiles(dbs.folder.path()))
            if (name.find(".pdf") != std::string::npos) found.push_back(name);
        return found;
    }

    std::shared_ptr<ui::HeadlessDriver> ui;
    const std::string cert = dbs.folder.file("cert.pdf");
};

TEST_F(KilledExportTest, TheNextExportOrTheNextStartRemovesItsPartialFile) {
    ASSERT_NE(killedExport(), "");
    ui->answerFileDialog(dbs.folder.file("other.pdf"));
    ui->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [](FrmCrystalReportPreview& f) {
            f.CRView.userExport();
            f.CmdClose.click();
        },
        1);
    ShowReport("Acme", "", {}, "TDS Projection", dbs.temp, "rptPROJECTION1", 0, "", false);
    EXPECT_EQ(pdfs(), (std::vector<std::string>{"cert.pdf", "other.pdf"}));

    ASSERT_NE(killedExport(), "");
    initComponent();
    EXPECT_EQ(pdfs(), (std::vector<std::string>{"cert.pdf", "other.pdf"}));
    EXPECT_EQ(os::readAllText(cert), "the export before");
}

}  // namespace
}  // namespace tds
