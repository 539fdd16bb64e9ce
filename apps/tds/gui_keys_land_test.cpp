// Every arrow and Tab lands where the clerk looks, tried with real keys on
// a bare X server and under openbox: the return's list of errors followed
// from the keyboard into the cells it names; the first arrow moves from the
// row a list shows as current; Tab walks a declaration's boxes in the order
// they stand; after a run, a refusal or a break-up that does not add up the
// keys rest where the clerk goes on. What is stored is read back from the
// databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_summary.h"
#include "return_support/frm_return_info.h"
#include "return_workbook/frm_quarterly_return.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

class GuiKeysLandTest : public HostGuiTest {
  protected:
    db::Recordset tds(const std::string& sql) { return opened.databases.tds->OpenRecordset(sql); }
};

// The first quarter built, Proceed for eReturn, its message closed: Tab to
// the list of errors, Right opens the first sheet's errors, Down chooses its
// first error. The sheet and cell of that error are shown and the keys stay
// in the list; Enter takes them into the cell, where a figure typed goes. A
// click on another error takes the keys to its cell too.
TEST_F(GuiKeysLandTest, TheErrorListIsFollowedFromTheKeysIntoTheCellsItNames) {
    struct Seen {
        std::string node;
        int sheet = 0, col = 0, row = 0;
        std::string focus;
    } byArrow, byEnter, byClick;
    auto seen = [](FrmQuarterlyReturn& w) {
        Seen s;
        if (const ui::Node* n = w.TVErrors.SelectedItem()) s.node = n->Key();
        s.sheet = w.fpSpread1.ActiveSheet();
        s.col = w.fpSpread1.ActiveCol();
        s.row = w.fpSpread1.ActiveRow();
        const ui::Control* c = kit::focusedControl(w);
        s.focus = c ? c->Name() : "none";
        return s;
    };
    std::string firstError, otherError, typed;
    std::vector<kit::Step> steps = openReturn("Quarter 1 (April-June)");
    steps.push_back({"the workbook is built", [] { return builtReturn() != nullptr; },
                     [] { kit::click(*builtReturn(), builtReturn()->CmdOk); }});
    steps.push_back({"the faults are told", [] { return kit::messageBox().has_value(); },
                     [] { kit::pressKey(ui::vbKeyReturn); }});
    steps.push_back({"the faults are listed",
                     [] {
                         auto* w = builtReturn();
                         return w && !kit::messageBox() && kit::widgetOf(*w, w->PicErrors)->visible;
                     },
                     [&] {
                         auto& w = *builtReturn();
                         ASSERT_FALSE(w.TVErrors.roots().empty());
                         ASSERT_GT(w.TVErrors.roots().front()->Children(), 1);
                         ASSERT_TRUE(tabTo(w, w.TVErrors));
                         kit::pressKey(ui::vbKeyRight);
                         kit::pressKey(ui::vbKeyDown);
                         byArrow = seen(w);
                         firstError = byArrow.node;
                         kit::pressKey(ui::vbKeyReturn);
                         byEnter = seen(w);
                         kit::typeText("7");
                         if (auto cell = kit::gridCell(w, w.fpSpread1, byEnter.col, byEnter.row))
                             typed = cell->editing ? cell->editText : "";
                         kit::pressKey(ui::vbKeyEscape);
                         for (const ui::Node* n : w.TVErrors.nodes())
                             if (n->Parent() && n->Key() != firstError) otherError = n->Text();
                         ASSERT_FALSE(otherError.empty());
                         EXPECT_TRUE(kit::clickTreeNode(w, w.TVErrors, otherError));
                     }});
    steps.push_back({"the other error's cell is current",
                     [] { return builtReturn() && !kit::messageBox(); },
                     [&] {
                         auto& w = *builtReturn();
                         byClick = seen(w);
                         kit::click(w, w.CmdErrorClose);
                         kit::click(w, w.CmdCancel);
                     }});
    steps.push_back({"the return is closed", [] {
                         return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo");
                     }});
    EXPECT_EQ(tour(steps), "");
    ASSERT_GE(firstError.size(), 19u) << "Right, Down chose no error: " << firstError;
    const int sheet = std::stoi(firstError.substr(6, 3));
    const int col = std::stoi(firstError.substr(9, 5)), row = std::stoi(firstError.substr(14, 5));
    EXPECT_EQ(byArrow.node, firstError);
    EXPECT_EQ(byArrow.sheet, sheet) << "the arrows left the sheet where it was";
    EXPECT_EQ(byArrow.col, col);
    EXPECT_EQ(byArrow.row, row);
    EXPECT_EQ(byArrow.focus, "TVErrors") << "the arrows took the keys out of the list";
    EXPECT_EQ(byEnter.sheet, sheet);
    EXPECT_EQ(byEnter.col, col);
    EXPECT_EQ(byEnter.row, row);
    EXPECT_EQ(byEnter.focus, "fpSpread1") << "Enter left the keys in the list";
    EXPECT_EQ(typed, "7") << "the figure typed did not go into the error's cell";
    EXPECT_EQ(byClick.focus, "fpSpread1") << "a click left the keys in the list";
    EXPECT_NE(byClick.node, firstError);
}

