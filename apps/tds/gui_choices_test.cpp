// A clerk's choices, made where he looks and with the keys a Windows clerk
// presses: a drop-down list dropped on no choice marks no entry, so Down
// then Enter takes the first; right after Find, Space ticks the row found;
// the import's pick list writes the heading into the row double-clicked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiChoicesTest = HostGuiTest;

// Alt+Down drops the list of the control with the focus; Down and Enter are
// pressed once it is open.
std::vector<kit::Step> downAndEnterInDroppedList(const std::string& window) {
    return {{window + " is up", [window] { return readyWindow(window) != nullptr; },
             [] { kit::pressKey(ui::vbKeyDown, ui::vbAltMask); }},
            {"the list of " + window + " is open", [] { return kit::dropDownListOpen(); },
             [] {
                 kit::pressKey(ui::vbKeyDown);
                 kit::pressKey(ui::vbKeyReturn);
             }}};
}

// Lists with nothing chosen, each dropped with Alt+Down where the window
// puts the focus as it opens: Down and Enter take the first entry, as in a
// Windows drop-down list -- the quarter, the dates window's month, the
// declaration's type.
TEST_F(GuiChoicesTest, DownInAListDroppedOnNoChoiceTakesTheFirstEntry) {
    std::string quarter, month, type, firstType;
    const std::string failure = tour(joined(
        {{{"choose the return", [] { return true; },
           [] { EXPECT_TRUE(kit::chooseHostMenuEntry("Re&turn...")); }}},
         downAndEnterInDroppedList("FrmReturnInfo"),
         {{"the quarter is chosen",
           [] {
               auto* d = readyWindow<FrmReturnInfo>("FrmReturnInfo");
               return d && !kit::dropDownListOpen() && d->CmbQuarter.ListIndex() >= 0;
           },
           [&] {
               auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
               quarter = d.CmbQuarter.Text();
               kit::click(d, d.CmdDateOfTaxDeductions);
           }}},
         downAndEnterInDroppedList("FrmTaxPaymentDates"),
         {{"a month is loaded",
           [] {
               auto* w = readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               return w && !w->loadedMonth().empty();
           },
           [&] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               month = w.CmbMonth.Text();
               kit::click(w, w.CmdCancel);
           }},
          clickOnceUp("FrmReturnInfo", &FrmReturnInfo::CmdCancel),
          {"choose Declarations", [] { return !shownWindow("FrmReturnInfo"); },
           [] { EXPECT_TRUE(kit::chooseHostMenuEntry("&Declarations...")); }},
          clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdShowDetails),
          clickOnceUp("frmDecalarationList", &frmDecalarationList::CmdNew)},
         downAndEnterInDroppedList("frmDecalarationDetail"),
         {{"the type is chosen",
           [] {
               auto* d = readyWindow<frmDecalarationDetail>("frmDecalarationDetail");
               return d && !kit::dropDownListOpen() && d->cmbDecalarationType.ListIndex() >= 0;
           },
           [&] {
               auto& d = *readyWindow<frmDecalarationDetail>("frmDecalarationDetail");
               type = d.cmbDecalarationType.Text();
               firstType = d.cmbDecalarationType.List(0);
               kit::click(d, d.cmdCancel);
           }},
          clickOnceUp("frmDecalarationList", &frmDecalarationList::CmdClose),
          clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdClose)}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(quarter, "Quarter 1 (April-June)");
    EXPECT_EQ(month, "April");
    EXPECT_FALSE(firstType.empty());
    EXPECT_EQ(type, firstType);
}

// Find, then Space at once (the focus still on Find), ticks the row found;
// Enter on Find finds the next, and Space ticks that one too. Ok hands back
// the two rows.
TEST_F(GuiChoicesTest, SpaceRightAfterFindTicksTheRowFound) {
    auto dialog = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    std::vector<std::string> found;
    EmployeeSelection chosen;
    const std::string failure =
        kit::runScript({constraintsAsTheyOpen(),
                        {"the employee dialog is up", [&] { return dialog() != nullptr; },
                         [&] {
                             auto& d = *dialog();
                             ui::ListItem* row = findEmployee(d, "E000");
                             ASSERT_TRUE(row);
                             found.push_back(row->SubItems(1));
                             ASSERT_EQ(kit::focusedControl(d), &d.cmdSearch);
                             kit::pressKey(ui::vbKeySpace);
                             kit::pressKey(ui::vbKeyReturn);
                             ASSERT_TRUE(d.LstEmployees.SelectedItem());
                             found.push_back(d.LstEmployees.SelectedItem()->SubItems(1));
                             kit::pressKey(ui::vbKeySpace);
                             kit::click(d, d.CmdOk);
                         }}},
                       [&] {
                           chosen = SelectEmployeesForRun({"'P'", "", false});
                       });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]) << "Find found the same row again";
    EXPECT_EQ(chosen.employees, " where EmpId in ( '" + found[0] + "','" + found[1] + "')");
}

// The pick list, opened by a double click on one mapping row, writes the
// heading picked into that row, though a click on another row of the
// mapping grid made that one current meanwhile.
TEST_F(GuiChoicesTest, ThePickListWritesIntoTheRowDoubleClickedNotTheCurrentOne) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    const std::filesystem::path workbook = folder / "clerk.xls";
    std::filesystem::copy_file(std::filesystem::path(source && *source ? source : TDS_SOURCE_DIR) /
                                   "platform/xls/testdata/libreoffice-formatted-rows.xls",
                               workbook);
    int picked = 0, clicked = 0, lic = -1;
    std::string clickedBefore;
    std::vector<std::string> mapped(2);
    frmMultipleEntryDeclaration grid;
    auto pickList = [](bool open) {
        return [open] {
            return importWindow() &&
                   kit::widgetOf(*importWindow(), importWindow()->PicList)->visible == open;
        };
    };
    const std::string failure = kit::runScript(
        joined({openingImportOf(workbook.string()),
                {{"the sheet's headings are read",
                  [] { return importWindow() && importWindow()->List.ListCount() > 2; },
                  [&] {
                      auto& w = *importWindow();
                      for (int i = 0; i < w.List.ListCount(); ++i)
                          if (w.List.List(i) == "LIC Paid") lic = i;
                      ASSERT_GE(lic, 0);
                      ASSERT_GT(w.Grid.Rows(), 4);
                      picked = 3;
                      clicked = 1;
                      clickedBefore = w.Grid.TextMatrix(clicked, 4);
                      kit::doubleClickGridCell(w, w.Grid, 5, picked + 1);
                  }},
                 {"the pick list is open", pickList(true),
                  [&] {
                      auto& w = *importWindow();
                      // The head of another row, left of the pick list.
                      kit::clickGridCell(w, w.Grid, 3, clicked + 1);
                      EXPECT_EQ(w.Grid.Row(), clicked)
                          << "the click did not reach the mapping grid";
                      EXPECT_TRUE(kit::doubleClickListItem(w, w.List, lic));
                  }},
                 {"the pick is made", pickList(false),
                  [&] {
                      auto& w = *importWindow();
                      mapped = {w.Grid.TextMatrix(picked, 4), w.Grid.TextMatrix(clicked, 4)};
                      kit::click(w, w.cmdClose);
                  }},
                 {"the import window has closed", [] { return !importWindow(); },
                  [&] { kit::click(grid, grid.cmdClose); }}}}),
        [&] { grid.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(mapped[0], "LIC Paid");
    EXPECT_EQ(mapped[1], clickedBefore);
}

}  // namespace
}  // namespace tds::app
