// What a clerk meets on screen in tds gui: a bank added in the banks window
// on the next printed challan, the distribution grid through an export, the
// processing report printed to a PDF file, and the red frame of the return
// workbook's current row after a jump from the error list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "apps/tds/host_connection.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "challans/frm_employer_banks.h"
#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "host/tds_main.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/processing_report.h"
#include "platform/db/database.h"
#include "platform/grid/cell_format.h"
#include "platform/os/process.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/tree_view.h"
#include "return_support/frm_return_info.h"
#include "return_workbook/frm_quarterly_return.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// Chooses an entry of the host's menu and waits for the window it opens.
std::vector<kit::Step> openFromHost(const std::string& entry, const std::string& window,
                                    std::function<void()> then = {}) {
    return {{"choose " + entry, {}, [entry] { EXPECT_TRUE(kit::chooseHostMenuEntry(entry)); }},
            {window + " is up", [window] { return readyWindow(window) != nullptr; },
             then ? then : std::function<void()>([] {})}};
}

// Back in the challan register, its Close, and the register gone.
std::vector<kit::Step> closeTheRegister() {
    return {
        {"back in the register", [] { return readyWindow<frmChallans>("frmChallans") != nullptr; },
         [] {
             auto& r = *readyWindow<frmChallans>("frmChallans");
             kit::click(r, r.CmdClose);
         }},
        {"the register is closed", [] { return shownWindow("frmChallans") == nullptr; }}};
}

using GuiScreenTest = HostGuiTest;

