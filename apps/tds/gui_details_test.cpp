// Details of the windows as a clerk meets them on the demo folder, through
// their drawn widgets: typing in a drop-down list, the challan totals under
// their columns, the CIT's address whole, the quarter dialog's options
// without a line round them, the striped lists' rows, and the host menu's
// access letters.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "core/context.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/ui/list_view.h"
#include "return_support/frm_return_info.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// Each entry of the host's menu has an access letter, and no two entries
// share one: Alt and the letter reach exactly one action.
TEST(GuiHostMenu, EachEntryHasAnAccessLetterOfItsOwn) {
    std::map<char, std::string> taken;
    for (const GuiAction& a : guiActions()) {
        const size_t amp = a.caption.find('&');
        ASSERT_NE(amp, std::string::npos) << a.caption << " has no access letter";
        ASSERT_LT(amp + 1, a.caption.size()) << a.caption;
        EXPECT_EQ(a.caption.find('&', amp + 1), std::string::npos) << a.caption;
        const char letter =
            static_cast<char>(std::tolower(static_cast<unsigned char>(a.caption[amp + 1])));
        const auto [at, fresh] = taken.emplace(letter, a.caption);
        EXPECT_TRUE(fresh) << a.caption << " and " << at->second << " share the letter " << letter;
    }
}

// The declaration entry's head box, as a clerk types in it: the keys choose
// the caption that begins with all of them, blanks included, and the list
// stays closed. What the box holds is what is saved.
TEST_F(HostGuiTest, TypingInTheHeadBoxChoosesTheCaptionThatBeginsWithWhatWasTyped) {
    std::string empid;
    std::string failure = tour({
        {"choose Declarations", {}, [] { kit::chooseHostMenuEntry("&Declarations..."); }},
        clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdShowDetails),
        clickOnceUp("frmDecalarationList", &frmDecalarationList::CmdNew),
        {"the entry is up",
         [] { return readyWindow<frmDecalarationDetail>("frmDecalarationDetail"); },
         [&] {
             auto& d = *readyWindow<frmDecalarationDetail>("frmDecalarationDetail");
             empid = d.lblEmpid.Caption();
             ASSERT_EQ(kit::focusedControl(d), &d.cmbDecalarationType);
             kit::typeText("Interest on NSC");
             EXPECT_EQ(d.cmbDecalarationType.Text(), "Interest on NSC VIII");
             EXPECT_EQ(kit::widgetOf(d, d.cmbDecalarationType)->text, "Interest on NSC VIII");
             EXPECT_TRUE(d.cmdNSCCalculator.Visible()) << "the head's own button";
             // The list stayed closed: Tab leaves the box, and the remark
             // takes the caption chosen.
             kit::pressKey(ui::vbKeyTab);
             EXPECT_EQ(d.txtRemarks.Text(), "Interest on NSC VIII");
             EXPECT_TRUE(kit::grab(&d, screenshot("details_head_box_typed")));
             kit::click(d, d.txtDeclaration);
             kit::typeText("15000");
             kit::click(d, d.cmdSave);
         }},
        clickOnceUp("frmDecalarationList", &frmDecalarationList::CmdClose),
        clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdClose),
    });
    EXPECT_EQ(failure, "");
    auto saved = opened.databases.tds->OpenRecordset(
        "SELECT TDSHead, TDSHeadDescription, Decalartion FROM tblDeclaration" +
            opened.assessmentYear + " WHERE Empid = ? ORDER BY TRA_PID DESC",
        empid);
    ASSERT_FALSE(saved.Eof()) << "nothing saved for " << empid;
    EXPECT_EQ(saved["TDSHead"].toString(), "T6-4");
    EXPECT_EQ(saved["TDSHeadDescription"].toString(), "Interest on NSC VIII");
    EXPECT_EQ(saved["Decalartion"].toDouble(), 15000);
}

// Where each of the totals grid's amounts stands against the column it sums.
void expectTotalsUnderTheirColumns(const frmChallanAddEdit& w) {
    for (int col = ColDeducted; col <= ColDepositing; ++col) {
        SCOPED_TRACE("column " + std::to_string(col));
        const auto above = kit::gridCell(w, w.fpSpread1, col, 1);
        const auto total = kit::gridCell(w, w.fpSpread2, col, 1);
        ASSERT_TRUE(above && total);
        EXPECT_EQ(total->x, above->x);
        EXPECT_EQ(total->width, above->width);
        EXPECT_EQ(total->align, "right");
    }
}

