// Enter where a clerk has put the focus, pressed as a keyboard sends it: on a
// command button it presses that button, in a box of several lines it starts
// a new line at the caret, and in a list it presses the window's Ok.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "challans/frm_employer_banks.h"
#include "core/context.h"
#include "declarations/frm_declaration_employee_list.h"
#include "host/tds_main.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/processing_report.h"
#include "platform/db/database.h"
#include "platform/ui/list_view.h"
#include "projection_windows/frm_projection_information.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiEnterTest = HostGuiTest;

// Tab pressed until the focus is on `target`, as a clerk tabs to a button
// (at most once round the window); false when it never got there.
bool tabTo(const ui::Form& form, const ui::Control& target) {
    for (int i = 0; i < 40 && kit::focusedControl(form) != &target; ++i)
        kit::pressKey(ui::vbKeyTab);
    return kit::focusedControl(form) == &target;
}

// The employee list of the declarations with an employee chosen, Tab to
// "Projection Settings" and Enter: that employee's projection settings open,
// not his declaration list (the window's default button).
TEST_F(GuiEnterTest, EnterOnProjectionSettingsOpensTheEmployeesProjectionSettings) {
    auto employees = [] {
        return readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
    };
    std::string opened, chosenId;
    const std::string failure =
        tour({{"choose Declarations", {}, [] { kit::chooseHostMenuEntry("&Declarations..."); }},
              {"the employee list is up", [&] { return employees() != nullptr; },
               [&] {
                   auto& w = *employees();
                   ASSERT_TRUE(kit::clickListItem(w, w.EmployeeList1, 2));
                   chosenId = w.EmployeeList1.recordset()["EmpId"].toString();
                   ASSERT_TRUE(tabTo(w, w.cmdProjectionSettings));
                   kit::pressKey(ui::vbKeyReturn);
               }},
              {"a window opens over the list",
               [&] {
                   for (const char* name : {"frmProjectionInformation", "frmDecalarationList"})
                       if (readyWindow(name)) opened = name;
                   return !opened.empty();
               },
               [&] {
                   if (auto* settings =
                           readyWindow<frmProjectionInformation>("frmProjectionInformation")) {
                       EXPECT_EQ(settings->prpEmpid(), chosenId);
                       EXPECT_TRUE(kit::grab(settings, screenshot("enter_projection_settings")));
                       kit::click(*settings, settings->cmdCancel);
                   } else if (ui::Form* list = readyWindow("frmDecalarationList")) {
                       kit::click(*list, list->control<ui::CommandButton>("CmdClose"));
                   }
               }},
              {"back in the employee list", [&] { return employees() != nullptr; },
               [&] { kit::click(*employees(), employees()->cmdClose); }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(opened, "frmProjectionInformation");
    EXPECT_FALSE(chosenId.empty());
}

// The employee dialog opens on the list. An id typed, Tab to Find and Enter
// finds that employee and leaves the dialog open; ticked, Enter in the list
// is Ok and hands back that employee alone (not all of them). Tools, opened
// and closed with Escape, takes the next Enter: its menu opens again.
TEST_F(GuiEnterTest, EnterOnFindFindsAndEnterInTheListIsOk) {
    const std::string wanted = "E0007";
    auto dialog = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    EmployeeSelection chosen;
    std::string found;
    const std::string failure = kit::runScript(
        {constraintsAsTheyOpen(),
         {"the employee dialog is up", [&] { return dialog() != nullptr; },
          [&] {
              auto& d = *dialog();
              EXPECT_EQ(kit::focusedControl(d), &d.LstEmployees) << "the dialog opens on the list";
              kit::click(d, d.CmdSelect);
          }},
         {"the Tools menu is open", [] { return !kit::popupMenuEntries().empty(); },
          [] { kit::pressKey(ui::vbKeyEscape); }},
         {"the Tools menu is closed",
          [&] { return kit::popupMenuEntries().empty() && dialog() != nullptr; },
          [&] {
              EXPECT_EQ(kit::focusedControl(*dialog()), &dialog()->CmdSelect);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the Tools menu is open again", [] { return !kit::popupMenuEntries().empty(); },
          [] { kit::pressKey(ui::vbKeyEscape); }},
         {"the menu is closed again",
          [&] { return kit::popupMenuEntries().empty() && dialog() != nullptr; },
          [&] {
              auto& d = *dialog();
              kit::click(d, d.txtSearchEmpCode);
              kit::typeText(wanted);
              kit::pressKey(ui::vbKeyTab);
              ASSERT_EQ(kit::focusedControl(d), &d.cmdSearch);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"Find chose a row", [&] { return dialog() && dialog()->LstEmployees.SelectedItem(); },
          [&] {
              auto& d = *dialog();
              ui::ListItem& row = *d.LstEmployees.SelectedItem();
              found = row.SubItems(1);
              kit::clickListItem(d, d.LstEmployees, row.Index() - 1, true);
              EXPECT_EQ(kit::focusedControl(d), &d.LstEmployees);
              kit::pressKey(ui::vbKeyReturn);
          }}},
        [&] {
            chosen = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(found, wanted);
    EXPECT_FALSE(chosen.cancelled);
    EXPECT_EQ(chosen.employees, " where EmpId in ( '" + wanted + "')");
}

// The constraint dialog opens on its first list, where Enter is Ok. After a
// "<" button's menu was closed the focus is on that button, and Enter opens
// its menu again; only from a list does Enter go on to the employee dialog.
TEST_F(GuiEnterTest, EnterAfterAToolMenuClosedPressesThatButtonAgain) {
    auto constraints = [] { return readyWindow<FrmSelectConstraints>("FrmSelectConstraints"); };
    int menusOpened = 0;
    bool employeesUpTooEarly = false;
    EmployeeSelection chosen;
    const std::string failure = kit::runScript(
        {{"the constraint dialog is up", [&] { return constraints() != nullptr; },
          [&] {
              auto& d = *constraints();
              EXPECT_EQ(kit::focusedControl(d), &d.LstRegion);
              kit::click(d, d.CmbToolsBranches);
          }},
         {"the branches' menu is open", [] { return !kit::popupMenuEntries().empty(); },
          [&] {
              ++menusOpened;
              kit::pressKey(ui::vbKeyEscape);
          }},
         {"the menu is closed",
          [&] { return kit::popupMenuEntries().empty() && constraints() != nullptr; },
          [&] {
              EXPECT_EQ(kit::focusedControl(*constraints()), &constraints()->CmbToolsBranches);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the menu is open again or the dialog went on",
          [&] { return !kit::popupMenuEntries().empty() || shownWindow("FrmSelectEmployees"); },
          [&] {
              employeesUpTooEarly = shownWindow("FrmSelectEmployees") != nullptr;
              if (employeesUpTooEarly) {
                  kit::pressKey(ui::vbKeyEscape);
                  return;
              }
              ++menusOpened;
              EXPECT_TRUE(kit::grabScreen(screenshot("enter_constraint_menu_again")));
              EXPECT_TRUE(kit::choosePopupEntry("&Revert"));
          }},
         {"the branches are reverted",
          [&] {
              return employeesUpTooEarly ||
                     (constraints() && constraints()->LstBranches.count() > 1 &&
                      !constraints()->LstBranches.item(1).Checked());
          },
          [&] {
              if (employeesUpTooEarly) return;
              auto& d = *constraints();
              kit::clickListItem(d, d.LstGrades, 0);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the employee dialog is up",
          [&] { return employeesUpTooEarly || readyWindow("FrmSelectEmployees"); },
          [&] {
              if (!employeesUpTooEarly) kit::pressKey(ui::vbKeyReturn);
          }}},
        [&] {
            chosen = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(employeesUpTooEarly) << "Enter on the \"<\" button ended the dialog";
    EXPECT_EQ(menusOpened, 2);
    EXPECT_FALSE(chosen.cancelled);
}

// The banks window: an address typed over lines with Enter is saved with its
// lines in the order typed, each break a CR LF, and Tab goes on to the next
// box, and from the last box to Ok, which Enter presses; modified, the caret
// moved to the end with Ctrl+End takes one more line after the others.
TEST_F(GuiEnterTest, ABankAddressTypedOverLinesIsSavedAsTyped) {
    auto entry = [] { return readyWindow<FrmChequePrintingBank>("FrmChequePrintingBank"); };
    auto browse = [] { return readyWindow<FrmChequePrintingBrowse>("FrmChequePrintingBrowse"); };
    auto savedAddress = [this] {
        return testing::rowsText(*opened.databases.company,
                                 "SELECT CBankAddress, ConcernedPerson FROM CompanyBank "
                                 "WHERE CBankId = '07'");
    };
    std::string afterAdd;
    const std::string failure = tour(
        {{"choose Challans", {}, [] { kit::chooseHostMenuEntry("C&hallans..."); }},
         clickOnceUp("frmChallans", &frmChallans::CmdNew),
         clickOnceUp("frmChallanAddEdit", &frmChallanAddEdit::cmdAddBank),
         clickOnceUp("FrmChequePrintingBrowse", &FrmChequePrintingBrowse::CmdNew),
         {"the bank entry is up", [&] { return entry() != nullptr; },
          [&] {
              auto& e = *entry();
              kit::click(e, e.TBGCode);
              kit::typeText("07");
              kit::click(e, e.TBGDescription);
              kit::typeText("Fort Branch");
              kit::click(e, e.TxtBankAddress);
              kit::typeText("Line1");
              kit::pressKey(ui::vbKeyReturn);
              kit::typeText("Line2");
              kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(kit::focusedControl(e), &e.TxtConcernedPerson);
              kit::typeText("Mr Rao");
              EXPECT_TRUE(kit::grab(&e, screenshot("enter_bank_address")));
              // Tab goes on to Ok, and Enter there saves.
              kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(kit::focusedControl(e), &e.CmdOk);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the bank is saved", [&] { return !shownWindow("FrmChequePrintingBank") && browse(); },
          [&] {
              afterAdd = savedAddress();
              kit::click(*browse(), browse()->CmdModify);
          }},
         {"the bank is open again", [&] { return entry() != nullptr; },
          [&] {
              auto& e = *entry();
              EXPECT_EQ(e.TBGCode.Text(), "07");
              kit::click(e, e.TxtBankAddress);
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              kit::pressKey(ui::vbKeyReturn);
              kit::typeText("Pune 411001");
              kit::click(e, e.CmdOk);
          }},
         {"the bank is saved again",
          [&] { return !shownWindow("FrmChequePrintingBank") && browse(); },
          [&] { kit::click(*browse(), browse()->CmdClose); }},
         clickOnceUp("frmChallanAddEdit", &frmChallanAddEdit::CmdCancel),
         clickOnceUp("frmChallans", &frmChallans::CmdClose)});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(afterAdd, "Line1\r\nLine2|Mr Rao");
    EXPECT_EQ(savedAddress(), "Line1\r\nLine2\r\nPune 411001|Mr Rao");
}

// The processing report takes a line of the clerk's own: Enter at the end of
// its first line breaks it there, and what he types next follows the break.
TEST_F(GuiEnterTest, EnterInTheProcessingReportStartsALineAtTheCaret) {
    context().ProcessingReport = "E0001: mailed\r\nE0002: no address";
    auto report = [] { return readyWindow<mail::FrmGeneratePayReport>("FrmGeneratePayReport"); };
    std::string text;
    const std::string failure =
        kit::runScript({{"the report is up", [&] { return report() != nullptr; },
                         [&] {
                             auto& r = *report();
                             kit::click(r, r.txtreport);
                             kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
                             kit::pressKey(ui::vbKeyEnd);
                             kit::pressKey(ui::vbKeyReturn);
                             kit::typeText("Checked");
                             text = r.txtreport.Text();
                             kit::click(r, r.CmdCancel);
                         }}},
                       [] { mail::ShowProcessingReport(); });
    context().ProcessingReport.clear();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(text, "E0001: mailed\r\nChecked\r\nE0002: no address");
}

}  // namespace
}  // namespace tds::app