// The office adds the bank its challans are paid into in the banks window,
// closes the challans and prints one: the printed challan names the bank,
// which it reads from the Temp DB's copy of the banks.
TEST_F(GuiScreenTest, ABankAddedInTheBanksWindowIsNamedOnThePrintedChallan) {
    const std::string deposits = "DepositSalary" + opened.assessmentYear;
    opened.databases.tds->Execute("UPDATE [" + deposits + "] SET PaidInBankId = '07'");
    std::vector<kit::Step> steps = openFromHost("C&hallans...", "frmChallans", [] {
        auto& r = *readyWindow<frmChallans>("frmChallans");
        kit::click(r, r.CmdNew);
    });
    std::vector<kit::Step> more = {
        clickOnceUp("frmChallanAddEdit", &frmChallanAddEdit::cmdAddBank),
        clickOnceUp("FrmChequePrintingBrowse", &FrmChequePrintingBrowse::CmdNew),
        {"the bank entry is up",
         [] { return readyWindow<FrmChequePrintingBank>("FrmChequePrintingBank") != nullptr; },
         [] {
             auto& e = *readyWindow<FrmChequePrintingBank>("FrmChequePrintingBank");
             kit::click(e, e.TBGCode);
             kit::typeText("07");
             kit::click(e, e.TBGDescription);
             kit::typeText("Fort Branch");
             kit::click(e, e.CmdOk);
         }},
        {"the bank is saved",
         [] {
             return !shownWindow("FrmChequePrintingBank") &&
                    readyWindow<FrmChequePrintingBrowse>("FrmChequePrintingBrowse");
         },
         [] {
             auto& b = *readyWindow<FrmChequePrintingBrowse>("FrmChequePrintingBrowse");
             kit::click(b, b.CmdClose);
         }},
        clickOnceUp("frmChallanAddEdit", &frmChallanAddEdit::CmdCancel),
    };
    steps.insert(steps.end(), more.begin(), more.end());
    more = closeTheRegister();
    steps.insert(steps.end(), more.begin(), more.end());
    more = openFromHost("C&hallans...", "frmChallans", [] {
        auto& r = *readyWindow<frmChallans>("frmChallans");
        kit::click(r, r.cmdPrint);
    });
    steps.insert(steps.end(), more.begin(), more.end());
    more = {
        {"the colour is asked", [] { return kit::frontDialog() == "InputBox"; },
         [] {
             EXPECT_TRUE(kit::setInputText("0"));
             kit::pressKey(ui::vbKeyReturn);
         }},
        {"the challan is previewed",
         [] { return readyWindow("FrmCrystalReportPreview") != nullptr; },
         [] {
             auto& p = *readyWindow<FrmCrystalReportPreview>("FrmCrystalReportPreview");
             kit::click(p, p.CmdClose);
         }},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    more = closeTheRegister();
    steps.insert(steps.end(), more.begin(), more.end());
    EXPECT_EQ(tour(steps), "");
    EXPECT_EQ(tds::testing::rowsText(*opened.databases.temp, "SELECT IntoBankName FROM [269]"),
              "Fort Branch");
    EXPECT_EQ(
        tds::testing::rowsText(*opened.databases.temp,
                               "SELECT CBankDescription FROM CompanyBank WHERE CBankId = '07'"),
        "Fort Branch");
}

// Export to Excel with no program to open the workbook: while the message
// says where the workbook is kept, the grid shows its rows as before, and
// its columns keep their widths afterwards.
TEST_F(GuiScreenTest, TheDistributionGridLooksTheSameThroughAnExport) {
    os::setShellOpenProgram({"no-such-opener-kestrum"});
    struct Seen {
        std::string firstRow;
        std::vector<int> widths;
    };
    auto seen = [](frmChallanAddEdit& w) {
        Seen s;
        for (int col = 1; col <= w.fpSpread1.MaxCols(); ++col) {
            const auto cell = kit::gridCell(w, w.fpSpread1, col, 1);
            if (!cell || cell->colHidden) continue;
            s.firstRow += cell->text + "|";
            s.widths.push_back(cell->width);
        }
        return s;
    };
    Seen before, during, after;
    std::vector<kit::Step> steps = openFromHost("C&hallans...", "frmChallans", [] {
        auto& r = *readyWindow<frmChallans>("frmChallans");
        kit::click(r, r.CmdNew);
    });
    std::vector<kit::Step> more = {
        {"the challan window is up",
         [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit") != nullptr; },
         [&] {
             auto& w = *readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
             ASSERT_GT(w.fpSpread1.MaxRows(), 1);
             before = seen(w);
             kit::click(w, w.CmdExportToExcel);
         }},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    more = exportWithNoProgramToOpenIt<frmChallanAddEdit>("frmChallanAddEdit", seen, during, after,
                                                          &frmChallanAddEdit::CmdCancel,
                                                          screenshot("gui_export_message"));
    steps.insert(steps.end(), more.begin(), more.end());
    more = closeTheRegister();
    steps.insert(steps.end(), more.begin(), more.end());
    EXPECT_EQ(tour(steps), "");
    os::setShellOpenProgram({});
    EXPECT_EQ(during.firstRow, before.firstRow) << "the export's headings show in the grid";
    EXPECT_EQ(during.widths, before.widths);
    EXPECT_EQ(after.firstRow, before.firstRow);
    EXPECT_EQ(after.widths, before.widths) << "the columns changed their widths";
}

// Print in the processing report with "Print to File (PDF)" chosen writes the
// PDF and says nothing; Cancel in the print dialog says nothing either.
TEST_F(GuiScreenTest, TheProcessingReportIsPrintedToAPdfFile) {
    context().ProcessingReport = "E0001: mailed to e0001@example.com\r\nE0002: no address";
    const fs::path pdf = folder / "processing-report.pdf";
    auto report = [] { return readyWindow<mail::FrmGeneratePayReport>("FrmGeneratePayReport"); };
    const std::string failure = kit::runScript(
        {{"the report is up", [&] { return report() != nullptr; },
          [&] { kit::click(*report(), report()->CmdPrint); }},
         {"the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
          [&] { EXPECT_TRUE(kit::printToFile(pdf.string())); }},
         {"the report is back", [&] { return report() != nullptr; },
          [&] {
              EXPECT_FALSE(kit::messageBox().has_value());
              kit::click(*report(), report()->CmdPrint);
          }},
         {"the print dialog is up again", [] { return kit::frontDialog() == "PrintDialog"; },
          [] { kit::pressKey(ui::vbKeyEscape); }},
         {"Cancel says nothing", [&] { return report() != nullptr; },
          [&] {
              EXPECT_FALSE(kit::messageBox().has_value());
              kit::click(*report(), report()->CmdCancel);
          }}},
        [] { mail::ShowProcessingReport(); });
    context().ProcessingReport.clear();
    EXPECT_EQ(failure, "");
    std::ifstream in(pdf, std::ios::binary);
    std::string magic(4, ' ');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF") << "nothing was written to " << pdf;
}

// The red frame of the workbook's current row after a jump from the error
// list: it goes to the row of the error's cell and leaves the row it was on.
TEST_F(GuiScreenTest, AJumpFromTheErrorListTakesTheRedFrameAlong) {
    constexpr long kRed = 255;
    auto workbook = [] {
        auto* w = readyWindow<FrmQuarterlyReturn>("FrmQuarterlyReturn");
        return w && w->BuildCompleted() ? w : nullptr;
    };
    // The frame colour of a row's lower edge, as the grid draws the row.
    auto frameOf = [](FrmQuarterlyReturn& w, int row) {
        w.fpSpread1.Sheet(w.fpSpread1.ActiveSheet());
        return w.fpSpread1.cellBorder(1, row, grid::SideBottom).color;
    };
    ui::Node* error = nullptr;
    int errorRow = 0, otherRow = 0;
    std::vector<kit::Step> steps = openFromHost("Re&turn...", "FrmReturnInfo", [] {
        auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
        EXPECT_TRUE(kit::chooseComboItem(d, d.CmbQuarter, "Quarter 1 (April-June)"));
        kit::click(d, d.CmdOk);
    });
    std::vector<kit::Step> more = {
        {"the workbook is built", [&] { return workbook() != nullptr; },
         [&] { kit::click(*workbook(), workbook()->CmdOk); }},
        {"the faults are told", [] { return kit::messageBox().has_value(); },
         [] { kit::pressKey(ui::vbKeyReturn); }},
        {"the faults are listed",
         [&] {
             auto* w = workbook();
             return w && !kit::messageBox() && kit::widgetOf(*w, w->PicErrors)->visible;
         },
         [&] {
             auto& w = *workbook();
             for (ui::Node* n : w.TVErrors.nodes())
                 if (n->Parent() && !error) error = n;
             ASSERT_NE(error, nullptr);
             errorRow = std::stoi(error->Key().substr(14, 5));
             EXPECT_TRUE(kit::clickTreeNode(w, w.TVErrors, error->Text()));
         }},
        {"the error's cell is current",
         [&] { return workbook() && workbook()->fpSpread1.ActiveRow() == errorRow; },
         [&] {
             auto& w = *workbook();
             // The clerk clicks a cell of another row; the frame goes there.
             otherRow = errorRow > 3 ? errorRow - 2 : errorRow + 2;
             kit::clickGridCell(w, w.fpSpread1, 2, otherRow);
         }},
        {"the other row is framed",
         [&] { return workbook() && frameOf(*workbook(), otherRow) == kRed; },
         [&] {
             auto& w = *workbook();
             EXPECT_TRUE(kit::clickTreeNode(w, w.TVErrors, error->Text()));
         }},
        {"the jump is done",
         [&] { return workbook() && workbook()->fpSpread1.ActiveRow() == errorRow; },
         [&] {
             auto& w = *workbook();
             kit::redraw();
             EXPECT_EQ(frameOf(w, errorRow), kRed) << "the error's row is not framed";
             EXPECT_NE(frameOf(w, otherRow), kRed) << "the row left keeps the red frame";
             EXPECT_TRUE(kit::grab(&w, screenshot("gui_error_jump_frame")));
             kit::click(w, w.CmdErrorClose);
             kit::click(w, w.CmdCancel);
         }},
        {"the return is closed",
         [] { return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo"); }},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    EXPECT_EQ(tour(steps), "");
}

}  // namespace
}  // namespace tds::app