// The challan entry on the demo's payroll: the totals row shows no column
// letters of its own, and each total stands under its column, as the grid
// opens and once it is scrolled sideways as far as it goes.
TEST_F(HostGuiTest, TheChallanTotalsStandUnderTheirColumnsWithoutLettersOverThem) {
    std::string failure = tour({
        {"choose Challans", {}, [] { kit::chooseHostMenuEntry("C&hallans..."); }},
        clickOnceUp("frmChallans", &frmChallans::CmdNew),
        {"the entry is up", [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit"); },
         [] {
             auto& w = *readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
             ASSERT_GT(w.fpSpread1.MaxRows(), 9) << "rows numbered with two digits";
             EXPECT_EQ(kit::gridCell(w, w.fpSpread2, 1, 1)->text, "Total");
             EXPECT_FALSE(kit::gridHeader(w, w.fpSpread2, 7)->shown) << "column letters";
             EXPECT_TRUE(kit::gridHeader(w, w.fpSpread1, 7)->shown);
             expectTotalsUnderTheirColumns(w);
             EXPECT_TRUE(kit::grab(&w, screenshot("details_challan_totals")));
             kit::scrollGridTo(w, w.fpSpread1, ColCess, 1);
             kit::redraw();
             expectTotalsUnderTheirColumns(w);
             EXPECT_TRUE(kit::grab(&w, screenshot("details_challan_totals_scrolled")));
             kit::click(w, w.CmdCancel);
         }},
        clickOnceUp("frmChallans", &frmChallans::CmdClose),
    });
    EXPECT_EQ(failure, "");
}

// A sheet wider than its grid, and its totals row under it, as the challan
// entry lays them out on a desktop whose font needs wider columns.
class FrmWideTotals : public ui::Form {
  public:
    FrmWideTotals() : Form("FrmWideTotals") {
        Caption("Wide totals");
        Width(5000);
        Height(3600);
        grd.Move(120, 120, 4600, 2200);
        totals.Move(120, 2320, 4600, 400);
        totals.DisplayColHeaders(false);
        totals.alignUnder(&grd);
        onLoad = [this] {
            grd.MaxCols(12);
            grd.MaxRows(30);
            totals.MaxCols(12);
            totals.MaxRows(1);
            for (int col = 1; col <= 12; ++col) {
                grd.SetText(col, 0, "Amount " + std::to_string(col));
                grd.ColWidth(col, 900 + 60 * col);
                totals.ColWidth(col, 900 + 60 * col);
                for (int row = 1; row <= 30; ++row)
                    grd.SetText(col, row, std::to_string(row * col));
                totals.SetText(col, 1, std::to_string(465 * col));
            }
        };
    }
    grid::Spread grd{this, "grd"};
    grid::Spread totals{this, "totals"};
};

// The totals row follows the grid it sums to the pixel: each total under its
// column (the row numbers of the grid above take two digits, the totals' one),
// before and after the grid is scrolled sideways to its last column.
TEST_F(GuiTest, ATotalsRowFollowsItsGridsColumnsAndSidewaysScroll) {
    FrmWideTotals form;
    auto expectUnder = [&form](const char* when) {
        SCOPED_TRACE(when);
        for (int col = 1; col <= 12; ++col) {
            const auto above = kit::gridCell(form, form.grd, col, 1);
            const auto total = kit::gridCell(form, form.totals, col, 1);
            ASSERT_TRUE(above && total);
            EXPECT_EQ(total->x, above->x) << "column " << col;
            EXPECT_EQ(total->width, above->width) << "column " << col;
            EXPECT_EQ(total->shown, above->shown) << "column " << col;
        }
    };
    std::string failure = kit::runScript(
        {{"the grids are up", [&] { return kit::windowReady(form); },
          [&] {
              EXPECT_FALSE(kit::gridHeader(form, form.totals, 1)->shown);
              expectUnder("as they open");
              EXPECT_FALSE(kit::gridCell(form, form.grd, 12, 1)->shown) << "no sideways scroll";
              kit::scrollGridTo(form, form.grd, 12, 1);
              kit::redraw();
              EXPECT_TRUE(kit::gridCell(form, form.grd, 12, 1)->shown);
              expectUnder("scrolled to the last column");
              EXPECT_TRUE(kit::grab(&form, screenshot("details_totals_scrolled")));
              kit::closeWindow(form);
          }}},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// The CIT's address as a clerk types it in the certificates window: the box
// shows all of it, however long the address the box takes, and keeps to its
// 255 characters.
TEST_F(HostGuiTest, TheCitAddressBoxShowsTheWholeAddress) {
    const std::string address =
        "Commissioner of Income Tax (TDS), Aayakar Bhawan, 4th Floor, Room No. 417, "
        "Maharshi Karve Road, Opposite Churchgate Station, Near Income Tax Office Bus Stop, "
        "Fort Area, Mumbai, Maharashtra, India, Pin Code Four Hundred Thousand Twenty, "
        "Attention: TDS Ward 2(1)";
    ASSERT_GT(address.size(), 255u);
    std::string failure = tour({
        {"choose Certificates", {}, [] { kit::chooseHostMenuEntry("C&ertificates..."); }},
        {"the window is up", [] { return readyWindow<frmCertificates>("frmCertificates"); },
         [&] {
             auto& w = *readyWindow<frmCertificates>("frmCertificates");
             kit::click(w, w.txtCITAddress);
             kit::pressKey('A', ui::vbCtrlMask);  // over the address the demo keeps
             kit::typeText(address);
             EXPECT_EQ(w.txtCITAddress.Text(), address.substr(0, 255));
             const auto box = kit::widgetOf(w, w.txtCITAddress);
             EXPECT_TRUE(box->textWhole) << "part of the address is out of view";
             EXPECT_EQ(box->text, w.txtCITAddress.Text());
             EXPECT_TRUE(kit::grab(&w, screenshot("details_cit_address")));
             kit::click(w, w.cmdClose);
         }},
    });
    EXPECT_EQ(failure, "");
}

// The quarter dialog's return options, shown once a quarter is chosen, stand
// on the dialog's face with no line drawn round them.
TEST_F(HostGuiTest, TheQuarterDialogsOptionsHaveNoLineRoundThem) {
    std::string failure = tour({
        {"choose Return", {}, [] { kit::chooseHostMenuEntry("Re&turn..."); }},
        {"the dialog is up", [] { return readyWindow<FrmReturnInfo>("FrmReturnInfo"); },
         [] {
             auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
             EXPECT_TRUE(kit::chooseComboItem(d, d.CmbQuarter, "Quarter 4 (January-March)"));
             kit::redraw();
             const auto frame = kit::widgetOf(d, d.FrameFourthQtr);
             ASSERT_TRUE(frame && frame->visible);
             EXPECT_EQ(kit::edgeColours(d, d.FrameFourthQtr, 3).size(), 1u)
                 << "a line is drawn round the options";
             EXPECT_TRUE(kit::grab(&d, screenshot("details_quarter_options")));
             kit::click(d, d.CmdCancel);
         }},
    });
    EXPECT_EQ(failure, "");
}

// The employee dialog's striped list: each row of the stripe colour keeps
// its last pixel line in the list's own white, which parts it from the next.
TEST_F(GuiTest, AStripedRowsLastPixelLineShowsTheListsOwnColour) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    const long stripe = ui::RGB(225, 236, 236), white = ui::RGB(255, 255, 255);
    std::string failure = kit::runScript(
        {constraintsAsTheyOpen(),
         {"the employee dialog is up",
          [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
          [&] {
              auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
              kit::redraw();
              const kit::ListLook look = kit::listLook(d, d.LstEmployees);
              ASSERT_GE(look.rowColours.size(), 4u);
              for (size_t i = 0; i < look.rowColours.size(); ++i) {
                  if (d.LstEmployees.SelectedItem() ==
                          &d.LstEmployees.item(static_cast<int>(i) + 1) ||
                      static_cast<int>(i) == look.framedRow)
                      continue;  // drawn highlighted or framed
                  SCOPED_TRACE("row " + std::to_string(i + 1));
                  EXPECT_EQ(look.rowColours[i], i % 2 == 0 ? stripe : white);
                  if (look.rowLastLineColours[i] >= 0) {
                      EXPECT_EQ(look.rowLastLineColours[i], white);
                  }
              }
              EXPECT_TRUE(kit::grab(&d, screenshot("details_striped_rows")));
              kit::click(d, d.CmdCancel);
          }}},
        [&] {
            SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::app
