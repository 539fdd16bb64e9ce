// Windows of the demo folder used through their drawn widgets as a clerk uses
// them: a projection from the projection window to its summary, and the
// declaration windows' employee list and multiple-entry grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "certificates/frm_certificates.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "host/tds_main.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_summary.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// Process Projection, Enter in the constraint dialog, one employee found by
// his id and ticked: the summary opens on him with every amount whole and to
// the right, every caption whole, and the adjustment band in the desktop's
// button face; Export to Excel with no program to open the workbook leaves
// the grid as it was, while its message is up and after it.
TEST_F(GuiTest, AProjectionForOneEmployeeEndsInASummaryAClerkCanRead) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    const std::string wanted = "E0007";
    os::setShellOpenProgram({"no-such-opener-kestrum"});
    // Every cell of the grid as drawn: its text and its column's width.
    auto seen = [](frmTDSSummary& summary) {
        std::vector<std::string> cells;
        for (int row = 1; row <= summary.fpGrid.MaxRows(); ++row)
            for (int col = 1; col <= summary.fpGrid.MaxCols(); ++col) {
                const auto cell = kit::gridCell(summary, summary.fpGrid, col, row);
                if (cell && !cell->colHidden && !cell->rowHidden)
                    cells.push_back(cell->text + " " + std::to_string(cell->width));
            }
        return cells;
    };
    std::vector<std::string> before, during, after;
    std::vector<kit::Step> steps = {
        {"the host window is up", [] { return kit::hostWindowOpen(); },
         [] { kit::chooseHostMenuEntry("&Projection..."); }},
        {"the projection window is up",
         [] { return readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.CmdProjection);
         }},
        {"the constraint dialog is up", [] { return readyWindow("FrmSelectConstraints"); },
         [] { kit::pressKey(ui::vbKeyReturn); }},
        {"the employee dialog is up",
         [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
         [&] {
             auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
             ui::ListItem* found = findEmployee(d, wanted);
             if (!found) return;
             kit::clickListItem(d, d.LstEmployees, found->Index() - 1, true);
             kit::click(d, d.CmdOk);
         }},
        {"the summary is up", [] { return readyWindow<frmTDSSummary>("frmTDSSummary") != nullptr; },
         [&] {
             auto& summary = *readyWindow<frmTDSSummary>("frmTDSSummary");
             auto& grid = summary.fpGrid;
             EXPECT_TRUE(kit::grab(&summary, screenshot("gui_frmTDSSummary")));
             EXPECT_EQ(grid.MaxRows(), 3) << "the band and one employee";
             EXPECT_EQ(kit::gridCell(summary, grid, 2, 3)->text, wanted);
             for (int col = 4; col <= 16; ++col) {
                 const auto amount = *kit::gridCell(summary, grid, col, 3);
                 EXPECT_TRUE(amount.textFits) << "column " << col << ": " << amount.text;
                 EXPECT_EQ(amount.align, "right") << "column " << col;
             }
             for (int col = 1; col <= 16; ++col) {
                 const auto header = *kit::gridHeader(summary, grid, col);
                 EXPECT_TRUE(header.textFits) << header.text;
             }
             const long face = kit::gridCell(summary, grid, 14, 1)->backColor;
             EXPECT_GT(face & 0xFF, 150) << "the band is the button face, not near black";
             before = seen(summary);
             kit::click(summary, summary.CmdExportToExcel);
         }}};
    for (kit::Step& step : exportWithNoProgramToOpenIt<frmTDSSummary>(
             "frmTDSSummary", seen, during, after, &frmTDSSummary::cmdClose,
             screenshot("gui_summary_export_message")))
        steps.push_back(std::move(step));
    std::vector<kit::Step> more = {
        {"the projection window is back",
         [] { return readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.cmdCancel);
         }},
        {"the projection window is closed", [] { return !readyWindow("FrmProjection"); },
         [] { kit::closeHostWindow(); }}};
    steps.insert(steps.end(), more.begin(), more.end());
    const std::string failure = kit::runScript(steps, [&] { runGuiWindow(tdsMain, opened); });
    os::setShellOpenProgram({});
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(during, before) << "the export's captions or widths show while its message is up";
    EXPECT_EQ(after, before) << "the grid changed through the export";
}