// The employee dialog from the keys: the code typed into "<< Emp ID >>",
// Find, Space ticks E0003; Down, Down and Space tick E0005, two rows below
// the row Space ticked, and Enter hands back the two.
TEST_F(GuiKeysLandTest, TheFirstDownAfterFindMovesFromTheRowFound) {
    auto dialog = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    EmployeeSelection chosen;
    const std::string failure =
        kit::runScript({constraintsAsTheyOpen(),
                        {"the employee dialog is up", [&] { return dialog() != nullptr; },
                         [&] {
                             auto& d = *dialog();
                             ASSERT_TRUE(tabTo(d, d.txtSearchEmpCode));
                             kit::typeText("E0003");
                             kit::pressKey(ui::vbKeyTab);
                             ASSERT_EQ(kit::focusedControl(d), &d.cmdSearch);
                             kit::pressKey(ui::vbKeySpace);
                             kit::pressKey(ui::vbKeySpace);
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(ui::vbKeySpace);
                             kit::pressKey(ui::vbKeyReturn);
                         }}},
                       [&] {
                           chosen = SelectEmployeesForRun({"'P'", "", false});
                       });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(chosen.employees, " where EmpId in ( 'E0003','E0005')");
}

// Employees Declaration: Tab to the first button and Shift+Tab back into the
// list, which shows its first row current; Down, Down and Enter open the
// declarations of the third employee.
TEST_F(GuiKeysLandTest, TheFirstDownInTheEmployeeListMovesFromTheRowItShows) {
    std::string shownBefore, opened_;
    const std::string failure =
        tour({fromMenu('D'),
              inWindow<FrmDeclarationEmployeeList>(
                  "FrmDeclarationEmployeeList",
                  [&](FrmDeclarationEmployeeList& w) {
                      ASSERT_TRUE(tabTo(w, w.cmdShowDetails));
                      kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                      ASSERT_EQ(kit::focusedControl(w), &w.EmployeeList1);
                      auto cell = kit::gridCell(w, w.EmployeeList1, 1, 1);
                      ASSERT_TRUE(cell);
                      shownBefore = cell->selected ? "row 1" : "none";
                      kit::pressKey(ui::vbKeyDown);
                      kit::pressKey(ui::vbKeyDown);
                      kit::pressKey(ui::vbKeyReturn);
                  }),
              inWindow<frmDecalarationList>("frmDecalarationList",
                                            [&](frmDecalarationList& w) {
                                                opened_ = w.prpEmpid;
                                                kit::pressKey('C', ui::vbAltMask);
                                            }),
              inWindow<FrmDeclarationEmployeeList>(
                  "FrmDeclarationEmployeeList",
                  [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
              {"the declarations are closed",
               [] { return !shownWindow("FrmDeclarationEmployeeList"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(shownBefore, "row 1");
    EXPECT_EQ(opened_, "E0003");
}

// A new declaration of E0002 from the keys alone: the head, Tab, the date,
// Tab, 15000, Tab, 14000 -- Tab goes from Declared to Made. Shift+Tab twice
// back into the date selects its day, so a date typed there is taken whole.
// Save stores both amounts and the date typed last.
TEST_F(GuiKeysLandTest, TabWalksADeclarationsBoxesInTheOrderTheyStand) {
    std::vector<std::string> walked;
    const std::string failure = tour(joined(
        {newDeclarationOf(1),
         {inWindow<frmDecalarationDetail>("frmDecalarationDetail",
                                          [&](frmDecalarationDetail& w) {
                                              auto at = [&] {
                                                  const ui::Control* c = kit::focusedControl(w);
                                                  walked.push_back(c ? c->Name() : "none");
                                              };
                                              kit::typeText("Life");
                                              kit::pressKey(ui::vbKeyTab);
                                              at();
                                              kit::typeText("15062015");
                                              kit::pressKey(ui::vbKeyTab);
                                              at();
                                              kit::typeText("15000");
                                              kit::pressKey(ui::vbKeyTab);
                                              at();
                                              kit::typeText("14000");
                                              kit::pressKey(ui::vbKeyTab);
                                              at();
                                              kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                                              kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                                              kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                                              at();
                                              kit::typeText("20072015");
                                              kit::pressKey('S', ui::vbAltMask);
                                          }),
          inWindow<frmDecalarationList>("frmDecalarationList",
                                        [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
          inWindow<FrmDeclarationEmployeeList>(
              "FrmDeclarationEmployeeList",
              [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
          {"the declarations are closed", [] { return !shownWindow("FrmDeclarationEmployeeList"); },
           [] {}}}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(walked,
              (std::vector<std::string>{"dtpDeclartion", "txtDeclaration", "txtDecalartionActual",
                                        "cmdTransfer", "dtpDeclartion"}));
    auto rs = tds("SELECT DOT, Decalartion, Actual FROM tblDeclaration" + opened.assessmentYear +
                  " WHERE Empid = 'E0002' AND TDSHead = 'T14-1-21' ORDER BY TRA_PID DESC");
    ASSERT_FALSE(rs.Eof()) << "the declaration was not stored";
    EXPECT_EQ(vb::dateText(rs["DOT"].toDate()), "20/07/2015");
    EXPECT_EQ(vb::NumberText(rs["Decalartion"].toDouble()), "15000");
    EXPECT_EQ(vb::NumberText(rs["Actual"].toDouble()), "14000");
}

// Real Tab keys walk a new declaration's window in the model's tab order:
// from the head round every control shown and back to the head.
TEST_F(GuiKeysLandTest, RealTabKeysFollowTheWindowsTabOrder) {
    std::vector<std::string> model, walked;
    const std::string failure = tour(joined(
        {newDeclarationOf(1),
         {inWindow<frmDecalarationDetail>(
              "frmDecalarationDetail",
              [&](frmDecalarationDetail& w) {
                  std::vector<ui::Control*> order = w.controls();
                  std::stable_sort(order.begin(), order.end(),
                                   [](const ui::Control* a, const ui::Control* b) {
                                       return a->TabIndex() < b->TabIndex();
                                   });
                  for (const ui::Control* c : order)
                      if (c->focusable() && c->tabStopNow() && c->reachable() && c->Enabled())
                          model.push_back(c->Name());
                  for (std::size_t i = 0; i < model.size(); ++i) {
                      const ui::Control* c = kit::focusedControl(w);
                      walked.push_back(c ? c->Name() : "none");
                      kit::pressKey(ui::vbKeyTab);
                  }
                  walked.push_back(kit::focusedControl(w) ? kit::focusedControl(w)->Name()
                                                          : "none");
                  kit::click(w, w.cmdCancel);
              }),
          inWindow<frmDecalarationList>("frmDecalarationList",
                                        [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
          inWindow<FrmDeclarationEmployeeList>(
              "FrmDeclarationEmployeeList",
              [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
          {"the declarations are closed", [] { return !shownWindow("FrmDeclarationEmployeeList"); },
           [] {}}}}));
    EXPECT_EQ(failure, "");
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(model.front(), "cmbDecalarationType");
    model.push_back(model.front());
    EXPECT_EQ(walked, model);
}

// Process Projection from its access key, every employee, the summary closed:
// the keys are back on Process Projection, so Space runs it again (the
// constraint dialog opens, and Escape leaves it) rather than close the
// window with Cancel.
TEST_F(GuiKeysLandTest, AfterTheRunTheKeysAreBackOnProcessProjection) {
    std::string afterRun;
    const std::string failure = tour(joined(
        {{fromMenu('P'), inWindow<FrmProjection>("FrmProjection",
                                                 [](auto&) { kit::pressKey('P', ui::vbAltMask); })},
         chooseEmployees(false),
         {inWindow<frmTDSSummary>("frmTDSSummary",
                                  [](frmTDSSummary&) { kit::pressKey('C', ui::vbAltMask); }),
          inWindow<FrmProjection>("FrmProjection",
                                  [&](FrmProjection& w) {
                                      const ui::Control* c = kit::focusedControl(w);
                                      afterRun = c ? c->Name() : "none";
                                      kit::pressKey(ui::vbKeySpace);
                                  }),
          inWindow<FrmSelectConstraints>("FrmSelectConstraints",
                                         [](auto&) { kit::pressKey(ui::vbKeyEscape); }),
          inWindow<FrmProjection>("FrmProjection",
                                  [](FrmProjection& w) { pressButton(w, w.cmdCancel); }),
          {"the projection window is closed", [] { return !shownWindow("FrmProjection"); },
           [] {}}}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(afterRun, "CmdProjection");
}

frmChallanAddEdit* challanEntry() {
    return readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
}

// A new challan whose interest of 100 has no quarterly break-up: Ok shows
// why and opens the break-up with the keys in its first box, so the 100
// typed next is the first quarter's and Ok takes the challan on.
TEST_F(GuiKeysLandTest, ABreakUpThatDoesNotAddUpTakesTheKeysToItsFirstBox) {
    std::string told, focus, firstQuarter;
    const std::string failure = tour(
        {fromMenu('H'),
         inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('N', ui::vbAltMask); }),
         {"the challan entry is up", [] { return challanEntry() != nullptr; },
          [] {
              auto& w = *challanEntry();
              ASSERT_GT(w.CmbBank.ListCount(), 0);
              ASSERT_GT(w.CmbDrawnOn.ListCount(), 0);
              // Every check before the break-up's passes: the interest alone
              // makes up the amount.
              w.TxtDate.Text("15/01/2016");
              w.TxtDateDeposit.Text("20/01/2016");
              w.cmbMinorHead.ListIndex(0);
              w.CmbBank.ListIndex(0);
              w.CmbDrawnOn.ListIndex(0);
              w.TxtInstrumentNo.Text("1");
              w.txtInterest.Text("100");
              w.TxtAmount.Text("100");
              kit::click(w, w.CmdOk);
          }},
         {"the message is up", [] { return kit::messageBox().has_value(); },
          [&] {
              told = kit::messageBox()->text;
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the message has gone", [] { return challanEntry() && !kit::messageBox(); },
          [&] {
              auto& w = *challanEntry();
              const ui::Control* c = kit::focusedControl(w);
              focus = c ? c->Name() : "none";
              kit::typeText("100");
              firstQuarter = w.txtQ1Int.Text();
              kit::click(w, w.CmdCancel);
          }},
         inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
         {"the challans are closed", [] { return !shownWindow("frmChallans"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_NE(told.find("Total Quarterly totals of Interest does not match"), std::string::npos)
        << told;
    EXPECT_EQ(focus, "txtQ1Int");
    EXPECT_EQ(firstQuarter, "100");
}

}  // namespace
}  // namespace tds::app