// The declaration employee list shows its employees and follows a click; the
// multiple-entry grid draws its two header rows, the head captions over their
// three columns, and its amount columns to the right.
TEST_F(GuiTest, TheDeclarationWindowsDrawTheirListAndTheirHeaderRows) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    std::string failure = kit::runScript(
        {{"the host window is up", [] { return kit::hostWindowOpen(); },
          [] { kit::chooseHostMenuEntry("&Declarations..."); }},
         {"the employee list is up",
          [] {
              return readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList") !=
                     nullptr;
          },
          [] {
              auto& w = *readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
              auto& list = w.EmployeeList1;
              ASSERT_GT(list.rowCount(), 3);
              EXPECT_EQ(kit::gridCell(w, list, 1, 1)->text, list.cellText(0, 0));
              EXPECT_EQ(kit::gridCell(w, list, 2, 3)->text, list.cellText(2, 1));
              EXPECT_TRUE(kit::clickListItem(w, list, 2));
              EXPECT_EQ(list.currentRow(), 2);
              EXPECT_TRUE(kit::gridCell(w, list, 1, 3)->current);
              kit::click(w, w.cmdShowAllDetails);
          }},
         {"the multiple-entry grid is up",
          [] {
              return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration") !=
                     nullptr;
          },
          [] {
              auto& w = *readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
              auto& grid = w.fpGrid;
              EXPECT_TRUE(kit::grab(&w, screenshot("gui_frmMultipleEntryDeclaration")));
              EXPECT_EQ(kit::gridHeader(w, grid, 0, 0)->text, "Empid");
              EXPECT_EQ(kit::gridHeader(w, grid, 1, 0)->text, "Emp Name");
              // The first head: its caption over columns 2 to 4, their captions below.
              const auto head = *kit::gridHeader(w, grid, 3, 0);
              EXPECT_EQ(head.text, grid.headerText(2, 0));
              const auto declared = *kit::gridHeader(w, grid, 2, 1);
              const auto remarks = *kit::gridHeader(w, grid, 4, 1);
              EXPECT_EQ(declared.text, "Declared");
              EXPECT_EQ(kit::gridHeader(w, grid, 3, 1)->text, "Made");
              EXPECT_EQ(remarks.text, "Remarks");
              EXPECT_EQ(head.x, declared.x);
              EXPECT_EQ(head.x + head.width, remarks.x + remarks.width);
              EXPECT_TRUE(head.textFits) << head.text;
              if (grid.MaxRows() > 0) {
                  EXPECT_EQ(kit::gridCell(w, grid, 2, 1)->align, "right");
                  EXPECT_EQ(kit::gridCell(w, grid, 3, 1)->align, "right");
                  EXPECT_EQ(kit::gridCell(w, grid, 4, 1)->align, "left");
              }
              kit::click(w, w.cmdClose);
          }},
         {"the employee list is back",
          [] {
              return readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList") !=
                     nullptr;
          },
          [] {
              auto& w = *readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
              kit::click(w, w.cmdClose);
          }},
         {"the employee list is closed", [] { return !readyWindow("FrmDeclarationEmployeeList"); },
          [] { kit::closeHostWindow(); }}},
        [&] { runGuiWindow(tdsMain, opened); });
    EXPECT_EQ(failure, "");
}

// The certificates window while it is on the screen, busy or not.
frmCertificates* shownCertificates() {
    for (ui::Form* f : ui::Form::loadedForms())
        if (f->Name() == "frmCertificates" && kit::windowOpen(*f))
            return dynamic_cast<frmCertificates*>(f);
    return nullptr;
}

// Form 16 exported for digital signing for every employee: the status line
// tells which certificate of how many is written and its file, and Close
// clicked meanwhile stops the export before the next certificate. An export
// stopped so publishes nothing: the folder has no certificate and no
// DigitalSignEmail.txt, and the summary says so.
TEST_F(GuiTest, CloseStopsTheExportForSigningBetweenCertificates) {
    const OpenedFolder opened = openDataFolder(folder.string());
    std::string settings = os::readAllText(opened.files.settings);
    settings.replace(settings.find("DigitalSign=NO"), 14, "DigitalSign=YES");
    os::writeText(opened.files.settings, settings);
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    const std::string out = (folder / "signing").string();
    std::string shownWhenClosed, summary;
    std::string failure = kit::runScript(
        {{"the host window is up", [] { return kit::hostWindowOpen(); },
          [] { kit::chooseHostMenuEntry("C&ertificates..."); }},
         {"the certificates window is up",
          [] { return readyWindow<frmCertificates>("frmCertificates") != nullptr; },
          [&] {
              auto& w = *readyWindow<frmCertificates>("frmCertificates");
              kit::click(w, w.chkDigitalSign);
              kit::click(w, w.txtExportPath);
              kit::pressKey('A', ui::vbCtrlMask);
              kit::typeText(out);
              kit::clickLater(w, w.cmdProcess);
          }},
         {"the constraint dialog is up", [] { return readyWindow("FrmSelectConstraints"); },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         {"the employee dialog is up",
          [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
          [] {
              auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
              kit::click(d, d.CmdOk);
          }},
         {"the export is past its second certificate",
          [&] {
              frmCertificates* w = shownCertificates();
              if (!w) return false;
              const std::string shown = kit::widgetOf(*w, w->lblcaption)->text;
              if (shown.rfind("Exporting ", 0) != 0 || std::stoi(shown.substr(10)) < 3)
                  return false;
              shownWhenClosed = shown;
              return true;
          },
          [&] {
              frmCertificates& w = *shownCertificates();
              EXPECT_TRUE(kit::widgetOf(w, w.lblcaption)->textFits)
                  << "the status line cuts \"" << shownWhenClosed << "\"";
              EXPECT_TRUE(kit::grab(&w, screenshot("gui_certificates_exporting")));
              kit::click(w, w.cmdClose);
          }},
         {"the export's summary is shown", [] { return kit::messageBox().has_value(); },
          [&] {
              summary = kit::messageBox()->text;
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the certificates window is closed",
          [] { return !shownCertificates() && !kit::messageBox(); },
          [] { kit::closeHostWindow(); }}},
        [&] { runGuiWindow(tdsMain, opened); });
    ASSERT_EQ(failure, "");

    // "Exporting n of 40: <file>": certificates 1 to n-1 are written, n is not.
    std::istringstream caption(shownWhenClosed.substr(10));
    int n = 0, m = 0;
    std::string of;
    caption >> n >> of >> m;
    EXPECT_EQ(m, 40) << shownWhenClosed;
    EXPECT_EQ(os::listFiles(out), std::vector<std::string>{});
    EXPECT_EQ(summary.rfind("Nothing was published in " + out, 0), 0u) << summary;
    EXPECT_NE(summary.find("\nThe export was stopped before certificate " + std::to_string(n) +
                           " of 40.\n" + std::to_string(n - 1) +
                           " of 40 certificate file(s) were written"),
              std::string::npos)
        << summary;
}

}  // namespace
}  // namespace tds::app
